/*
 * Computes the yaw from one object to another on the ground plane and applies it at once or as a
 * slerp step.
 */
#include "player/head/LookAt_Rotation.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/math/Math.hpp"

#include <cmath>

namespace qn {

// Yaw is counted from +z toward +x, so x goes first into atan2: (0, 1) gives 0 degrees and (1, 0)
// gives 90.
float LookAt_Rotation::yaw_of(float dir_x, float dir_z, float fallback) {
    if (dir_x == 0 && dir_z == 0) return fallback;
    return std::atan2(dir_x, dir_z) * kRad2Deg;
}

void LookAt_Rotation::Rotation(Transform* me, Transform* target, float speed) {
    if (!me || !target) return;
    const Vec3 to = target->position() - me->position();
    const Vec3 e = euler_angles(me->rotation());
    const float yaw = yaw_of(to.x, to.z, e.y);
    const Quat wanted = euler(e.x, yaw, e.z);
    if (speed == 0) me->set_rotation(wanted);
    else me->set_rotation(slerp(me->rotation(), wanted, Time::delta_time() * speed));
}

}  // namespace qn
