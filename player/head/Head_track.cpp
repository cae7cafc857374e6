/*
 * Moves one look-at weight between 0 and 1 and passes it, with the target's position, to the
 * Animator on each IK pass. Take_head_target() sets the target or queues the next one, and
 * look_step() then takes one of three paths: fade out and forget the target, fade out and swap to
 * the queued one, or follow the view test. The weight is shared by all three, so a change of path
 * continues from the current weight.
 */
#include "player/head/Head_track.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"

namespace qn {

namespace {

// Fading by lerp nears its goal without quite reaching it, so the weight is snapped to the end
// once it is this close.
constexpr float kSnapIn = 0.95f;
constexpr float kSnapOut = 0.05f;
constexpr float kFadeOutRate = 1.5f;

}  // namespace

void Head_track::bind(Binder<Head_track>& b) {
    b.field("target", &Head_track::target);
    b.field("next_target", &Head_track::next_target);
    b.field("viewDistance", &Head_track::viewDistance);
    b.field("viewAngle", &Head_track::viewAngle);
    b.field("speed_look", &Head_track::speed_look);
    b.field("anim", &Head_track::anim);
    b.field("dirToTarget", &Head_track::dirToTarget);
    b.field("angleBetweenThisToTarget", &Head_track::angleBetweenThisToTarget);
    b.field("isTimer_Head_Look", &Head_track::isTimer_Head_Look);
    b.field("isLook_to_target", &Head_track::isLook_to_target);
    b.field("isLook_to_next_target", &Head_track::isLook_to_next_target);
    b.field("look_weight", &Head_track::look_weight);
    b.field("timer", &Head_track::timer);
    b.op("Take_head_target", &Head_track::Take_head_target);
}

void Head_track::Start() { anim = get_component<Animator>(); }

void Head_track::Take_head_target(Transform* _target) {
    if (!_target || _target->game_object()->name() == game_object()->name()) {
        target = {};
        return;
    }
    // A target already held is not replaced on the spot; the swap waits in look_step() until the
    // weight is near 0, so the head doesn't jump.
    if (target) {
        next_target = _target;
        isLook_to_next_target = true;
    } else {
        target = _target;
    }
}

void Head_track::OnAnimatorIK(int /*layer*/) { look_step(Time::delta_time()); }

void Head_track::drop_weight() {
    look_weight = 0;
    if (Animator* a = anim.get()) a->SetLookAtWeight(0);
}

bool Head_track::sees_target() {
    const Vec3 to = target->position() - transform()->position();
    dirToTarget = to;
    angleBetweenThisToTarget = angle(transform()->forward(), to);
    // The angle is measured from straight ahead, so a viewAngle of 75 covers 75 to either side.
    // The distance limit itself still counts as seen, the angle limit does not.
    return length(to) <= viewDistance && angleBetweenThisToTarget < viewAngle;
}

void Head_track::look_step(float dt) {
    if (!target) return;
    if (!isLook_to_target) {
        if (look_weight > 0) look_weight = lerp(look_weight, 0.0f, dt * speed_look);
        if (look_weight < kSnapOut) {
            drop_weight();
            target = {};
        }
    } else if (isLook_to_next_target) {
        // With dt 0.02 and speed 1.5 the share is 0.02 * 1.5 * 1.5 = 0.045, so a weight of 1 drops
        // to 0.955 in this pass.
        if (look_weight >= 0) look_weight = lerp(look_weight, 0.0f, dt * speed_look * kFadeOutRate);
        if (look_weight < kSnapOut) {
            drop_weight();
            isLook_to_next_target = false;
            target = next_target;
        }
    } else {
        // A timer that was never started counts as run out.
        if (isTimer_Head_Look && !timer.Update_timer()) isLook_to_target = false;
        if (sees_target()) {
            look_weight = lerp(look_weight, 1.0f, dt * speed_look);
            if (look_weight > kSnapIn) look_weight = 1;
        } else {
            // The target is kept while out of view, so the weight rises again when it comes back.
            look_weight = lerp(look_weight, 0.0f, dt * speed_look * kFadeOutRate);
            if (look_weight < kSnapOut) look_weight = 0;
        }
    }
    // Read again here because the branches above may have cleared or swapped the target.
    Transform* t = target.get();
    Animator* a = anim.get();
    if (t && a) {
        a->SetLookAtWeight(look_weight);
        a->SetLookAtPosition(t->position());
    }
}

}  // namespace qn
