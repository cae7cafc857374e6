/*
 * Runs a controller's state machine for one object, with its parameters, the current state and
 * fade of each layer, root motion and IK goals. Game code sets parameters or plays states; advance
 * then moves each layer's time, fires events, takes at most one transition per layer, applies root
 * motion and runs the IK callbacks. Run-time data is indexed like the controller's, so bound()
 * must have matched the two first. Events and callbacks may destroy the animator, swap its
 * controller or change its state, and the step checks for that after them.
 */
#include "platform/anim/Animator.hpp"

#include "platform/anim/AnimationSystem.hpp"
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qn {

namespace {
using PT = AnimatorControllerParameterType;

const char* type_name(PT t) {
    switch (t) {
        case PT::Float: return "float";
        case PT::Int: return "int";
        case PT::Bool: return "bool";
        case PT::Trigger: return "trigger";
    }
    return "?";
}

// An event fires at most this many cycles back in one step (a tiny looping state on a long frame).
constexpr int kMaxEventCycles = 8;
}  // namespace

bool AnimatorStateInfo::IsName(std::string_view name) const {
    const int h = animator_string_hash(name);
    return h == shortNameHash || h == fullPathHash;
}

void Animator::bind(Binder<Animator>& b) {
    b.field("controller", &Animator::controller);
    b.field("applyRootMotion", &Animator::applyRootMotion);
    b.property<float>("speed", [](const Animator& a) { return a.speed; }, [](Animator& a, float v) {
        // Written as a negated <= so that NaN fails too. Code that assigns speed directly does not
        // pass here, so advance tests it again.
        if (!(std::fabs(v) <= AnimatorController::kMaxSpeed))
            throw FieldError("an animator's speed lies within +-" + std::to_string(static_cast<int>(AnimatorController::kMaxSpeed)));
        a.speed = v;
    });
    b.field("updateMode", &Animator::updateMode);
    b.op("Play", &Animator::op_play);
    b.op("CrossFade", &Animator::op_cross_fade);
    b.op("SetFloat", &Animator::op_set_float);
    b.op("SetBool", &Animator::op_set_bool);
    b.op("SetInteger", &Animator::op_set_integer);
    b.op("SetTrigger", &Animator::op_set_trigger);
    b.op("ResetTrigger", &Animator::op_reset_trigger);
}

Animator::~Animator() {
    if (system_) system_->remove(this);
}

void Animator::OnEnable() {
    system_ = &game_object()->app().service<AnimationSystem>();
    system_->add(this);
    initialized_ = true;
    // Bound now, when its object is made, rather than at its first step (a pooled character that first
    // moves in the middle of a game).
    bound();
}

void Animator::OnDisable() {
    if (system_) system_->remove(this);
}

bool Animator::isInitialized() const { return initialized_ && bound(); }

// Tells whether the controller and the run-time data are still those of an earlier moment, without
// rebinding. The generation also catches a controller that was swapped, bound and swapped back,
// which the pointers alone would miss.
bool Animator::same_binding(uint64_t generation) const {
    return bind_generation_ == generation && bound_.get() != nullptr && controller.get() == bound_.get();
}

// Rebuilds the run-time data when the controller differs from the one bound last, so a swap takes
// effect at the next call. Parameters return to their defaults and layers to their default states;
// pointers into params_ or layers_ taken before are stale.
bool Animator::bound() const {
    const AnimatorController* c = controller.get();
    // A controller that went away can make both refs read null and compare equal; was_bound_ still
    // shows that old data must be cleared.
    if (c != bound_.get() || (c && layers_.size() != c->layers.size()) || (!c && was_bound_)) {
        bound_ = controller;
        was_bound_ = c != nullptr;
        bind_generation_ = ++bind_generations_;
        params_.clear();
        layers_.clear();
        if (c) {
            params_.resize(c->parameters.size());
            for (size_t i = 0; i < c->parameters.size(); ++i) {
                const AnimatorParameterDef& d = c->parameters[i];
                params_[i].f = d.default_float;
                params_[i].i = d.default_int;
                params_[i].b = d.default_bool;
            }
            layers_.resize(c->layers.size());
            for (size_t i = 0; i < c->layers.size(); ++i) {
                layers_[i].state = c->layers[i].default_state;
                layers_[i].weight = c->layers[i].weight;
            }
        }
    }
    return c != nullptr;
}

// The key decides, not the text: a second message with the same key is dropped even when it says
// something else. The list stops growing at 64 keys, and a key beyond those is logged at every
// call.
void Animator::complain(std::string_view key, const std::string& message) const {
    // Game code sets parameters every frame: one line per animator and key is enough.
    for (const std::string& k : complaints_)
        if (k == key) return;
    if (complaints_.size() < 64) complaints_.emplace_back(key);
    log_error("{}", message);
}

// Looks a parameter up and checks its type, since a Param holds f, i and b side by side and only
// the one for its type counts. The pointer goes into params_ and holds until the next rebind; null
// means that a complaint was made.
const Animator::Param* Animator::param(std::string_view name, PT type, const char* call) const {
    const AnimatorController* c = ctrl();
    if (!c) {
        complain("", fmt::format("Animator on '{}' has no controller ({})", object_name(), call));
        return nullptr;
    }
    const int i = c->find_parameter(name);
    if (i < 0) {
        complain(name, fmt::format("Animator on '{}': parameter '{}' does not exist ({})", object_name(), name, call));
        return nullptr;
    }
    if (c->parameters[i].type != type) {
        complain(name, fmt::format("Animator on '{}': parameter '{}' is a {}, not a {} ({})", object_name(), name,
                                   type_name(c->parameters[i].type), type_name(type), call));
        return nullptr;
    }
    return &params_[i];
}

bool Animator::has_parameter(std::string_view name) const {
    const AnimatorController* c = ctrl();
    return c && c->find_parameter(name) >= 0;
}

// Silent counterpart of param() for callers that keep an index. The _at methods check only the
// range, so the index must be asked for with the right type and fetched again after a controller
// change.
int Animator::parameter_index(std::string_view name, PT type) const {
    const AnimatorController* c = ctrl();
    const int i = c ? c->find_parameter(name) : -1;
    return i >= 0 && c->parameters[i].type == type ? i : -1;
}

float Animator::float_at(int index) const {
    return bound() && index >= 0 && index < static_cast<int>(params_.size()) ? params_[index].f : 0.0f;
}

bool Animator::bool_at(int index) const {
    return bound() && index >= 0 && index < static_cast<int>(params_.size()) && params_[index].b;
}

void Animator::set_float_at(int index, float value) {
    if (!bound() || index < 0 || index >= static_cast<int>(params_.size())) return;
    if (!std::isfinite(value)) {
        log_error("Animator on '{}': SetFloat('{}') refused {}", object_name(), bound_->parameters[index].name, value);
        return;
    }
    params_[index].f = value;
    // A direct set ends any damping in progress, so the next damped set starts from rest.
    params_[index].damp_velocity = 0;
}

void Animator::set_float_at(int index, float value, float damp_time, float delta_time) {
    if (!bound() || index < 0 || index >= static_cast<int>(params_.size())) return;
    if (!std::isfinite(value) || !std::isfinite(damp_time) || !std::isfinite(delta_time)) {
        log_error("Animator on '{}': SetFloat('{}') refused {} (damp {}, dt {})", object_name(),
                  bound_->parameters[index].name, value, damp_time, delta_time);
        return;
    }
    Param& p = params_[index];
    p.f = smooth_damp(p.f, value, p.damp_velocity, std::max(damp_time, 0.0f), delta_time);
}

void Animator::set_bool_at(int index, bool value) {
    if (bound() && index >= 0 && index < static_cast<int>(params_.size())) params_[index].b = value;
}

Animator::Param* Animator::param(std::string_view name, PT type, const char* call) {
    return const_cast<Param*>(static_cast<const Animator*>(this)->param(name, type, call));
}

void Animator::SetFloat(std::string_view name, float value) {
    // The pointer is turned back into an index (&params_[2] gives 2), so the check for finite
    // values stays in one place for both ways of setting.
    if (Param* p = param(name, PT::Float, "SetFloat")) set_float_at(static_cast<int>(p - params_.data()), value);
}

void Animator::SetFloat(std::string_view name, float value, float damp_time, float delta_time) {
    if (Param* p = param(name, PT::Float, "SetFloat"))
        set_float_at(static_cast<int>(p - params_.data()), value, damp_time, delta_time);
}

float Animator::GetFloat(std::string_view name) const {
    const Param* p = param(name, PT::Float, "GetFloat");
    return p ? p->f : 0;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (Param* p = param(name, PT::Bool, "SetBool")) set_bool_at(static_cast<int>(p - params_.data()), value);
}

bool Animator::GetBool(std::string_view name) const {
    const Param* p = param(name, PT::Bool, "GetBool");
    return p && p->b;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (Param* p = param(name, PT::Int, "SetInteger")) p->i = value;
}

int Animator::GetInteger(std::string_view name) const {
    const Param* p = param(name, PT::Int, "GetInteger");
    return p ? p->i : 0;
}

// A trigger is a flag in b that stays set until take_transition uses it, ResetTrigger clears it or
// a rebind restores the default.
void Animator::SetTrigger(std::string_view name) {
    if (Param* p = param(name, PT::Trigger, "SetTrigger")) p->b = true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (Param* p = param(name, PT::Trigger, "ResetTrigger")) p->b = false;
}

bool Animator::GetTrigger(std::string_view name) const {
    const Param* p = param(name, PT::Trigger, "GetTrigger");
    return p && p->b;
}

int Animator::layerCount() const { return static_cast<int>(bound() ? layers_.size() : 0); }

std::string Animator::GetLayerName(int layer) const {
    const AnimatorController* c = ctrl();
    if (!c || layer < 0 || layer >= static_cast<int>(c->layers.size())) return {};
    return c->layers[layer].name;
}

int Animator::GetLayerIndex(std::string_view name) const {
    const AnimatorController* c = ctrl();
    if (!c) return -1;
    for (size_t i = 0; i < c->layers.size(); ++i)
        if (c->layers[i].name == name) return static_cast<int>(i);
    return -1;
}

float Animator::GetLayerWeight(int layer) const {
    if (!bound() || layer < 0 || layer >= static_cast<int>(layers_.size())) return 0;
    return layers_[layer].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
    if (!bound() || layer < 0 || layer >= static_cast<int>(layers_.size()) || !std::isfinite(weight)) {
        log_error("Animator on '{}': SetLayerWeight({}, {}) refused", object_name(), layer, weight);
        return;
    }
    if (layer == 0) return;  // the base layer always counts fully
    layers_[layer].weight = clamp01(weight);
}

// Finds a state by name or, when the name is empty, by hash. Layer -1 searches from layer 0 up and
// the first match wins: with 3 layers l runs 0, 1, 2, while layer 1 gives l = 1 alone. The out
// values are written only on success.
bool Animator::find_target(std::string_view state, int hash, int layer, const char* call, int& out_layer,
                           int& out_state) const {
    const AnimatorController* c = ctrl();
    const std::string label = state.empty() ? std::to_string(hash) : std::string(state);
    if (!c) {
        complain("", fmt::format("Animator on '{}' has no controller ({})", object_name(), call));
        return false;
    }
    const int n = static_cast<int>(c->layers.size());
    if (layer < -1 || layer >= n) {
        log_error("Animator on '{}': {}('{}') on layer {}, which does not exist", object_name(), call, label, layer);
        return false;
    }
    for (int l = layer < 0 ? 0 : layer; l < (layer < 0 ? n : layer + 1); ++l) {
        const int s = state.empty() ? c->layers[l].find_state_hash(hash) : c->layers[l].find_state(state);
        if (s >= 0) {
            out_layer = l;
            out_state = s;
            return true;
        }
    }
    complain(label, fmt::format("Animator on '{}': no state '{}' ({})", object_name(), label, call));
    return false;
}

// Switches a layer to a state, at once or with a fade. Only one outgoing state is kept, so a fade
// that starts during another drops the older source. fresh lets events at the very start time
// fire, and entered tells a step in progress that a state was entered meanwhile, even the same one
// again.
void Animator::enter(int layer, int state, double normalized_time, float fade_seconds) {
    Layer& L = layers_[layer];
    if (fade_seconds > 0) {
        L.from_state = L.state;
        L.from_time = L.time;
        L.fade = fade_seconds;
        L.faded = 0;
    } else {
        L.from_state = -1;
        L.fade = 0;
        L.faded = 0;
    }
    L.state = state;
    L.time = std::isfinite(normalized_time) ? normalized_time : 0.0;
    L.fresh = true;
    ++L.entered;
}

void Animator::play(std::string_view state, int hash, int layer, float normalized_time, float normalized_fade,
                    const char* call) {
    int l = 0, s = 0;
    if (!find_target(state, hash, layer, call, l, s)) return;
    float fade = 0;
    // The fade is given as a share of the current state's length: 0.25 in a 2 s state is 0.5 s.
    // Zero, negative or non-finite means an immediate switch.
    if (normalized_fade > 0 && std::isfinite(normalized_fade))
        fade = normalized_fade * bound_->layers[l].states[layers_[l].state].length;
    enter(l, s, normalized_time, fade);
}

void Animator::Play(std::string_view state, int layer, float normalized_time) {
    play(state, 0, layer, normalized_time, 0, "Play");
}

void Animator::Play(int state_hash, int layer, float normalized_time) {
    play({}, state_hash, layer, normalized_time, 0, "Play");
}

void Animator::CrossFade(std::string_view state, float normalized_duration, int layer, float normalized_offset) {
    play(state, 0, layer, normalized_offset, normalized_duration, "CrossFade");
}

void Animator::CrossFade(int state_hash, float normalized_duration, int layer, float normalized_offset) {
    play({}, state_hash, layer, normalized_offset, normalized_duration, "CrossFade");
}

// During a fade this describes the state being entered, as enter replaces it at once.
// normalizedTime counts cycles, so 2.5 is halfway through the third; it also runs past 1 in a
// state that does not loop.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    const AnimatorController* c = ctrl();
    if (!c || layer < 0 || layer >= static_cast<int>(layers_.size())) {
        if (c)
            complain("layer " + std::to_string(layer),
                     fmt::format("Animator on '{}': GetCurrentAnimatorStateInfo({}): no such layer", object_name(), layer));
        return info;
    }
    const Layer& L = layers_[layer];
    const AnimatorStateDef& s = c->layers[layer].states[L.state];
    info.normalizedTime = static_cast<float>(L.time);
    info.length = s.length;
    info.shortNameHash = s.short_hash;
    info.fullPathHash = s.full_hash;
    info.loop = s.loop;
    info.speed = s.speed;
    info.speedMultiplier = param_float(s.speed_parameter, 1);
    return info;
}

