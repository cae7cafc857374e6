/*
 * Compares the angle between a direction and each cone's axis in list order, leaving the last
 * entry as the fallback.
 */
#include "player/carrying/AimPoseSelector.hpp"

namespace qn {

void AimPoseSelector::bind(Binder<AimPoseSelector>& b) { b.field("poses", &AimPoseSelector::poses); }

int AimPoseSelector::select(Vec3 local_direction) const {
    if (poses.empty()) return -1;
    // A direction of almost no length has no usable angle, so it goes straight to the last pose.
    if (magnitude(local_direction) > 1e-6f) {
        // Stops before the last entry, whose cone is never tested.
        for (size_t i = 0; i + 1 < poses.size(); ++i) {
            if (magnitude(poses[i].direction) <= 1e-6f) continue;
            if (angle(local_direction, poses[i].direction) <= poses[i].angle) return poses[i].pose;
        }
    }
    return poses.back().pose;
}

}  // namespace qn
