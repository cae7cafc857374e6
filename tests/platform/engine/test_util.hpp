#pragma once
// What the engine tests share: a quiet, seeded App and a log of what the test components saw.
#include "platform/engine/App.hpp"

#include <string>
#include <vector>

namespace {

inline qn::AppOptions quiet() { return {.seed = 1, .echo_log = false}; }

using Lines = std::vector<std::string>;
// Each test file has its own (the anonymous namespace gives every file a copy).
std::vector<std::string> g_log;
inline void note(std::string s) { g_log.push_back(std::move(s)); }

}  // namespace