const std::string& Animator::current_state_name(int layer) const {
    static const std::string none;
    const AnimatorController* c = ctrl();
    if (!c || layer < 0 || layer >= static_cast<int>(layers_.size())) return none;
    return c->layers[layer].states[layers_[layer].state].name;
}

bool Animator::IsInTransition(int layer) const {
    if (!bound() || layer < 0 || layer >= static_cast<int>(layers_.size())) return false;
    return layers_[layer].from_state >= 0;
}

float Animator::param_float(int index, float fallback) const {
    return index >= 0 && index < static_cast<int>(params_.size()) ? params_[index].f : fallback;
}

// Speed 2 with a parameter of 0.5 gives 1, and a negative product runs the state backwards.
// Without a speed parameter the factor is 1.
float Animator::state_rate(const AnimatorStateDef& s) const { return s.speed * param_float(s.speed_parameter, 1); }

// --- the step --------------------------------------------------------------------------------------

namespace {
// Clip seconds travelled between two normalised times: a state that does not loop stops at its end.
double clip_seconds(const AnimatorStateDef& s, double from, double to) {
    // Length 2, from 0.9 to 1.3: without looping only 0.1 of a cycle is left, 0.2 s; with looping
    // it is 0.4 cycles, 0.8 s.
    if (!s.loop) {
        from = std::clamp(from, 0.0, 1.0);
        to = std::clamp(to, 0.0, 1.0);
    }
    return (to - from) * s.length;
}

// Exit time 0.75 in a looping state: 0.7 to 0.8 compares floor 0 with -1, so it may leave; 0.8 to
// 0.9 compares 0 with 0, so it waits until 1.75. In the other cases the answer stays true once the
// time is passed.
bool exit_time_reached(const AnimatorStateDef& s, float exit_time, double from, double to) {
    if (to < exit_time) return false;
    // A looping state with an exit time inside one cycle may leave at that point of every cycle.
    if (s.loop && exit_time < 1) return std::floor(to - exit_time) > std::floor(from - exit_time);
    return true;
}
}  // namespace

