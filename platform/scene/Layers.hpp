#pragma once
// Layer names: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI", plus the
// settings' "layers" ({"9": "Radar"}), which may also rename the built-in ones.
#include <string>
#include <string_view>

namespace qn {

// -1 and an error line for an unknown name.
int layer_from_name(std::string_view name);
// "" for a layer without a name.
std::string layer_name(int layer);

namespace detail {
// As layer_from_name, without the log line (the scene loader reports it its own way).
int find_layer(std::string_view name);
}  // namespace detail

}  // namespace qn
