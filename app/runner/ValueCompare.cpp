/*
 * Checks a JSON field value against the value a script expects. A member walk first narrows a
 * field to the part named by its steps; the comparison then turns a reference into its path, picks
 * a rule by the expected kind and reduces the result to an equal and a less flag, from which one
 * helper answers all six operators. Values that can't be compared give a problem text instead of a
 * verdict. Nothing is kept between calls.
 */
#include "app/runner/ValueCompare.hpp"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>

namespace qn {

namespace {

using Json = nlohmann::json;

// Absolute, not relative: from 1024 up, neighbouring floats lie further apart than this, so only
// identical ones count as equal.
constexpr float kTolerance = 1e-4f;

// A string "ref" wins over "asset"; a record with neither as a string is a plain record. The
// result points into v and lives only as long as v does.
const Json* reference_target(const Json& v) {
    if (!v.is_object()) return nullptr;
    if (auto it = v.find("ref"); it != v.end() && it->is_string()) return &*it;
    if (auto it = v.find("asset"); it != v.end() && it->is_string()) return &*it;
    return nullptr;
}

const char* kind_of(const Json& v) {
    if (v.is_null()) return "none";
    if (v.is_boolean()) return "a flag";
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a text";
    if (reference_target(v)) return "a reference";
    if (v.is_array()) return "a list";
    return "a record";
}

const char* kind_of(const ScriptValue& v) {
    switch (v.kind) {
        case ScriptValue::Kind::None: return "none";
        case ScriptValue::Kind::Bool: return "a flag";
        case ScriptValue::Kind::Int:
        case ScriptValue::Kind::Float: return "a number";
        case ScriptValue::Kind::String: return "a text";
        case ScriptValue::Kind::Object: return "an object";
    }
    return "?";
}

bool ordered(CompareOp op) { return op != CompareOp::Eq && op != CompareOp::Ne; }

// With a tolerance both flags can be true, and equal then wins: 0.99995 against 1 passes <= and >=
// but fails <.
bool decide(CompareOp op, bool equal, bool less) {
    switch (op) {
        case CompareOp::Eq: return equal;
        case CompareOp::Ne: return !equal;
        case CompareOp::Lt: return !equal && less;
        case CompareOp::Le: return equal || less;
        case CompareOp::Gt: return !equal && !less;
        case CompareOp::Ge: return equal || !less;
    }
    return false;
}

// A vector or colour as the bindings write them: 2 to 4 numbers.
bool is_vector(const Json& v) {
    // A plain list of 2 to 4 numbers passes too, so .x on [10, 20] reads 10.
    if (!v.is_array() || v.size() < 2 || v.size() > 4) return false;
    for (const Json& x : v)
        if (!x.is_number()) return false;
    return true;
}

int axis_index(const std::string& n) {
    if (n == "x" || n == "r") return 0;
    if (n == "y" || n == "g") return 1;
    if (n == "z" || n == "b") return 2;
    if (n == "w" || n == "a") return 3;
    return -1;
}

}  // namespace

// Floats are narrowed before printing, so a stored 0.800000011920929 shows as 0.8. Strings get
// quotes but reference paths do not, which keeps the two apart in messages.
std::string describe_value(const Json& v) {
    if (v.is_null()) return "none";
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    if (v.is_number_integer()) return v.dump();
    if (v.is_number_float()) return fmt::format("{}", static_cast<float>(v.get<double>()));
    if (v.is_string()) return "\"" + v.get<std::string>() + "\"";
    if (const Json* t = reference_target(v)) return t->get<std::string>();
    if (v.is_array()) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + describe_value(v[i]);
        return s + "]";
    }
    return v.dump();
}