void Animator::advance(float dt) {
    // Cleared before the early returns, so that a step which ends early does not leave the last
    // step's motion to be read.
    delta_position_ = {0, 0, 0};
    delta_rotation_ = identity_quat();
    velocity_ = {0, 0, 0};
    angular_velocity_ = {0, 0, 0};
    if (!bound()) return;
    if (!std::isfinite(dt)) dt = 0;
    float rate = speed;
    if (!std::isfinite(rate)) {
        if (!bad_speed_logged_) log_error("Animator on '{}': speed {} is not finite; holding still", object_name(), speed);
        bad_speed_logged_ = true;
        rate = 0;
    }
    const float sdt = dt * rate;
    // Game code called below may destroy this animator. self must be tested before any member is
    // read again; the generation then shows whether the layer indices still fit the controller.
    Ref<Animator> self(this);
    const uint64_t generation = bind_generation_;
    Vec3 move{0, 0, 0}, turn{0, 0, 0};
    for (size_t i = 0; i < layers_.size(); ++i) {
        if (!step_layer(static_cast<int>(i), sdt, move, turn)) return;
        if (!self || !same_binding(generation)) return;
    }
    // Takes the unscaled dt, because velocity is distance per elapsed time, whatever the
    // animator's speed.
    apply_root_motion(dt, move, turn);
    if (!self || !same_binding(generation) || !is_active_and_enabled()) return;

    GameObject* go = game_object();
    for (size_t i = 0; i < layers_.size(); ++i) {
        if (!bound_->layers[i].ik_pass) continue;
        const auto& comps = go->components();
        // A callback can change the component list, so it is walked by index with its size read
        // anew.
        for (size_t k = 0; k < comps.size(); ++k) {
            Component* c = comps[k].get();
            if (!c->enabled()) continue;
            c->OnAnimatorIK(static_cast<int>(i));
            if (!self || !same_binding(generation) || !go->active_in_hierarchy()) return;
        }
    }
}

