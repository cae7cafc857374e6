/*
 * Turns the JSON description of an animator controller into an AnimatorController, and looks up
 * its states and parameters by name or hash. Parsing is strict: an unknown key, a wrong type or a
 * name that leads nowhere throws a FieldError carrying the path of the value, such as
 * layers[0].states[2].name. Parameters are read first, because states and conditions refer to
 * them. Layers then take two passes, one for names and states and one for what points at them.
 * Once parsed, references between parts are plain indices into the controller's vectors, so
 * reordering those vectors afterwards would break them.
 */
#include "platform/anim/AnimatorController.hpp"

#include "platform/engine/JsonFile.hpp"

#include <nlohmann/json.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace qn {

// Standard CRC-32 of the bytes, computed through a lookup table. The result is reinterpreted as a
// signed int, so hashes may be negative: "123456789" gives 0xCBF43926, which is -873187034. Case
// and spaces count.
int animator_string_hash(std::string_view name) {
    // Built once, on the first call; initialisation of a local static is thread-safe.
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // One bit per round, lowest bit first, which is why the polynomial stands in its
            // reflected form and the shifts go right.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char ch : name) crc = table[(crc ^ ch) & 0xFF] ^ (crc >> 8);
    return static_cast<int>(crc ^ 0xFFFFFFFFu);
}

// Full paths are tried over the whole layer before short names. If one state is named "Base
// Layer.Run" and a later one "Run" in layer "Base Layer", the text "Base Layer.Run" finds the
// second. Returns -1 without a match.
int AnimatorLayerDef::find_state(std::string_view n) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].full_path == n) return static_cast<int>(i);
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// Takes either hash of a state in a single pass, so the first state in file order wins. Returns -1
// without a match.
int AnimatorLayerDef::find_state_hash(int hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].short_hash == hash || states[i].full_hash == hash) return static_cast<int>(i);
    return -1;
}

// Gives the position in `parameters`, or -1. The index is filled at the end of parse, so it finds
// nothing while parsing is still under way.
int AnimatorController::find_parameter(std::string_view n) const {
    auto it = parameter_index_.find(n);
    return it == parameter_index_.end() ? -1 : it->second;
}

namespace {

using Keys = std::initializer_list<std::string_view>;

// Being noreturn, it lets callers go on after a failed check as if the value were good, with no
// return of their own.
[[noreturn]] void fail(const std::string& msg, const std::string& where) { throw FieldError(msg, where); }

// An empty `where` is the document's root and adds no leading dot: "" and "layers" give "layers",
// while "layers[0]" and "name" give "layers[0].name".
std::string at(const std::string& where, std::string_view key) {
    return where.empty() ? std::string(key) : where + "." + std::string(key);
}
std::string at(const std::string& where, size_t index) { return where + "[" + std::to_string(index) + "]"; }

// Refusing unknown keys turns a misspelled optional key into an error; otherwise its fallback
// would be used without a word.
void expect_object(const Json& j, const std::string& where, Keys allowed) {
    if (!j.is_object()) fail("expected an object, got " + json_excerpt(j, 60), where);
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end())
            fail("unknown key", at(where, it.key()));
    }
}

