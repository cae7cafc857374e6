#pragma once
// Picks one of a few poses by direction: each pose holds a cone (an axis in the object's local space
// and a half angle); a direction gets the first pose, in list order, whose cone holds it, and the last
// pose when none does. A dragged object asks it which side the player comes from.
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

#include <vector>

namespace qn {

struct AimPose {
    int pose = 0;
    Vec3 direction{0, 0, 1};
    float angle = 45;  // degrees either side of `direction`

    static void bind(RecordBinder<AimPose>& b) {
        b.field("pose", &AimPose::pose);
        b.field("direction", &AimPose::direction);
        b.field("angle", &AimPose::angle);
    }
};

class AimPoseSelector : public Component {
 public:
    static void bind(Binder<AimPoseSelector>& b);

    std::vector<AimPose> poses;

    // The pose number for a direction in this object's local space; -1 without poses.
    int select(Vec3 local_direction) const;
};

}  // namespace qn