// Moves one layer by sdt and adds the base layer's root motion to move and turn. False means the
// animator is gone and no member may be touched; true also covers a step cut short by a change of
// state or controller.
bool Animator::step_layer(int index, float sdt, Vec3& move, Vec3& turn) {
    const AnimatorLayerDef& def = bound_->layers[index];
    Layer& L = layers_[index];
    const AnimatorStateDef& s = def.states[L.state];
    const double from = L.time;
    double to = from + static_cast<double>(sdt) * state_rate(s) / s.length;
    // Speeds near the float limit: normalised time is read back as a float, so it stays in its range.
    if (!(std::fabs(to) <= std::numeric_limits<float>::max())) to = from;
    L.time = to;

    float weight = 1;  // of the current state in the root motion
    if (L.from_state >= 0) {
        const AnimatorStateDef& fs = def.states[L.from_state];
        const double ffrom = L.from_time;
        const double ft = L.from_time + static_cast<double>(sdt) * state_rate(fs) / fs.length;
        if (std::fabs(ft) <= std::numeric_limits<float>::max()) L.from_time = ft;
        // The absolute value lets a fade finish when the animator runs backwards; at speed 0 the
        // fade stands still. With 0.1 s of 0.4 s done, weight is 0.25 and the outgoing state still
        // gives 0.75 of its motion.
        L.faded += std::fabs(sdt);
        weight = clamp01(L.faded / L.fade);
        if (index == 0 && fs.root_motion.any()) {
            const float d = static_cast<float>(clip_seconds(fs, ffrom, L.from_time)) * (1 - weight);
            move += fs.root_motion.velocity * param_float(fs.root_motion.scale_parameter, 1) * d;
            turn += fs.root_motion.angular_velocity * param_float(fs.root_motion.angular_scale_parameter, 1) * d;
        }
        if (L.faded >= L.fade) L.from_state = -1;
    }
    if (index == 0 && s.root_motion.any()) {
        const float d = static_cast<float>(clip_seconds(s, from, to)) * weight;
        move += s.root_motion.velocity * param_float(s.root_motion.scale_parameter, 1) * d;
        turn += s.root_motion.angular_velocity * param_float(s.root_motion.angular_scale_parameter, 1) * d;
    }

    const bool fresh = L.fresh;
    // Cleared before the events, since an event that plays a state sets it again for the next
    // step.
    L.fresh = false;
    const uint64_t entered = L.entered;
    const uint64_t generation = bind_generation_;
    Ref<Animator> self(this);
    if (!fire_events(index, s, from, to, fresh)) return false;
    if (!self) return false;
    // An event that played a state or swapped the controller decided this step.
    if (!same_binding(generation) || layers_[index].entered != entered) return true;

    // Any-state transitions go before the state's own, and in each list the first that holds wins.
    for (const AnimatorTransitionDef& t : def.any_state) {
        // Without this, a condition that stays true would enter the same state anew at each step.
        if (t.to == L.state && !t.to_self) continue;
        if (conditions_hold(t)) {
            take_transition(index, t);
            return true;
        }
    }
    for (const AnimatorTransitionDef& t : s.transitions) {
        // A transition without conditions passes conditions_hold, so its exit time alone decides.
        // The new state starts at 0; time run past the exit point is not carried over.
        if (t.has_exit_time && !exit_time_reached(s, t.exit_time, from, to)) continue;
        if (conditions_hold(t)) {
            take_transition(index, t);
            return true;
        }
    }
    return true;
}

