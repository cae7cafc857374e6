#pragma once
// The data an Animator runs: parameters, and per layer its states and transitions. Immutable once
// loaded, so one controller serves every animator that uses it; the run-time state lives in Animator.
// The JSON format is described in docs/animator-format.md.
#include "platform/engine/Arg.hpp"
#include "platform/engine/Asset.hpp"
#include "platform/math/Math.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qn {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

struct AnimatorParameterDef {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float default_float = 0;
    int default_int = 0;
    bool default_bool = false;
};

enum class AnimatorConditionMode { True, False, Greater, Less, Equals, NotEqual };

struct AnimatorConditionDef {
    int parameter = 0;  // index into the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::True;
    float threshold = 0;
};

struct AnimatorTransitionDef {
    int to = 0;  // state index in the same layer
    std::vector<AnimatorConditionDef> conditions;
    bool has_exit_time = false;
    float exit_time = 0;  // normalised time of the source state
    float duration = 0;   // seconds of cross-fade
    bool to_self = false; // any-state transitions only: may restart the current state
};

struct AnimationEventDef {
    float time = 0;  // normalised, within [0, 1]
    std::string function;
    MessageId id = 0;
    bool has_int = false;
    int value = 0;
};

// Root motion as constant velocities in the character's local frame, optionally scaled by a float
// parameter (a forward-speed blend, say).
struct RootMotionDef {
    Vec3 velocity{0, 0, 0};          // units per second of clip time
    Vec3 angular_velocity{0, 0, 0};  // degrees per second about the local axes
    int scale_parameter = -1;
    int angular_scale_parameter = -1;
    bool any() const { return velocity != Vec3{0, 0, 0} || angular_velocity != Vec3{0, 0, 0}; }
};

struct AnimatorStateDef {
    std::string name;
    std::string full_path;  // "Layer.State"
    int short_hash = 0;
    int full_hash = 0;
    float length = 1;  // seconds at speed 1
    bool loop = false;
    float speed = 1;
    int speed_parameter = -1;  // float parameter multiplying the speed
    RootMotionDef root_motion;
    std::vector<AnimationEventDef> events;  // by time
    std::vector<AnimatorTransitionDef> transitions;
};

struct AnimatorLayerDef {
    std::string name;
    float weight = 1;
    bool ik_pass = false;
    int default_state = 0;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransitionDef> any_state;

    // A short name, a full path "Layer.State" or either hash; -1 when absent.
    int find_state(std::string_view name) const;
    int find_state_hash(int hash) const;
};

class AnimatorController : public Asset {
 public:
    // Bounds that keep normalised time meaningful: a state shorter than kMinLength or a speed past
    // kMaxSpeed would run millions of cycles a second.
    static constexpr float kMinLength = 0.001f;
    static constexpr float kMaxSpeed = 1000.0f;

    std::vector<AnimatorParameterDef> parameters;
    std::vector<AnimatorLayerDef> layers;

    int find_parameter(std::string_view name) const;

    // JSON kind "AnimatorController". Strict: an unknown key, a state or parameter that does not exist,
    // a condition that does not fit its parameter, or a bad number throws a FieldError naming the key.
    static std::unique_ptr<Asset> load(const Json& data, const std::string& path);
    // The same, typed, for code and tests.
    static std::unique_ptr<AnimatorController> parse(const Json& data, const std::string& name = {});

 private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, int, Hash, std::equal_to<>> parameter_index_;
};

// The hash states and parameters are known by (CRC-32 of the name); "Layer.State" hashes the full path.
int animator_string_hash(std::string_view name);

}  // namespace qn