CompareOutcome compare_values(const Json& actual_in, CompareOp op, const ScriptValue& expected) {
    CompareOutcome out;
    out.actual = describe_value(actual_in);
    const Json* ref = reference_target(actual_in);
    // From here a reference compares as its path string; actual_in is kept for the null checks.
    const Json& actual = ref ? *ref : actual_in;
    auto mismatch = [&] {
        // Differing kinds are a problem even under !=, so 5 != "five" does not pass.
        out.problem = fmt::format("{} is {}, not {}", out.actual, ref ? "a reference" : kind_of(actual),
                                  kind_of(expected));
        return out;
    };
    // Past this check the non-number cases see only == and !=, so they can pass false for less.
    if (ordered(op) && (!expected.is_number() || !actual.is_number())) {
        out.problem = fmt::format("{} orders numbers; {} is {}", compare_op_text(op), out.actual, kind_of(actual));
        return out;
    }
    switch (expected.kind) {
        case ScriptValue::Kind::None:
            // Accepts a value of any kind, so != none passes for everything but null.
            out.passed = decide(op, actual_in.is_null(), false);
            return out;
        case ScriptValue::Kind::Bool:
            if (!actual.is_boolean()) return mismatch();
            out.passed = decide(op, actual.get<bool>() == expected.b, false);
            return out;
        case ScriptValue::Kind::String:
        case ScriptValue::Kind::Object:
            // An empty reference is simply unequal to an object, so != @/A passes; against text,
            // null is a mismatch.
            if (actual_in.is_null() && expected.kind == ScriptValue::Kind::Object) {
                out.passed = decide(op, false, false);
                return out;
            }
            if (!actual.is_string()) return mismatch();
            out.passed = decide(op, actual.get<std::string>() == expected.text, false);
            return out;
        case ScriptValue::Kind::Int:
        case ScriptValue::Kind::Float: break;
    }
    if (!actual.is_number() || ref) return mismatch();
    // Two integers stay 64-bit, since as floats 16777217 and 16777216 would be the same.
    if (actual.is_number_integer() && expected.kind == ScriptValue::Kind::Int) {
        const int64_t a = actual.get<int64_t>();
        out.passed = decide(op, a == expected.i, a < expected.i);
        return out;
    }
    // As the game holds them: 32-bit floats, so a value written as 0.8 reads back equal to 0.8.
    const float a = static_cast<float>(actual.get<double>());
    const float e = static_cast<float>(expected.number());
    // An infinity is never equal but still orders: positive infinity passes > 5.
    if (!std::isfinite(a)) {
        out.passed = decide(op, false, a < e);
        return out;
    }
    out.passed = decide(op, std::fabs(a - e) <= kTolerance, a < e);
    return out;
}

// Returns a pointer into value, or value itself when there are no steps. On failure it returns
// null with error set; where gathers the path walked so far for those messages.
const Json* walk_member(const Json& value, const std::vector<MemberStep>& steps, std::string& error) {
    const Json* v = &value;
    std::string where;
    for (const MemberStep& s : steps) {
        if (s.index >= 0) {
            if (!v->is_array()) {
                error = fmt::format("{} is {}, it has no [{}]", where.empty() ? "the field" : where, kind_of(*v), s.index);
                return nullptr;
            }
            if (static_cast<size_t>(s.index) >= v->size()) {
                error = fmt::format("[{}] is past the end of a list of {}", s.index, v->size());
                return nullptr;
            }
            v = &(*v)[static_cast<size_t>(s.index)];
            where += fmt::format("[{}]", s.index);
            continue;
        }
        // References are not entered, so a step below one ends in the last branch's error.
        if (v->is_object() && !reference_target(*v)) {
            auto it = v->find(s.name);
            if (it == v->end()) {
                error = fmt::format("the record has no field '{}'", s.name);
                return nullptr;
            }
            v = &*it;
        } else if (is_vector(*v) && axis_index(s.name) >= 0) {
            const size_t i = static_cast<size_t>(axis_index(s.name));
            // On [10, 20], .z is index 2 of 2 parts and fails.
            if (i >= v->size()) {
                error = fmt::format("a value of {} parts has no .{}", v->size(), s.name);
                return nullptr;
            }
            v = &(*v)[i];
        } else {
            error = fmt::format("{} is {}, it has no .{}", where.empty() ? "the field" : where, kind_of(*v), s.name);
            return nullptr;
        }
        where += "." + s.name;
    }
    return v;
}

}  // namespace qn