// Sends the events passed after from and up to to, plus those at from itself when the state was
// just entered, so an event exactly on the border of two steps fires once. False means that an
// event destroyed the animator.
bool Animator::fire_events(int layer, const AnimatorStateDef& s, double from, double to, bool include_start) {
    if (s.events.empty() || to < from || (to == from && !include_start)) return true;
    const double first = std::max(0.0, std::floor(from));
    const double last = s.loop ? std::floor(to) : 0.0;
    // Counted in whole cycles, not on the time itself: past 2^53 adding one to a double changes nothing.
    const double span = last - first + 1;
    // A non-looping state past its end stops here: from 1.2 gives first 1 and last 0, a span of 0.
    if (!(span >= 1)) return true;
    const int cycles = span < kMaxEventCycles ? static_cast<int>(span) : kMaxEventCycles;
    if (span > kMaxEventCycles && !event_cycles_logged_) {
        event_cycles_logged_ = true;
        log_warning("Animator on '{}': state '{}' ran {} cycles in one step; its events fire for the last {}",
                    object_name(), s.name, span, kMaxEventCycles);
    }
    Ref<Animator> self(this);
    GameObject* go = game_object();
    const uint64_t entered = layers_[layer].entered;
    const uint64_t generation = bind_generation_;
    for (int k = 0; k < cycles; ++k) {
        // A loop going from 0.9 to 2.1 visits cycles 0, 1 and 2. When capped, the latest are kept:
        // first 0, last 19 and 8 cycles give 12 to 19.
        const double cycle = cycles < span ? last - (cycles - 1) + k : first + k;
        for (const AnimationEventDef& ev : s.events) {
            const double at = cycle + ev.time;
            // Stopping here relies on the events being in order of time.
            if (at > to) break;
            if (at < from || (at == from && !include_start)) continue;
            const Arg arg = ev.has_int ? Arg(ev.value) : Arg();
            if (go->send_message(ev.id, arg, SendMode::Optional) == 0)
                log_error("AnimationEvent '{}' has no receiver (on '{}')", ev.function, go->name());
            if (!self) return false;
            // The remaining events belong to a state that was left or an object that was switched
            // off; s may even be part of a controller no longer bound.
            if (!same_binding(generation) || layers_[layer].entered != entered || !is_active_and_enabled()) return true;
        }
    }
    return true;
}

