#pragma once
// A state-machine animator run from an AnimatorController. Headless: it keeps the state of each layer
// (current state, normalised time, cross-fade), the parameters, root motion and IK goals, so that game
// code reads what a player would see. It advances in the animation phase of the frame (or in fixed
// steps, in physics mode): time, animation events, transitions, root motion, then the IK pass.
//
// Play and CrossFade take effect at once: the state is current with the given normalised time as soon
// as the call returns. Transitions from the data switch the current state the same way; the cross-fade
// only blends root motion and shows in IsInTransition. A disabled animator does not advance and keeps
// its state.
#include "platform/anim/AnimatorController.hpp"
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

class AnimationSystem;

enum class AnimatorUpdateMode { Normal = 0, AnimatePhysics = 1, UnscaledTime = 2 };
enum class AvatarIKGoal { LeftFoot = 0, RightFoot = 1, LeftHand = 2, RightHand = 3 };

struct AnimatorStateInfo {
    float normalizedTime = 0;  // grows past 1: the whole part counts loops
    float length = 0;
    int shortNameHash = 0;
    int fullPathHash = 0;
    bool loop = false;
    float speed = 0;            // the state's own speed
    float speedMultiplier = 1;  // its speed parameter, 1 without one
    // "State" or "Layer.State".
    bool IsName(std::string_view name) const;
};

struct AnimatorIKGoalRecord {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    float position_weight = 0;
    float rotation_weight = 0;
};

struct AnimatorLookAtRecord {
    Vec3 position{0, 0, 0};
    float weight = 0;
    float body = 0;
    float head = 1;
    float eyes = 0;
    float clamp = 0.5f;
};

class Animator : public Component {
 public:
    static void bind(Binder<Animator>& b);
    ~Animator() override;

    // Scene data. Setting another controller from code takes effect at the next call or frame: the
    // layers start in their default states and the parameters at their defaults.
    Ref<AnimatorController> controller;
    bool applyRootMotion = false;
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    static int StringToHash(std::string_view name) { return animator_string_hash(name); }

    // A controller is bound and the animator has been enabled once.
    bool isInitialized() const;
    bool has_controller() const { return controller.get() != nullptr; }

    // layer -1: the first layer that has the state. The state becomes current at once.
    void Play(std::string_view state, int layer = -1, float normalized_time = 0);
    void Play(int state_hash, int layer = -1, float normalized_time = 0);
    // As Play, with root motion blended from the old state over `normalized_duration` × its length.
    void CrossFade(std::string_view state, float normalized_duration, int layer = -1, float normalized_offset = 0);
    void CrossFade(int state_hash, float normalized_duration, int layer = -1, float normalized_offset = 0);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    // The current state's name on that layer; "" without a controller or such a layer. Good until the
    // controller changes.
    const std::string& current_state_name(int layer) const;

