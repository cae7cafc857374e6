#pragma once
// The game's settings: data/settings.json, overridden from the command line or a script before a scene
// starts (screen size, device platform, system language, save path, service ids and hosts).
#include <nlohmann/json.hpp>

#include <cstdint>

#include <string>
#include <string_view>

namespace qn {

struct Settings {
    // Merges the file's top-level keys over the defaults; a missing or broken file logs an error and
    // keeps what was there. Each value is checked as set_checked does. Returns whether the file was read.
    static bool load_file(const std::string& path);
    // From code: taken as given.
    static void set(std::string_view key, nlohmann::json value);
    // From outside (a file, the command line, a script, named by `from`): a setting the game knows must
    // have its type and lie in its range, or it logs one warning naming the setting and keeps the value
    // it had (its default). Settings the game does not know are taken as given.
    static bool set_checked(std::string_view key, nlohmann::json value, std::string_view from);
    // A command-line or script value: parsed as JSON when it is a number, bool or quoted text, else text
    // (always text for a setting that is a text); then checked as set_checked does.
    static bool set_from_text(std::string_view key, std::string_view text, std::string_view from = "--set");
    static const nlohmann::json* find(std::string_view key);
    static std::string get_string(std::string_view key, std::string_view fallback = "");
    static int get_int(std::string_view key, int fallback = 0);
    static float get_float(std::string_view key, float fallback = 0);
    static bool get_bool(std::string_view key, bool fallback = false);
    // Back to the built-in defaults (tests that change settings call it when done).
    static void reset();

    // Where data/ is: the "data_dir" setting, else $QUENNEL_DATA_DIR, else the source tree's data/.
    static std::string data_dir();
    static void set_data_dir(std::string dir) { set("data_dir", std::move(dir)); }
    // Read by cameras and the UI many times a frame: kept until a setting changes.
    static int screen_width() { return screen().width; }
    static int screen_height() { return screen().height; }
    // "Android", "IPhonePlayer", "LinuxPlayer", "WindowsEditor", ...
    static std::string device_platform() { return get_string("device_platform", "LinuxPlayer"); }
    // "English", "Russian", ...
    static std::string system_language() { return get_string("system_language", "English"); }

 private:
    struct Screen {
        int width = 0, height = 0;
        uint64_t serial = 0;
    };
    static const Screen& screen();
    static inline uint64_t serial_ = 1;  // bumped by every change
};

}  // namespace qn
