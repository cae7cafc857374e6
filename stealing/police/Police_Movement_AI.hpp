#pragma once
// One cop of a night of stealing: chases its target (the player) by root motion, along the navigation
// mesh where the cop has an agent on one; asks the target's turn queue for the right to act; grabs a
// player on foot, pulls a player out of a car along a path to its left door, and hands each arrest to
// the arrest screen. The same component can patrol a list of points instead. Distances that decide the
// chase are squared.
#include "core/timers/Timer_manager.hpp"
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

#include <vector>

namespace qn {

class Animator;
class AudioSource;
class NavMeshAgent;
class Rigidbody;
class Ticket_system;
class VehicleCamera;

class Police_Movement_AI : public Component {
 public:
    static void bind(Binder<Police_Movement_AI>& b);

    // The squared distances the chase compares with.
    static constexpr float kPathGiveUp = 17;
    static constexpr float kAskTurn = 5;
    // A waiting cop walks again once the target is this far (plain distance).
    static constexpr float kRechase = 6;
    static constexpr float kDoorStoppingDistance = 0.35f;

    Ref<VehicleCamera> scr_VehicleCamera;
    float m_MoveSpeedMultiplier = 1;
    Ref<Transform> target_move;
    Ref<Transform> target_move_temp;
    float stopping_distance = 1;
    Ref<Animator> target_anim;
    Ref<Animator> anim;
    Ref<Rigidbody> my_Rigidbody;
    Ref<Transform> my_transform;
    Ref<GameObject> shadow;
    Ref<GameObject> shadow_land;
    bool isMove = false;
    bool isCanInteraction = true;
    bool isPatrol = false;
    bool isPatrol_last_stop = false;
    bool isRandom_patrol = false;
    std::vector<Ref<Transform>> patrol_point;
    float patrol_timer = 0;
    int id_patrol = 0;
    Ref<AudioSource> aSource;
    Ref<AudioSource> aSource_voice;
    Timer_manager timer_voice;
    float detect_distance = 0;
    Ref<Ticket_system> ticket_system;
    bool isRefresh_vehicle = false;
    float dist_to_target_move = 0;
    // Optional: with an agent on a navigation mesh the chase follows the mesh's corners.
    Ref<NavMeshAgent> agent;

    // Cops out on the streets: while there is one, the arrow radar's police arrows blink.
    static inline int cops_out = 0;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Take_target_ticket(Transform* m_target);
    void Move_transition(Transform* _target_move);
    void TakePath(std::vector<Ref<Transform>> _path, bool isRight_side);
    void Move_simple();
    void Interaction_sound();
    void Event_anim(int id_anim);

    // Where the cop heads this frame: the mesh's next corner toward target_move, or target_move itself.
    Vec3 steering_point();

 private:
    bool in_vehicle() const;
    bool queue_member() const;
    void chase_step(float dt);
    void walk_toward(float dt);
    void stand();
    void look_for_car();
    void Interaction();
    void Patrol_function();
    void pull_out();
    void play(AudioSource* source, const char* clip);
    Transform* random_point() const;
    void plan(Vec3 goal);
    static void radar_chase(bool on);

    Vec3 planned_goal_{0, 0, 0};
    float next_plan_ = 0;
    bool planned_ = false;
    bool no_path_logged_ = false;
};

}  // namespace qn
