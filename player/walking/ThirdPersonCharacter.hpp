#pragma once
// Turns a world-space move vector into animator parameters and body motion: root motion of the walk
// states while grounded, a ground ray that also picks the footstep sound, jumps and extra gravity in
// the air. Serves the player and the walkers of the town alike.
#include "platform/engine/GameObject.hpp"

#include <cstdint>
#include <vector>

namespace qn {

class Animator;
class AudioClip;
class AudioSource;
class CapsuleCollider;
class Rigidbody;

class ThirdPersonCharacter : public Component {
 public:
    static void bind(Binder<ThirdPersonCharacter>& b);

    // Ground kinds by the tag of the ground hit; the index into `aClips_steps`.
    enum GroundType { kAsphalt = 0, kGrass = 1, kSand = 2 };
    static constexpr float k_Half = 0.5f;

    float m_MovingTurnSpeed = 360;
    float m_StationaryTurnSpeed = 180;
    float m_RunCycleLegOffset = 0.2f;
    float m_MoveSpeedMultiplier = 1;
    float m_AnimSpeedMultiplier = 1;
    Ref<Rigidbody> m_Rigidbody;
    Ref<Animator> m_Animator;
    bool m_IsGrounded = false;
    bool isCanEditRoot_Motion = false;
    bool isApplyRootMotion = false;

    // One locomotion step. `move` longer than 1 is cut to 1; crouch only refuses the jump.
    void Move(Vec3 move, bool crouch, bool jump);

    void Start() override;
    void OnAnimatorMove() override;
    bool handles_animator_move() const override { return true; }

    // Read by tests and other components.
    int ground_type() const { return groundType; }
    float forward_amount() const { return m_ForwardAmount; }
    float turn_amount() const { return m_TurnAmount; }
    float ground_check_distance() const { return m_GroundCheckDistance; }
    // Never called by the game: a random footstep from `m_FootstepSounds`, not the last one again.
    void PlayFootStepAudio();

 private:
    void CheckGroundStatus();
    void ApplyExtraTurnRotation();
    void HandleGroundedMovement(bool crouch, bool jump);
    void HandleAirborneMovement();
    void UpdateAnimator(Vec3 move);
    void ProgressStepCycle(float speed);
    void PlayerFootStepGroundTypeAudio();
    // The animator's parameters by number, looked up again when it binds another controller.
    void find_parameters(const Animator& anim);

    struct Parameters {
        const Animator* animator = nullptr;
        uint64_t binding = 0;
        int forward = -1, turn = -1, crouch = -1, on_ground = -1, jump = -1, jump_leg = -1;
    };
    Parameters params_;

    float m_JumpPower = 12;
    float m_GravityMultiplier = 2;
    float m_GroundCheckDistance = 0.1f;
    float m_OrigGroundCheckDistance = 0.1f;
    float m_TurnAmount = 0;
    float m_ForwardAmount = 0;
    Vec3 m_GroundNormal{0, 1, 0};
    float m_CapsuleHeight = 0;
    Vec3 m_CapsuleCenter{0, 0, 0};
    Ref<CapsuleCollider> m_Capsule;
    bool m_Crouching = false;
    float m_StepInterval = 0.5f;
    bool footsSoundActive = false;
    std::vector<Ref<AudioClip>> m_FootstepSounds;
    float m_StepCycle = 0;
    float m_NextStep = 0;
    Ref<AudioSource> m_AudioSource;
    int groundType = kAsphalt;
    std::vector<Ref<AudioClip>> aClips_steps;
};

}  // namespace qn
