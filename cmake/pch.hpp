// The heavy standard and library headers, compiled once per build and shared by every target that
// links the engine (CMakeLists.txt). Only headers that change with the toolchain belong here: a
// project header would rebuild everything whenever it changes.
#pragma once

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>
