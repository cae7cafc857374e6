#pragma once
// Expectations compare what a binding reads (JSON, as scene files write values) with a script's value.
#include "app/runner/ScriptParser.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace qn {

struct CompareOutcome {
    bool passed = false;
    std::string actual;   // the value found, as a script would write it
    std::string problem;  // set when the two cannot be compared (a number against a text, say)
};

// Numbers compare as 32-bit floats, equal within 1e-4 (so 0.8 read back from a float is 0.8), or
// exactly when both are whole; <= and >= take that equality too. Flags, texts and `none` compare with
// == and != only. A reference compares by its object's path or its asset's name; an expected @object
// must be resolved to its path ("/A/B") by the caller.
CompareOutcome compare_values(const nlohmann::json& actual, CompareOp op, const ScriptValue& expected);

// The value below `steps` (".x" of a vector, ".price" of a record, "[2]" of a list); none and *error
// when a step does not fit.
const nlohmann::json* walk_member(const nlohmann::json& value, const std::vector<MemberStep>& steps,
                                  std::string& error);

// As a script would write it: 2.5, 7, true, "text", none, /A/B.
std::string describe_value(const nlohmann::json& v);

}  // namespace qn
