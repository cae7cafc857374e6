/*
 * Maps layer numbers 0 to 31 to names and back, through a table of built-in names overlaid with
 * the "layers" setting. Lookups in both directions go through layer_table(), which rebuilds its
 * static table when the setting differs from the value it last saw. The reference it returns
 * therefore shows new names after a later call has rebuilt the table.
 */
#include "platform/scene/Layers.hpp"

#include "platform/engine/JsonFile.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"

#include <array>
#include <charconv>

namespace qn {

namespace {
constexpr int kLayers = 32;

std::array<std::string, kLayers> build_table(const nlohmann::json* extra) {
    std::array<std::string, kLayers> t;
    t[0] = "Default";
    t[1] = "TransparentFX";
    t[2] = "Ignore Raycast";
    t[4] = "Water";
    t[5] = "UI";
    if (!extra) return t;
    if (!extra->is_object()) {
        log_error("Settings: \"layers\" must map layer numbers to names, like {{\"9\": \"Radar\"}}");
        return t;
    }
    for (auto it = extra->begin(); it != extra->end(); ++it) {
        const std::string& key = it.key();
        int n = -1;
        auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), n);
        // The whole key has to be a number in range: "9" passes, "9a" stops before its end and
        // "32" is too large. A bad entry is logged and skipped, and the others still apply.
        if (ec != std::errc() || end != key.data() + key.size() || n < 0 || n >= kLayers || !it.value().is_string()) {
            log_error("Settings: bad layer entry \"{}\": {}", key, json_excerpt(it.value()));
            continue;
        }
        t[n] = it.value().get<std::string>();
    }
    return t;
}

// Settings can change between scenes and tests reset them, so the table follows the "layers" value.
const std::array<std::string, kLayers>& layer_table() {
    static std::array<std::string, kLayers> table = build_table(nullptr);
    static nlohmann::json seen;  // null: no "layers" setting
    const nlohmann::json* extra = Settings::find("layers");
    if (extra ? *extra != seen : !seen.is_null()) {
        seen = extra ? *extra : nlohmann::json();
        table = build_table(extra);
    }
    return table;
}
}  // namespace

int detail::find_layer(std::string_view name) {
    const auto& t = layer_table();
    // The lowest number wins when two layers share a name. The empty test keeps "" from matching a
    // layer without a name.
    for (int i = 0; i < kLayers; ++i)
        if (!t[i].empty() && t[i] == name) return i;
    return -1;
}

int layer_from_name(std::string_view name) {
    const int l = detail::find_layer(name);
    if (l < 0) log_error("Unknown layer name '{}'", name);
    return l;
}

std::string layer_name(int layer) {
    if (layer < 0 || layer >= kLayers) return {};
    return layer_table()[layer];
}

}  // namespace qn