// The pointer leads into `j` and is good only as long as that document lives. A key with an
// explicit null counts as present, so list, text and flag reject it and do not fall back.
const Json* find(const Json& j, std::string_view key) {
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

const Json& list(const Json& j, std::string_view key, const std::string& where, bool required) {
    // Static, so that a reference to it can be returned when an optional list is absent.
    static const Json empty = Json::array();
    const Json* v = find(j, key);
    if (!v) {
        // `required` asks only for the key. An empty list passes here, and callers that need an
        // entry check for that themselves.
        if (required) fail("missing", at(where, key));
        return empty;
    }
    if (!v->is_array()) fail("expected a list", at(where, key));
    return *v;
}

// A null `fallback` makes the key required. The fallback covers an absent key only: an empty
// string in the data fails either way.
std::string text(const Json& j, std::string_view key, const std::string& where, const std::string* fallback) {
    const Json* v = find(j, key);
    if (!v) {
        if (!fallback) fail("missing", at(where, key));
        return *fallback;
    }
    if (!v->is_string() || v->get_ref<const std::string&>().empty()) fail("expected a non-empty string", at(where, key));
    return v->get<std::string>();
}

float number(const Json& j, std::string_view key, const std::string& where, float fallback) {
    const Json* v = find(j, key);
    if (!v) return fallback;
    float f = 0;
    try {
        Codec<float>::read(f, *v, nullptr);
    } catch (const FieldError& e) {
        // Thrown again so that the error names the place in the document, which the codec was not
        // given.
        fail(e.what(), at(where, key));
    }
    return f;
}

// An int that fits the game's 32 bits.
int integer(const Json& v, const std::string& where) {
    // Takes the value itself, unlike the helpers that take a key, because callers first have to
    // know whether it is there at all.
    int i = 0;
    try {
        Codec<int>::read(i, v, nullptr);
    } catch (const FieldError& e) {
        fail(e.what(), where);
    }
    return i;
}

bool flag(const Json& j, std::string_view key, const std::string& where, bool fallback) {
    const Json* v = find(j, key);
    if (!v) return fallback;
    // Only true and false are accepted; 0 and 1 are errors.
    if (!v->is_boolean()) fail("expected a bool, got " + json_excerpt(*v), at(where, key));
    return v->get<bool>();
}

// An absent key gives the zero vector.
Vec3 vector3(const Json& j, std::string_view key, const std::string& where) {
    const Json* v = find(j, key);
    if (!v) return {0, 0, 0};
    Vec3 out{0, 0, 0};
    try {
        Codec<Vec3>::read(out, *v, nullptr);
    } catch (const FieldError& e) {
        fail(e.what(), at(where, key));
    }
    if (!std::isfinite(out.x) || !std::isfinite(out.y) || !std::isfinite(out.z)) fail("not finite", at(where, key));
    return out;
}

// Fills the controller it is given. Call parameters before layers: transitions, speeds and root
// motion resolve parameter names through index_, and would report them as unknown if it were still
// empty. An error leaves the controller half filled, so the caller must drop it.
class Parser {
 public:
    explicit Parser(AnimatorController& c) : c_(c) {}

    void parameters(const Json& data) {
        const Json& ps = list(data, "parameters", "", false);
        for (size_t i = 0; i < ps.size(); ++i) {
            const std::string w = at("parameters", i);
            expect_object(ps[i], w, {"name", "type", "default"});
            AnimatorParameterDef p;
            p.name = text(ps[i], "name", w, nullptr);
            const std::string type = text(ps[i], "type", w, nullptr);
            const Json* def = find(ps[i], "default");
            const std::string dw = at(w, "default");
            if (type == "float") {
                p.type = AnimatorControllerParameterType::Float;
                p.default_float = number(ps[i], "default", w, 0);
            } else if (type == "int") {
                p.type = AnimatorControllerParameterType::Int;
                if (def) p.default_int = integer(*def, dw);
            } else if (type == "bool") {
                p.type = AnimatorControllerParameterType::Bool;
                p.default_bool = flag(ps[i], "default", w, false);
            } else if (type == "trigger") {
                p.type = AnimatorControllerParameterType::Trigger;
                // Even a default of false is refused for a trigger.
                if (def) fail("a trigger has no default", dw);
            } else {
                fail("unknown parameter type '" + type + "' (float, int, bool, trigger)", at(w, "type"));
            }
            if (find_parameter(p.name) >= 0) fail("duplicate parameter '" + p.name + "'", at(w, "name"));
            // The size before the push is the position the parameter is about to take.
            index_[p.name] = static_cast<int>(c_.parameters.size());
            c_.parameters.push_back(std::move(p));
        }
    }

    void layers(const Json& data) {
        const Json& ls = list(data, "layers", "", true);
        if (ls.empty()) fail("an animator controller needs at least one layer", "layers");
        // Names and states first, so that transitions may name states that come later.
        for (size_t i = 0; i < ls.size(); ++i) {
            const std::string w = at("layers", i);
            expect_object(ls[i], w, {"name", "weight", "ikPass", "defaultState", "states", "anyState"});
            AnimatorLayerDef layer;
            const std::string base = "Base Layer";
            // Only the first layer may leave out its name, and is then called "Base Layer". That
            // name also goes into the full paths of its states.
            layer.name = text(ls[i], "name", w, i == 0 ? &base : nullptr);
            for (const AnimatorLayerDef& other : c_.layers)
                if (other.name == layer.name) fail("duplicate layer '" + layer.name + "'", at(w, "name"));
            layer.weight = number(ls[i], "weight", w, 1);
            if (layer.weight < 0 || layer.weight > 1) fail("a layer weight lies in [0, 1]", at(w, "weight"));
            // Set after the range check, so a base weight of 0.3 is accepted and becomes 1, while
            // 1.5 is still an error.
            if (i == 0) layer.weight = 1;  // the base layer always counts fully
            layer.ik_pass = flag(ls[i], "ikPass", w, false);
            const Json& ss = list(ls[i], "states", w, true);
            if (ss.empty()) fail("a layer needs at least one state", at(w, "states"));
            // States are added one at a time, so that state_head can compare each with those
            // before it.
            for (size_t s = 0; s < ss.size(); ++s) layer.states.push_back(state_head(ss[s], at(at(w, "states"), s), layer));
            c_.layers.push_back(std::move(layer));
        }
        // From here no layer or state is added, so indices and the references handed to state_body
        // stay good.
        for (size_t i = 0; i < ls.size(); ++i) {
            const std::string w = at("layers", i);
            AnimatorLayerDef& layer = c_.layers[i];
            // Without the key, default_state keeps the value AnimatorLayerDef gives it.
            if (const Json* d = find(ls[i], "defaultState")) {
                if (!d->is_string()) fail("expected a state name", at(w, "defaultState"));
                layer.default_state = layer.find_state(d->get<std::string>());
                if (layer.default_state < 0) fail("unknown state '" + d->get<std::string>() + "'", at(w, "defaultState"));
            }
            // The const operator[] must not be used on a missing key; the first pass has already
            // made sure that "states" is there.
            const Json& ss = ls[i]["states"];
            // The first pass kept file order, so entry `s` of the JSON and layer.states[s] are the
            // same state.
            for (size_t s = 0; s < ss.size(); ++s) state_body(ss[s], at(at(w, "states"), s), layer, layer.states[s]);
            const Json& any = list(ls[i], "anyState", w, false);
            for (size_t t = 0; t < any.size(); ++t)
                layer.any_state.push_back(transition(any[t], at(at(w, "anyState"), t), layer, nullptr));
        }
    }

 private:
    // Searches the parser's own index, since the controller's is filled only after parsing.
    int find_parameter(const std::string& name) const {
        auto it = index_.find(name);
        return it == index_.end() ? -1 : it->second;
    }

    // Gives -1 when the key is absent, which means no parameter. The calls here all want a Float,
    // as the wording of the type error assumes.
    int parameter_of(const Json& j, std::string_view key, const std::string& where, AnimatorControllerParameterType want) {
        const Json* v = find(j, key);
        if (!v) return -1;
        if (!v->is_string()) fail("expected a parameter name", at(where, key));
        const std::string name = v->get<std::string>();
        int p = find_parameter(name);
        if (p < 0) fail("unknown parameter '" + name + "'", at(where, key));
        if (c_.parameters[p].type != want) fail("parameter '" + name + "' is not a float", at(where, key));
        return p;
    }

    // First half of a state: what can be read without knowing its siblings' names or the
    // parameters in use. The key check covers the second half too, so state_body does not repeat
    // it.
    AnimatorStateDef state_head(const Json& j, const std::string& w, const AnimatorLayerDef& layer) {
        expect_object(j, w, {"name", "length", "loop", "speed", "speedParameter", "rootMotion", "events", "transitions"});
        AnimatorStateDef s;
        s.name = text(j, "name", w, nullptr);
        // find_state also compares full paths, so a name equal to an earlier state's full path is
        // refused as well.
        if (layer.find_state(s.name) >= 0) fail("duplicate state '" + s.name + "'", at(w, "name"));
        s.full_path = layer.name + "." + s.name;
        s.short_hash = animator_string_hash(s.name);
        s.full_hash = animator_string_hash(s.full_path);
        // Different names can share a CRC-32, and a lookup by hash would then reach only the first
        // state. The new short hash is held against both hashes of the earlier states.
        if (layer.find_state_hash(s.short_hash) >= 0) fail("state name '" + s.name + "' collides with another's hash", at(w, "name"));
        s.length = number(j, "length", w, 1);
        // Written as a negation so that NaN fails too. state_body divides by the length, so it
        // must be above zero.
        if (!(s.length >= AnimatorController::kMinLength))
            fail("a state's length is above 0 seconds (" + std::to_string(AnimatorController::kMinLength).substr(0, 5) +
                     " at least)",
                 at(w, "length"));
        s.loop = flag(j, "loop", w, false);
        s.speed = number(j, "speed", w, 1);
        // The limit is on the magnitude, so negative speeds are accepted. NaN fails here as well.
        if (!(std::fabs(s.speed) <= AnimatorController::kMaxSpeed))
            fail("a state's speed lies within +-" + std::to_string(static_cast<int>(AnimatorController::kMaxSpeed)),
                 at(w, "speed"));
        return s;
    }

    // Second half of a state: what refers to parameters or other states, plus the events. `s` is
    // an element of layer.states and must already have its length from state_head.
    void state_body(const Json& j, const std::string& w, const AnimatorLayerDef& layer, AnimatorStateDef& s) {
        using T = AnimatorControllerParameterType;
        s.speed_parameter = parameter_of(j, "speedParameter", w, T::Float);
        if (const Json* rm = find(j, "rootMotion")) {
            const std::string rw = at(w, "rootMotion");
            expect_object(*rm, rw, {"velocity", "angularVelocity", "scaleParameter", "angularScaleParameter"});
            s.root_motion.velocity = vector3(*rm, "velocity", rw);
            s.root_motion.angular_velocity = vector3(*rm, "angularVelocity", rw);
            s.root_motion.scale_parameter = parameter_of(*rm, "scaleParameter", rw, T::Float);
            s.root_motion.angular_scale_parameter = parameter_of(*rm, "angularScaleParameter", rw, T::Float);
        }
        const Json& evs = list(j, "events", w, false);
        for (size_t e = 0; e < evs.size(); ++e) {
            const std::string ew = at(at(w, "events"), e);
            expect_object(evs[e], ew, {"time", "function", "int"});
            AnimationEventDef ev;
            // Checked by hand because number would quietly use its fallback for a missing time.
            if (!find(evs[e], "time")) fail("missing", at(ew, "time"));
            const float seconds = number(evs[e], "time", ew, 0);
            if (seconds < 0 || seconds > s.length) fail("an event's time lies within the state's length", at(ew, "time"));
            // The file gives seconds, the event keeps a fraction of the length: 0.5 s in a state
            // of 2 s becomes 0.25. Both ends are allowed, so the result lies in [0, 1].
            ev.time = seconds / s.length;
            ev.function = text(evs[e], "function", ew, nullptr);
            ev.id = intern_message(ev.function);
            if (const Json* v = find(evs[e], "int")) {
                // Tells an event with an explicit 0 from one without a number.
                ev.has_int = true;
                ev.value = integer(*v, at(ew, "int"));
            }
            s.events.push_back(std::move(ev));
        }
        // Events may be written in any order. The sort is stable, so those at the same time keep
        // their order in the file.
        std::stable_sort(s.events.begin(), s.events.end(),
                         [](const AnimationEventDef& a, const AnimationEventDef& b) { return a.time < b.time; });
        const Json& ts = list(j, "transitions", w, false);
        for (size_t t = 0; t < ts.size(); ++t) s.transitions.push_back(transition(ts[t], at(at(w, "transitions"), t), layer, &s));
    }

    // `from` is the owning state, or null for an any-state transition, and serves only to choose
    // the permitted keys: exitTime belongs to a state's transitions, toSelf to any-state ones.
    AnimatorTransitionDef transition(const Json& j, const std::string& w, const AnimatorLayerDef& layer,
                                     const AnimatorStateDef* from) {
        if (from)
            expect_object(j, w, {"to", "conditions", "exitTime", "duration"});
        else
            expect_object(j, w, {"to", "conditions", "duration", "toSelf"});
        AnimatorTransitionDef t;
        const std::string to = text(j, "to", w, nullptr);
        // The target is looked up in the same layer only, so a transition cannot lead into another
        // layer.
        t.to = layer.find_state(to);
        if (t.to < 0) fail("unknown state '" + to + "'", at(w, "to"));
        if (find(j, "exitTime")) {
            t.has_exit_time = true;
            t.exit_time = number(j, "exitTime", w, 0);
            if (t.exit_time < 0) fail("an exit time is 0 or more", at(w, "exitTime"));
        }
        t.duration = number(j, "duration", w, 0);
        if (t.duration < 0) fail("a duration is 0 or more", at(w, "duration"));
        t.to_self = flag(j, "toSelf", w, false);
        const Json& cs = list(j, "conditions", w, false);
        for (size_t i = 0; i < cs.size(); ++i) t.conditions.push_back(condition(cs[i], at(at(w, "conditions"), i)));
        // Since exitTime is refused on any-state transitions, these need at least one condition.
        if (t.conditions.empty() && !t.has_exit_time) fail("a transition needs conditions or an exit time", w);
        return t;
    }

    AnimatorConditionDef condition(const Json& j, const std::string& w) {
        using T = AnimatorControllerParameterType;
        using M = AnimatorConditionMode;
        expect_object(j, w, {"parameter", "mode", "value"});
        AnimatorConditionDef c;
        const std::string name = text(j, "parameter", w, nullptr);
        c.parameter = find_parameter(name);
        if (c.parameter < 0) fail("unknown parameter '" + name + "'", at(w, "parameter"));
        const T type = c_.parameters[c.parameter].type;
        const std::string dflt = "true";
        const bool flag_like = type == T::Bool || type == T::Trigger;
        // For a bool or trigger the mode may be left out and means "true"; a float or int
        // parameter has to state one.
        const std::string mode = text(j, "mode", w, flag_like ? &dflt : nullptr);
        if (mode == "true") c.mode = M::True;
        else if (mode == "false") c.mode = M::False;
        else if (mode == "greater") c.mode = M::Greater;
        else if (mode == "less") c.mode = M::Less;
        else if (mode == "equals") c.mode = M::Equals;
        else if (mode == "notEqual") c.mode = M::NotEqual;
        else fail("unknown mode '" + mode + "' (true, false, greater, less, equals, notEqual)", at(w, "mode"));

        // Floats get no equality test, ints take the four comparisons, and a trigger can only be
        // tested for being set.
        const bool fits = (type == T::Bool && (c.mode == M::True || c.mode == M::False)) ||
                          (type == T::Trigger && c.mode == M::True) ||
                          (type == T::Float && (c.mode == M::Greater || c.mode == M::Less)) ||
                          (type == T::Int && c.mode != M::True && c.mode != M::False);
        if (!fits) fail("mode '" + mode + "' does not fit parameter '" + name + "'", at(w, "mode"));
        const Json* v = find(j, "value");
        if (flag_like) {
            if (v) fail("a " + std::string(type == T::Bool ? "bool" : "trigger") + " condition takes no value", at(w, "value"));
        } else {
            if (!v) fail("missing", at(w, "value"));
            // Both kinds share one float threshold, but an int parameter's value goes through the
            // integer reader first.
            c.threshold = type == T::Int ? static_cast<float>(integer(*v, at(w, "value"))) : number(j, "value", w, 0);
        }
        return c;
    }

    AnimatorController& c_;

 public:
    // Name to position in the controller's parameters. Public because parse copies it into the
    // controller at the end.
    std::unordered_map<std::string, int> index_;
};

}  // namespace

// Builds a controller or throws, in which case the unique_ptr discards the partial one. "type" is
// permitted but not read here.
std::unique_ptr<AnimatorController> AnimatorController::parse(const Json& data, const std::string& name) {
    expect_object(data, "", {"type", "name", "parameters", "layers"});
    auto c = std::make_unique<AnimatorController>();
    const std::string* none = nullptr;
    // A name in the data wins over the argument. `none` makes text treat it as required, so an
    // empty name is an error and does not fall back to the argument.
    c->name = find(data, "name") ? text(data, "name", "", none) : name;
    Parser p(*c);
    p.parameters(data);
    p.layers(data);
    for (auto& [n, i] : p.index_) c->parameter_index_.emplace(n, i);
    return c;
}

std::unique_ptr<Asset> AnimatorController::load(const Json& data, const std::string& /*path*/) {
    return parse(data, {});  // the store names it after its path
}

}  // namespace qn