    // Parameters. An unknown name or a parameter of another type logs one error per animator and name;
    // a value that is not finite is refused with an error.
    void SetFloat(std::string_view name, float value);
    // Moves toward `value` as a critically damped spring with smooth time `damp_time` over `delta_time`.
    void SetFloat(std::string_view name, float value, float damp_time, float delta_time);
    float GetFloat(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    // A trigger stays set until a transition that tests it is taken, or until reset.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;

    // Whether the controller has a parameter of that name (asked quietly, unlike the getters).
    bool has_parameter(std::string_view name) const;
    // The number of the controller's parameter of that name and type, -1 without one (asked quietly).
    // What reads a parameter every frame looks it up once, and asks again when the controller changes.
    int parameter_index(std::string_view name, AnimatorControllerParameterType type) const;
    // A parameter's value by number: 0 or false for a number the controller does not have.
    float float_at(int index) const;
    bool bool_at(int index) const;
    // As SetFloat and SetBool, by a number parameter_index gave for that type; nothing for another number.
    void set_float_at(int index, float value);
    void set_float_at(int index, float value, float damp_time, float delta_time);
    void set_bool_at(int index, bool value);
    // Changes whenever the animator binds a controller anew: numbers looked up before it changed are stale.
    uint64_t parameter_binding() const {
        bound();
        return bind_generation_;
    }

    int layerCount() const;
    std::string GetLayerName(int layer) const;
    int GetLayerIndex(std::string_view name) const;
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // Root motion of the last step, in world space; velocity is deltaPosition over the step's time.
    Vec3 deltaPosition() const { return delta_position_; }
    Quat deltaRotation() const { return delta_rotation_; }
    Vec3 velocity() const { return velocity_; }
    Vec3 angularVelocity() const { return angular_velocity_; }

    // IK goals, kept as last set (weights clamped to [0, 1]).
    void SetIKPosition(AvatarIKGoal goal, Vec3 position);
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotation(AvatarIKGoal goal, Quat rotation);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    Vec3 GetIKPosition(AvatarIKGoal goal) const { return ik_goal(goal).position; }
    Quat GetIKRotation(AvatarIKGoal goal) const { return ik_goal(goal).rotation; }
    float GetIKPositionWeight(AvatarIKGoal goal) const { return ik_goal(goal).position_weight; }
    float GetIKRotationWeight(AvatarIKGoal goal) const { return ik_goal(goal).rotation_weight; }
    void SetLookAtPosition(Vec3 position);
    void SetLookAtWeight(float weight, float body = 0, float head = 1, float eyes = 0, float clamp = 0.5f);
    const AnimatorIKGoalRecord& ik_goal(AvatarIKGoal goal) const;
    const AnimatorLookAtRecord& look_at() const { return look_at_; }

    void OnEnable() override;
    void OnDisable() override;

    // One step of `dt` seconds of game (or real) time, before the animator's own speed. The animation
    // system calls it; tests may too.
    void advance(float dt);

 private:
    struct Param {
        float f = 0;
        int i = 0;
        bool b = false;
        float damp_velocity = 0;
    };
    struct Layer {
        int state = 0;
        double time = 0;  // normalised; double so that long loops keep their fraction
        bool fresh = true; // entered since the last step: events at time 0 still fire
        int from_state = -1;
        double from_time = 0;
        float fade = 0;  // seconds
        float faded = 0;
        float weight = 1;
        uint64_t entered = 0;  // counts state changes, so a step notices a Play from a callback
    };

    // Rebinds when the controller changed; false without a controller.
    bool bound() const;
    // Nothing swapped the controller since `generation` (callbacks may).
    bool same_binding(uint64_t generation) const;
    const AnimatorController* ctrl() const { return bound() ? bound_.get() : nullptr; }
    // The parameter of that name and type, or none (with a log line once).
    Param* param(std::string_view name, AnimatorControllerParameterType type, const char* call);
    const Param* param(std::string_view name, AnimatorControllerParameterType type, const char* call) const;
    void complain(std::string_view key, const std::string& message) const;
    bool find_target(std::string_view state, int hash, int layer, const char* call, int& out_layer, int& out_state) const;
    void enter(int layer, int state, double normalized_time, float fade_seconds);
    void play(std::string_view state, int hash, int layer, float normalized_time, float normalized_fade, const char* call);
    float state_rate(const AnimatorStateDef& s) const;
    float param_float(int index, float fallback) const;
    // Advances a layer; fills the root displacement of the base layer. False when the animator went away.
    bool step_layer(int index, float dt, Vec3& move, Vec3& turn);
    bool fire_events(int layer, const AnimatorStateDef& s, double from, double to, bool include_start);
    bool conditions_hold(const AnimatorTransitionDef& t) const;
    void take_transition(int layer, const AnimatorTransitionDef& t);
    void apply_root_motion(float dt, Vec3 move, Vec3 turn);
    int ik_index(AvatarIKGoal goal, bool value_ok, const char* call) const;

    void op_play(std::string state) { Play(state); }
    void op_cross_fade(std::string state, float duration) { CrossFade(state, duration); }
    void op_set_float(std::string name, float v) { SetFloat(name, v); }
    void op_set_bool(std::string name, bool v) { SetBool(name, v); }
    void op_set_integer(std::string name, int v) { SetInteger(name, v); }
    void op_set_trigger(std::string name) { SetTrigger(name); }
    void op_reset_trigger(std::string name) { ResetTrigger(name); }

    mutable Ref<AnimatorController> bound_;
    mutable bool was_bound_ = false;
    mutable uint64_t bind_generation_ = 0;
    // Across every animator, so that numbers kept for one are never taken as another's.
    static inline uint64_t bind_generations_ = 0;
    mutable std::vector<Param> params_;
    mutable std::vector<Layer> layers_;
    mutable std::vector<std::string> complaints_;
    friend class AnimationSystem;
    AnimationSystem* system_ = nullptr;
    int system_slot_ = -1;
    bool bad_speed_logged_ = false;
    bool event_cycles_logged_ = false;
    bool initialized_ = false;

    Vec3 delta_position_{0, 0, 0};
    Quat delta_rotation_{1, 0, 0, 0};
    Vec3 velocity_{0, 0, 0};
    Vec3 angular_velocity_{0, 0, 0};
    std::array<AnimatorIKGoalRecord, 4> ik_{};
    AnimatorLookAtRecord look_at_;
};

}  // namespace qn