bool Animator::conditions_hold(const AnimatorTransitionDef& t) const {
    using M = AnimatorConditionMode;
    // One failed condition is enough to refuse, and an empty list passes. c.parameter is used
    // unchecked and must be a valid index in the bound controller.
    for (const AnimatorConditionDef& c : t.conditions) {
        const Param& p = params_[c.parameter];
        bool ok = false;
        switch (bound_->parameters[c.parameter].type) {
            case PT::Bool:
            case PT::Trigger: ok = c.mode == M::True ? p.b : !p.b; break;
            case PT::Float: ok = c.mode == M::Greater ? p.f > c.threshold : p.f < c.threshold; break;
            case PT::Int: {
                const int th = static_cast<int>(c.threshold);
                switch (c.mode) {
                    case M::Greater: ok = p.i > th; break;
                    case M::Less: ok = p.i < th; break;
                    case M::Equals: ok = p.i == th; break;
                    case M::NotEqual: ok = p.i != th; break;
                    default: ok = false;
                }
                break;
            }
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::take_transition(int layer, const AnimatorTransitionDef& t) {
    // Used triggers are cleared so that one SetTrigger causes one transition. As layers step in
    // order, a trigger taken by layer 0 is already off when layer 1 tests it. Triggers that this
    // transition does not name stay set.
    for (const AnimatorConditionDef& c : t.conditions)
        if (bound_->parameters[c.parameter].type == PT::Trigger) params_[c.parameter].b = false;
    // The duration goes in as seconds, unlike the share of a state's length that CrossFade takes.
    enter(layer, t.to, 0, t.duration);
}

void Animator::apply_root_motion(float dt, Vec3 move, Vec3 turn) {
    Transform* tr = transform();
    const Quat rot = tr->rotation();
    // move and turn are in the object's own axes. Putting the turn between rot and its inverse
    // states it in world axes, so that delta_rotation_ * rot equals rot * euler(turn), a turn
    // about the object's own axes.
    delta_position_ = qn::rotate(rot, move);
    delta_rotation_ = normalized(rot * euler(turn) * inverse(rot));
    if (dt > 0) {
        velocity_ = delta_position_ / dt;
        angular_velocity_ = qn::rotate(rot, turn) / dt;
    }

    GameObject* go = game_object();
    bool handled = false;
    // One component that handles the move takes it over for the whole object, whether it is
    // enabled or not. applyRootMotion is then not looked at, and the transform is left to
    // OnAnimatorMove.
    for (const auto& c : go->components()) handled = handled || c->handles_animator_move();
    if (!handled) {
        if (applyRootMotion) tr->set_position_and_rotation(tr->position() + delta_position_, normalized(delta_rotation_ * rot));
        return;
    }
    Ref<Animator> self(this);
    const auto& comps = go->components();
    for (size_t k = 0; k < comps.size(); ++k) {
        Component* c = comps[k].get();
        if (!c->enabled()) continue;
        c->OnAnimatorMove();
        if (!self || !go->active_in_hierarchy()) return;
    }
}

// --- IK ---------------------------------------------------------------------------------------------

const AnimatorIKGoalRecord& Animator::ik_goal(AvatarIKGoal goal) const {
    const int i = static_cast<int>(goal);
    static const AnimatorIKGoalRecord none;
    return i >= 0 && i < 4 ? ik_[i] : none;
}

namespace {
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }
}  // namespace

// Shared gate of the IK setters: a goal outside 0 to 3 or a value that is not finite is logged and
// gives -1, and the setter then leaves the stored goal as it was.
int Animator::ik_index(AvatarIKGoal goal, bool value_ok, const char* call) const {
    const int i = static_cast<int>(goal);
    if (i < 0 || i >= 4 || !value_ok) {
        log_error("Animator on '{}': {} refused (goal {})", object_name(), call, i);
        return -1;
    }
    return i;
}

// advance does not clear the goals, so a position holds until it is set again.
void Animator::SetIKPosition(AvatarIKGoal goal, Vec3 position) {
    if (int i = ik_index(goal, finite(position), "SetIKPosition"); i >= 0) ik_[i].position = position;
}

void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    if (int i = ik_index(goal, std::isfinite(weight), "SetIKPositionWeight"); i >= 0) ik_[i].position_weight = clamp01(weight);
}

void Animator::SetIKRotation(AvatarIKGoal goal, Quat rotation) {
    if (int i = ik_index(goal, finite(rotation), "SetIKRotation"); i >= 0) ik_[i].rotation = normalized(rotation);
}

void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    if (int i = ik_index(goal, std::isfinite(weight), "SetIKRotationWeight"); i >= 0) ik_[i].rotation_weight = clamp01(weight);
}

void Animator::SetLookAtPosition(Vec3 position) {
    if (!finite(position)) {
        log_error("Animator on '{}': SetLookAtPosition refused", object_name());
        return;
    }
    look_at_.position = position;
}

void Animator::SetLookAtWeight(float weight, float body, float head, float eyes, float clamp) {
    // All five are tested before one is stored, so a refused call changes nothing. The position
    // set by SetLookAtPosition is kept.
    for (float v : {weight, body, head, eyes, clamp}) {
        if (!std::isfinite(v)) {
            log_error("Animator on '{}': SetLookAtWeight refused", object_name());
            return;
        }
    }
    look_at_ = {look_at_.position, clamp01(weight), clamp01(body), clamp01(head), clamp01(eyes), clamp01(clamp)};
}

}  // namespace qn
