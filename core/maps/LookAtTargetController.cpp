/*
 * Turns its object toward a target, at once or gradually. Setting a target also activates the
 * object, while a null target leaves both the old target and the active state alone.
 */
#include "core/maps/LookAtTargetController.hpp"

#include "platform/engine/Time.hpp"

namespace qn {

void LookAtTargetController::bind(Binder<LookAtTargetController>& b) {
    b.field("Target", &LookAtTargetController::Target);
    b.field("smooth", &LookAtTargetController::smooth);
    b.field("damping", &LookAtTargetController::damping);
    b.op("SetTarget", static_cast<void (LookAtTargetController::*)(Transform*)>(&LookAtTargetController::SetTarget));
}

void LookAtTargetController::SetTarget(Transform* target, bool isSmooth) {
    smooth = isSmooth;
    SetTarget(target);
}

void LookAtTargetController::SetTarget(Transform* target) {
    if (!target) return;
    Target = target;
    game_object()->set_active(true);
}

void LookAtTargetController::LateUpdate() {
    Transform* target = Target.get();
    if (!target) return;
    const Vec3 to = target->position() - transform()->position();
    // At zero distance there is no direction to look in, so the rotation is kept.
    if (sqr_magnitude(to) <= 0) return;
    const Quat look = look_rotation(to);
    // With damping 6 and a 0.02 s frame, the arrow covers 0.12 of the remaining turn.
    transform()->set_rotation(smooth ? slerp(transform()->rotation(), look, Time::delta_time() * damping) : look);
}

}  // namespace qn
