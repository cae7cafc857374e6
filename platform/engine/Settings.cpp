/*
 * Keeps the settings in one JSON object that starts from built-in defaults. Input from a file or
 * from text goes through set_checked(), which holds it against a table of rules before set()
 * stores it; code may call set() directly and skip the rules. The getters look the key up on each
 * call and fall back when the stored value does not convert. Every change bumps a serial number,
 * which tells the cached screen size when to read again.
 */
#include "platform/engine/Settings.hpp"

#include "platform/engine/JsonFile.hpp"
#include "platform/log/Log.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <unordered_map>

#ifndef QUENNEL_DEFAULT_DATA_DIR
// Used only when the build does not define its own path; data_dir() returns it last.
#define QUENNEL_DEFAULT_DATA_DIR "data"
#endif

namespace qn {

namespace {

// What the game's own settings hold. A whole number or a number lies in [lo, hi].
struct Rule {
    // The kind decides which test misfit() makes; lo and hi are read for Whole and Number alone.
    enum Kind { Whole, Number, Text, Table } kind;
    double lo = 0, hi = 0;
};

// Returns nullptr for a key without a rule, which set_checked() then stores unchecked. The map may
// key on views because they point at string literals, which live as long as the program.
const Rule* rule_for(std::string_view key) {
    static const std::unordered_map<std::string_view, Rule> rules = {
        {"screen_width", {Rule::Whole, 1, 16384}},
        {"screen_height", {Rule::Whole, 1, 16384}},
        {"screen_dpi", {Rule::Number, 0, 10000}},
        {"device_platform", {Rule::Text}},
        {"system_language", {Rule::Text}},
        {"save_path", {Rule::Text}},
        {"data_dir", {Rule::Text}},
        {"package_id", {Rule::Text}},
        {"ads_app_id", {Rule::Text}},
        {"ads_rewarded_video_id", {Rule::Text}},
        {"ads_banner_id", {Rule::Text}},
        {"ads_interstitial_id", {Rule::Text}},
        {"ads_test_device_id", {Rule::Text}},
        {"promotion_host", {Rule::Text}},
        {"promotion_timeout_seconds", {Rule::Number, 0.1, 120}},
        {"ads_sample_rewarded_video_id", {Rule::Text}},
        {"ads_sample_banner_id", {Rule::Text}},
        {"ads_sample_interstitial_id", {Rule::Text}},
        {"ads_interstitial_fill", {Rule::Text}},
        {"ads_rewarded_video_fill", {Rule::Text}},
        {"ads_banner_fill", {Rule::Text}},
        {"ads_load_seconds", {Rule::Number, 0, 60}},
        {"ads_interstitial_close_seconds", {Rule::Number, 0, 60}},
        {"ads_rewarded_video_seconds", {Rule::Number, 0, 600}},
        {"ads_reward_type", {Rule::Text}},
        {"ads_reward_amount", {Rule::Number, 0, 1e9}},
        {"ads_house_url", {Rule::Text}},
        {"store_package_id", {Rule::Text}},
        {"store_publisher_id", {Rule::Text}},
        {"store_second_game_package_id", {Rule::Text}},
        {"layers", {Rule::Table}},
        {"max_objects_per_load", {Rule::Whole, 1, 100000000}},
        {"max_components_per_object", {Rule::Whole, 1, 100000000}},
        {"shadow_quality", {Rule::Whole, 0, 3}},
        {"sound_device", {Rule::Whole, 0, 1}},
        {"system_sounds_dir", {Rule::Text}},
    };
    auto it = rules.find(key);
    return it == rules.end() ? nullptr : &it->second;
}

// Empty when the value fits the rule, else what the setting must be.
std::string misfit(const Rule& r, const nlohmann::json& v) {
    switch (r.kind) {
        case Rule::Whole: {
            const std::string want = fmt::format("a whole number from {} to {}", r.lo, r.hi);
            if (!v.is_number()) return want;
            const double d = v.get<double>();
            // A number written with a fraction part still counts as whole when that part is zero:
            // 1920.0 passes, 1920.5 does not.
            if (v.is_number_float() && d != std::trunc(d)) return want;
            // Compared as doubles: every integer that could lie in range converts exactly.
            if (d < r.lo || d > r.hi) return want;
            return {};
        }
        case Rule::Number: {
            const std::string want = fmt::format("a number from {} to {}", r.lo, r.hi);
            if (!v.is_number()) return want;
            const double d = v.get<double>();
            // Written as "inside the range" rather than "not outside" so that a NaN, which fails
            // both comparisons, is refused.
            return d >= r.lo && d <= r.hi ? std::string() : want;
        }
        case Rule::Text: return v.is_string() ? std::string() : "a text";
        case Rule::Table: return v.is_object() ? std::string() : "a table of names";
    }
    return {};
}

// A value as a log line shows it: bounded, whatever its size.
std::string excerpt(const nlohmann::json& v) {
    return json_excerpt(v, 60);
}

nlohmann::json defaults() {
    return {
        {"screen_width", 1920},
        {"screen_height", 1080},
        {"device_platform", "LinuxPlayer"},
        {"system_language", "English"},
    };
}
// Built on first use, so it is ready even when a static initializer elsewhere asks for a setting.
nlohmann::json& values() {
    static nlohmann::json v = defaults();
    return v;
}
}  // namespace

bool Settings::load_file(const std::string& path) {
    nlohmann::json j;
    std::string why;
    if (!read_json_file(path, j, &why)) {
        log_error("Settings: {}; using the built-in defaults", why);
        return false;
    }
    if (!j.is_object()) {
        log_error("Settings: '{}' is not a JSON object; using the built-in defaults", path);
        return false;
    }
    // Each key stands alone: a refused value keeps its old one while the others are taken, and the
    // result is still true.
    for (auto it = j.begin(); it != j.end(); ++it) set_checked(it.key(), it.value(), path);
    return true;
}

// The serial must move with every store, or screen() would go on returning the old size.
void Settings::set(std::string_view key, nlohmann::json value) {
    values()[std::string(key)] = std::move(value);
    ++serial_;
}

// The cached serial starts at 0 and serial_ at 1, so the first call always reads. The fallbacks
// matter because set() can store a value that is no int.
const Settings::Screen& Settings::screen() {
    static Screen cached;
    if (cached.serial != serial_) cached = {get_int("screen_width", 1920), get_int("screen_height", 1080), serial_};
    return cached;
}

bool Settings::set_checked(std::string_view key, nlohmann::json value, std::string_view from) {
    if (const Rule* r = rule_for(key)) {
        if (const std::string want = misfit(*r, value); !want.empty()) {
            const nlohmann::json* kept = find(key);
            log_warning("Settings: {} (from {}) must be {}, not {}; keeping {}", key, from, want, excerpt(value),
                        kept ? excerpt(*kept) : "no value");
            return false;
        }
    }
    set(key, std::move(value));
    return true;
}

bool Settings::set_from_text(std::string_view key, std::string_view text, std::string_view from) {
    nlohmann::json j;
    const Rule* r = rule_for(key);
    // For screen_width, "1280" parses to a number and stays one. For save_path, "123" also parses
    // to a number but is put back to text, as its rule is Text. Objects, arrays and null stay raw
    // text, so a Table setting such as layers is refused on this path.
    if (!parse_json_text(text, "--set", j, nullptr) || j.is_object() || j.is_array() || j.is_null() ||
        (r && r->kind == Rule::Text && !j.is_string()))
        j = std::string(text);
    return set_checked(key, std::move(j), from);
}

// The pointer leads into the live object: a later set() of the key changes what it shows, and
// reset() invalidates it. A stored JSON null is found too, so a non-null result does not promise a
// usable value.
const nlohmann::json* Settings::find(std::string_view key) {
    auto& v = values();
    // Looked up by the view itself: a key past the short-string size would allocate every call.
    auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
}

std::string Settings::get_string(std::string_view key, std::string_view fallback) {
    const nlohmann::json* j = find(key);
    if (j && j->is_string()) return j->get<std::string>();
    // A number reads as its JSON text, 42 as "42"; a bool, table, array or null gives the
    // fallback.
    if (j && j->is_number()) return j->dump();
    return std::string(fallback);
}

int Settings::get_int(std::string_view key, int fallback) {
    const nlohmann::json* j = find(key);
    // Out of the int range (or not whole) reads as the fallback: never a cut or undefined conversion.
    const auto fits = [](double d) {
        return d == std::trunc(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max();
    };
    // Must come before the signed case, because is_number_integer() is also true for unsigned
    // values, and one above the int64 range would wrap there: 18446744073709551615 would read as
    // -1.
    if (j && j->is_number_unsigned()) {
        const uint64_t u = j->get<uint64_t>();
        return u <= static_cast<uint64_t>(std::numeric_limits<int>::max()) ? static_cast<int>(u) : fallback;
    }
    if (j && j->is_number_integer()) {
        const int64_t i = j->get<int64_t>();
        return fits(static_cast<double>(i)) ? static_cast<int>(i) : fallback;
    }
    if (j && j->is_number()) {
        const double d = j->get<double>();
        return fits(d) ? static_cast<int>(d) : fallback;
    }
    if (j && j->is_string()) {
        const std::string s = j->get<std::string>();
        int v = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        // The whole text must be one number in range: "12" gives 12, while "12px", " 12" and
        // "3000000000" give the fallback.
        if (!s.empty() && ec == std::errc() && end == s.data() + s.size()) return v;
    }
    return fallback;
}

float Settings::get_float(std::string_view key, float fallback) {
    const nlohmann::json* j = find(key);
    if (j && j->is_number()) {
        const double d = j->get<double>();
        // A double such as 1e39 is beyond the largest float (about 3.4e38) and gives the fallback,
        // as does a NaN, which fails the comparison.
        if (std::abs(d) <= std::numeric_limits<float>::max()) return static_cast<float>(d);
    }
    return fallback;
}

bool Settings::get_bool(std::string_view key, bool fallback) {
    const nlohmann::json* j = find(key);
    if (j && j->is_boolean()) return j->get<bool>();
    // Any whole number but 0 is true. A fractional number or a text such as "true" gives the
    // fallback.
    if (j && j->is_number_integer()) return j->get<int64_t>() != 0;
    return fallback;
}

// Replaces the whole object, so keys outside the defaults, data_dir among them, are gone
// afterwards.
void Settings::reset() {
    values() = defaults();
    ++serial_;
}

std::string Settings::data_dir() {
    std::string d = get_string("data_dir");
    if (!d.empty()) return d;
    // A variable that is set but empty counts as not set.
    if (const char* e = std::getenv("QUENNEL_DATA_DIR"); e && *e) return e;
    return QUENNEL_DEFAULT_DATA_DIR;
}

}  // namespace qn
