/*
 * Each Move call is one pass: the world vector becomes local, the ground ray refreshes the
 * grounded state, the turn and forward amounts are derived, and then the jump or the extra gravity
 * acts on the body. The animator gets the results last. It answers through OnAnimatorMove, which
 * turns its root motion into body velocity or, in the other mode, straight into the transform. The
 * grounded flag and the ray length link these steps, so their order matters. Start must have run
 * first, because it looks up the components the rest relies on.
 */
#include "player/walking/ThirdPersonCharacter.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/Time.hpp"
#include "platform/math/Random.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/physics/Rigidbody.hpp"

#include <cmath>

namespace qn {

void ThirdPersonCharacter::bind(Binder<ThirdPersonCharacter>& b) {
    b.field("m_MovingTurnSpeed", &ThirdPersonCharacter::m_MovingTurnSpeed);
    b.field("m_StationaryTurnSpeed", &ThirdPersonCharacter::m_StationaryTurnSpeed);
    b.field("m_JumpPower", &ThirdPersonCharacter::m_JumpPower);
    b.field("m_GravityMultiplier", &ThirdPersonCharacter::m_GravityMultiplier);
    b.field("m_RunCycleLegOffset", &ThirdPersonCharacter::m_RunCycleLegOffset);
    b.field("m_MoveSpeedMultiplier", &ThirdPersonCharacter::m_MoveSpeedMultiplier);
    b.field("m_AnimSpeedMultiplier", &ThirdPersonCharacter::m_AnimSpeedMultiplier);
    b.field("m_GroundCheckDistance", &ThirdPersonCharacter::m_GroundCheckDistance);
    b.field("m_IsGrounded", &ThirdPersonCharacter::m_IsGrounded);
    b.field("m_StepInterval", &ThirdPersonCharacter::m_StepInterval);
    b.field("footsSoundActive", &ThirdPersonCharacter::footsSoundActive);
    b.field("m_FootstepSounds", &ThirdPersonCharacter::m_FootstepSounds);
    b.field("isCanEditRoot_Motion", &ThirdPersonCharacter::isCanEditRoot_Motion);
    b.field("groundType", &ThirdPersonCharacter::groundType);
    b.field("aClips_steps", &ThirdPersonCharacter::aClips_steps);
    b.field("isApplyRootMotion", &ThirdPersonCharacter::isApplyRootMotion);
}

void ThirdPersonCharacter::Start() {
    m_AudioSource = get_component<AudioSource>();
    m_Animator = get_component<Animator>();
    m_Rigidbody = get_component<Rigidbody>();
    m_Capsule = get_component<CapsuleCollider>();
    if (CapsuleCollider* c = m_Capsule.get()) {
        m_CapsuleHeight = c->height();
        m_CapsuleCenter = c->center();
    }
    m_StepCycle = 0;
    m_NextStep = 0;
    // Turning is done through the transform, so physics must not tip or spin the body.
    if (Rigidbody* rb = m_Rigidbody.get()) rb->set_constraints(kFreezeRotation);
    // Jumping and rising shorten the ray; this copy is what falling restores.
    m_OrigGroundCheckDistance = m_GroundCheckDistance;
}

void ThirdPersonCharacter::Move(Vec3 move, bool crouch, bool jump) {
    // A NaN or infinity would spread into the turn angle, the rotation and the animator, so such a
    // move counts as standing still.
    if (!std::isfinite(move.x) || !std::isfinite(move.y) || !std::isfinite(move.z)) move = {0, 0, 0};
    // Shorter vectors keep their length, so a half-pushed stick still walks slowly.
    if (length(move) > 1.0f) move = normalize(move);
    move = transform()->inverse_transform_direction(move);
    // Must come before the projection and the branch below, which use the normal and the grounded
    // flag it sets.
    CheckGroundStatus();
    // Projection onto the ground plane.
    move = move - m_GroundNormal * dot(move, m_GroundNormal);
    // The angle from straight ahead, in radians: local (0, 0, 1) gives 0, (1, 0, 0) gives about
    // 1.57, and no move gives 0.
    m_TurnAmount = std::atan2(move.x, move.z);
    m_ForwardAmount = move.z;
    ApplyExtraTurnRotation();
    if (m_IsGrounded)
        HandleGroundedMovement(crouch, jump);
    else
        HandleAirborneMovement();
    UpdateAnimator(move);
}

void ThirdPersonCharacter::CheckGroundStatus() {
    RaycastHit hit;
    // The ray starts 0.1 above the position, so a length of 0.3 reaches 0.2 below it, while 0.01
    // ends above it and lets a rising body leave the ground.
    Vec3 origin = transform()->position() + Vec3{0, 0.1f, 0};
    Animator* anim = m_Animator.get();
    if (Physics::Raycast(origin, {0, -1, 0}, hit, m_GroundCheckDistance)) {
        m_GroundNormal = hit.normal;
        m_IsGrounded = true;
        if (anim) anim->applyRootMotion = true;
        // Ground with another tag keeps the previous ground kind, and so its footstep sound.
        if (Collider* c = hit.collider.get()) {
            GameObject* g = c->game_object();
            if (g->compare_tag("Asphalt"))
                groundType = kAsphalt;
            else if (g->compare_tag("Grass"))
                groundType = kGrass;
            else if (g->compare_tag("Sand"))
                groundType = kSand;
        }
    } else {
        m_IsGrounded = false;
        // With an upward normal the projection in Move just removes the y part.
        m_GroundNormal = {0, 1, 0};
        if (anim) anim->applyRootMotion = false;
    }
}

void ThirdPersonCharacter::ApplyExtraTurnRotation() {
    // Blends the two speeds by the forward amount: with 180 and 360, a forward amount of 0.5 gives
    // 270, which the turn amount then scales.
    float turn_speed = lerp(m_StationaryTurnSpeed, m_MovingTurnSpeed, m_ForwardAmount);
    transform()->rotate(Vec3{0, m_TurnAmount * turn_speed * Time::delta_time(), 0});
}

void ThirdPersonCharacter::HandleGroundedMovement(bool crouch, bool jump) {
    if (!jump || crouch) return;
    Animator* anim = m_Animator.get();
    // Refuses the jump while the base layer is in another state, such as one still playing after a
    // landing.
    if (!anim || !anim->GetCurrentAnimatorStateInfo(0).IsName("Grounded")) return;
    if (Rigidbody* rb = m_Rigidbody.get()) {
        Vec3 v = rb->velocity();
        // The vertical speed is replaced, not added to, so the jump does not depend on the slope
        // or a small bounce; horizontal speed carries over.
        rb->set_velocity({v.x, m_JumpPower, v.z});
    }
    // Set at once, so that UpdateAnimator, later in this same Move, already reports the character
    // as airborne.
    m_IsGrounded = false;
    anim->applyRootMotion = false;
    m_GroundCheckDistance = 0.1f;
}

void ThirdPersonCharacter::HandleAirborneMovement() {
    Rigidbody* rb = m_Rigidbody.get();
    if (!rb) return;
    // As an acceleration, so that the airborne pull is m_GravityMultiplier times gravity whatever the mass.
    Vec3 g = Physics::gravity();
    // Gravity itself already acts on the body, so only the surplus is added: a multiplier of 2
    // adds one more g.
    rb->AddForce(g * m_GravityMultiplier - g, ForceMode::Acceleration);
    // A body that came to rest on landing reports no vertical speed at all: it counts as falling, or the
    // short ray would never reach the ground again.
    m_GroundCheckDistance = rb->velocity().y <= 0 ? m_OrigGroundCheckDistance : 0.01f;
}

void ThirdPersonCharacter::find_parameters(const Animator& anim) {
    const uint64_t binding = anim.parameter_binding();
    // Both parts of the key count: the same animator can bind another controller, which would make
    // the stored indices stale.
    if (params_.animator == &anim && params_.binding == binding) return;
    using PT = AnimatorControllerParameterType;
    // The values are positional and must follow the order of the fields in Parameters.
    params_ = {&anim,
               binding,
               anim.parameter_index("Forward", PT::Float),
               anim.parameter_index("Turn", PT::Float),
               anim.parameter_index("Crouch", PT::Bool),
               anim.parameter_index("OnGround", PT::Bool),
               anim.parameter_index("Jump", PT::Float),
               anim.parameter_index("JumpLeg", PT::Float)};
}

void ThirdPersonCharacter::UpdateAnimator(Vec3 move) {
    Animator* anim = m_Animator.get();
    float dt = Time::delta_time();
    if (anim) {
        find_parameters(*anim);
        // A parameter the controller lacks goes by name, which says so in the log.
        auto set_damped = [&](int index, const char* name, float value) {
            if (index >= 0) anim->set_float_at(index, value, 0.1f, dt);
            else anim->SetFloat(name, value, 0.1f, dt);
        };
        auto set_float = [&](int index, const char* name, float value) {
            if (index >= 0) anim->set_float_at(index, value);
            else anim->SetFloat(name, value);
        };
        auto set_bool = [&](int index, const char* name, bool value) {
            if (index >= 0) anim->set_bool_at(index, value);
            else anim->SetBool(name, value);
        };
        // The 0.1 damping time smooths these two, so sudden input changes do not snap the pose.
        set_damped(params_.forward, "Forward", m_ForwardAmount);
        set_damped(params_.turn, "Turn", m_TurnAmount);
        set_bool(params_.crouch, "Crouch", m_Crouching);
        set_bool(params_.on_ground, "OnGround", m_IsGrounded);
        // Written only in the air; on the ground the parameter keeps its last value.
        if (!m_IsGrounded)
            if (Rigidbody* rb = m_Rigidbody.get()) set_float(params_.jump, "Jump", rb->velocity().y);
        // Picks the leading leg from the run cycle: a normalized time of 2.4 plus an offset of 0.2
        // wraps to 0.6, the second half, so the sign is negative.
        float cycle = repeat(anim->GetCurrentAnimatorStateInfo(0).normalizedTime + m_RunCycleLegOffset, 1);
        float leg = (cycle < k_Half ? 1.0f : -1.0f) * m_ForwardAmount;
        // Not updated in the air, so the leg chosen at take-off holds for the whole jump.
        if (m_IsGrounded) set_float(params_.jump_leg, "JumpLeg", leg);
    }
    if (!m_Crouching) ProgressStepCycle(length(move));
    // Idle and airborne animation plays at normal speed whatever the multiplier.
    if (anim) anim->speed = (m_IsGrounded && length(move) > 0) ? m_AnimSpeedMultiplier : 1.0f;
}

void ThirdPersonCharacter::ProgressStepCycle(float speed) {
    Rigidbody* rb = m_Rigidbody.get();
    // A body at a complete standstill adds nothing, even while the input still asks for a move.
    if (rb && rb->velocity() != Vec3{0, 0, 0}) m_StepCycle += Time::fixed_delta_time() * speed;
    if (!(m_StepCycle > m_NextStep)) return;
    // The cycle grows with the size of the move: at an interval of 0.5, full speed takes about
    // half a second between steps and half speed about a second. Since both counters start at 0,
    // the first movement sounds at once.
    m_NextStep = m_StepCycle + m_StepInterval;
    if (footsSoundActive) PlayerFootStepGroundTypeAudio();
}

void ThirdPersonCharacter::PlayerFootStepGroundTypeAudio() {
    if (!m_IsGrounded || aClips_steps.empty()) return;
    AudioSource* src = m_AudioSource.get();
    if (!src) return;
    // A ground kind without a clip of its own falls back to the first clip.
    size_t i = groundType >= 0 && static_cast<size_t>(groundType) < aClips_steps.size() ? groundType : 0;
    if (AudioClip* clip = aClips_steps[i].get()) src->PlayOneShot(clip, 1);
}

void ThirdPersonCharacter::PlayFootStepAudio() {
    if (!m_IsGrounded) return;
    AudioSource* src = m_AudioSource.get();
    if (!src || m_FootstepSounds.empty()) return;
    // With fewer than two clips there is nothing to alternate with.
    if (m_FootstepSounds.size() < 2) {
        if (AudioClip* c = m_FootstepSounds[0].get()) src->PlayOneShot(c);
        return;
    }
    // The draw starts at 1 because the swap below parks the clip just played in slot 0, which
    // keeps it out of the next draw.
    int n = random_int(1, static_cast<int>(m_FootstepSounds.size()) - 1);
    if (AudioClip* c = m_FootstepSounds[n].get()) src->PlayOneShot(c);
    std::swap(m_FootstepSounds[n], m_FootstepSounds[0]);
}

void ThirdPersonCharacter::OnAnimatorMove() {
    Animator* anim = m_Animator.get();
    if (!anim) return;
    if (isApplyRootMotion) {
        // The animator's own root motion, as it would apply it without this hook.
        if (anim->updateMode != AnimatorUpdateMode::AnimatePhysics) anim->updateMode = AnimatorUpdateMode::AnimatePhysics;
        transform()->set_position(transform()->position() + anim->deltaPosition());
        transform()->set_rotation(anim->deltaRotation() * transform()->rotation());
        return;
    }
    float dt = Time::delta_time();
    // A frame with no elapsed time would divide by zero below. In the air nothing is written, so
    // the body keeps its momentum.
    if (m_IsGrounded && dt > 0) {
        if (Rigidbody* rb = m_Rigidbody.get()) {
            // Turns the frame's displacement into a speed: 0.03 units in 0.02 s with a multiplier
            // of 1 gives 1.5 units per second.
            Vec3 v = anim->deltaPosition() * m_MoveSpeedMultiplier / dt;
            // The body's own vertical speed is kept, so root motion does not cancel gravity.
            v.y = rb->velocity().y;
            rb->set_velocity(v);
        }
        if (anim->updateMode != AnimatorUpdateMode::Normal) anim->updateMode = AnimatorUpdateMode::Normal;
    }
}

}  // namespace qn
