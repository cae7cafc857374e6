#include "platform/engine/Settings.hpp"

#include "platform/log/Log.hpp"

#include <cstdlib>
#include <fstream>

#ifndef QUENNEL_DEFAULT_DATA_DIR
#define QUENNEL_DEFAULT_DATA_DIR "data"
#endif

namespace qn {

namespace {
nlohmann::json defaults() {
    return {
        {"screen_width", 1920},
        {"screen_height", 1080},
        {"device_platform", "LinuxPlayer"},
        {"system_language", "English"},
    };
}
nlohmann::json& values() {
    static nlohmann::json v = defaults();
    return v;
}
}  // namespace

bool Settings::load_file(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        log_error("Settings: cannot read '{}'; using the built-in defaults", path);
        return false;
    }
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        log_error("Settings: '{}' is not a JSON object; using the built-in defaults", path);
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) values()[it.key()] = it.value();
    ++serial_;
    return true;
}

void Settings::set(std::string_view key, nlohmann::json value) {
    values()[std::string(key)] = std::move(value);
    ++serial_;
}

const Settings::Screen& Settings::screen() {
    static Screen cached;
    if (cached.serial != serial_) cached = {get_int("screen_width", 1920), get_int("screen_height", 1080), serial_};
    return cached;
}

void Settings::set_from_text(std::string_view key, std::string_view text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || j.is_object() || j.is_array() || j.is_null()) j = std::string(text);
    set(key, std::move(j));
}

const nlohmann::json* Settings::find(std::string_view key) {
    auto& v = values();
    auto it = v.find(std::string(key));
    return it == v.end() ? nullptr : &*it;
}

std::string Settings::get_string(std::string_view key, std::string_view fallback) {
    const nlohmann::json* j = find(key);
    if (j && j->is_string()) return j->get<std::string>();
    if (j && j->is_number()) return j->dump();
    return std::string(fallback);
}

int Settings::get_int(std::string_view key, int fallback) {
    const nlohmann::json* j = find(key);
    if (j && j->is_number_integer()) return j->get<int>();
    if (j && j->is_number()) return static_cast<int>(j->get<double>());
    if (j && j->is_string()) {
        char* end = nullptr;
        const std::string s = j->get<std::string>();
        long v = std::strtol(s.c_str(), &end, 10);
        if (end && *end == 0 && !s.empty()) return static_cast<int>(v);
    }
    return fallback;
}

float Settings::get_float(std::string_view key, float fallback) {
    const nlohmann::json* j = find(key);
    if (j && j->is_number()) return j->get<float>();
    return fallback;
}

bool Settings::get_bool(std::string_view key, bool fallback) {
    const nlohmann::json* j = find(key);
    if (j && j->is_boolean()) return j->get<bool>();
    if (j && j->is_number_integer()) return j->get<int>() != 0;
    return fallback;
}

void Settings::reset() {
    values() = defaults();
    ++serial_;
}

std::string Settings::data_dir() {
    std::string d = get_string("data_dir");
    if (!d.empty()) return d;
    if (const char* e = std::getenv("QUENNEL_DATA_DIR"); e && *e) return e;
    return QUENNEL_DEFAULT_DATA_DIR;
}

}  // namespace qn
