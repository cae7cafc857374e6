/*
 * Answers the game's questions about its surroundings from Settings and the current App. Platform
 * and language are read from the settings on each call and translated through two name tables, so
 * a changed setting shows at once. The frame-rate target lives in the App, while opened links and
 * the last reported platform name live in a per-App service. Without an App the calls still work:
 * reads fall back to defaults and writes are dropped.
 */
#include "platform/input/Application.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"

#include <array>
#include <utility>

namespace qn {

namespace {

// Searched in both directions, by value and by exact, case-sensitive name. A new enum value needs
// a row here, or its name reads as "LinuxPlayer".
constexpr std::array<std::pair<RuntimePlatform, std::string_view>, 9> kPlatforms = {{
    {RuntimePlatform::OSXEditor, "OSXEditor"},
    {RuntimePlatform::OSXPlayer, "OSXPlayer"},
    {RuntimePlatform::WindowsPlayer, "WindowsPlayer"},
    {RuntimePlatform::WindowsEditor, "WindowsEditor"},
    {RuntimePlatform::IPhonePlayer, "IPhonePlayer"},
    {RuntimePlatform::Android, "Android"},
    {RuntimePlatform::LinuxPlayer, "LinuxPlayer"},
    {RuntimePlatform::LinuxEditor, "LinuxEditor"},
    {RuntimePlatform::WebGLPlayer, "WebGLPlayer"},
}};

constexpr std::array<std::pair<SystemLanguage, std::string_view>, 14> kLanguages = {{
    {SystemLanguage::Unknown, "Unknown"},
    {SystemLanguage::English, "English"},
    {SystemLanguage::Russian, "Russian"},
    {SystemLanguage::German, "German"},
    {SystemLanguage::French, "French"},
    {SystemLanguage::Spanish, "Spanish"},
    {SystemLanguage::Italian, "Italian"},
    {SystemLanguage::Portuguese, "Portuguese"},
    {SystemLanguage::Polish, "Polish"},
    {SystemLanguage::Turkish, "Turkish"},
    {SystemLanguage::Ukrainian, "Ukrainian"},
    {SystemLanguage::Chinese, "Chinese"},
    {SystemLanguage::Japanese, "Japanese"},
    {SystemLanguage::Korean, "Korean"},
}};

// Per App, so a fresh App starts with an empty record.
class UrlRecord : public Service {
 public:
    std::vector<std::string> urls;
    std::string reported_platform;  // the unknown platform name already logged
};

// opened_urls returns a reference, so it needs a lasting empty list for when there is no App.
const std::vector<std::string> kNoUrls;

}  // namespace

std::string_view platform_name(RuntimePlatform p) {
    for (const auto& [v, n] : kPlatforms)
        if (v == p) return n;
    return "LinuxPlayer";
}

// `out` is left untouched when the name is unknown.
bool platform_from_name(std::string_view name, RuntimePlatform& out) {
    for (const auto& [v, n] : kPlatforms) {
        if (n == name) {
            out = v;
            return true;
        }
    }
    return false;
}

std::string_view language_name(SystemLanguage l) {
    for (const auto& [v, n] : kLanguages)
        if (v == l) return n;
    return "Unknown";
}

SystemLanguage language_from_name(std::string_view name) {
    for (const auto& [v, n] : kLanguages)
        if (n == name) return v;
    return SystemLanguage::Unknown;
}

RuntimePlatform Application::platform() {
    std::string name = Settings::device_platform();
    RuntimePlatform p = RuntimePlatform::LinuxPlayer;
    if (platform_from_name(name, p)) return p;
    App* app = App::current_or_null();
    UrlRecord* rec = app ? &app->service<UrlRecord>() : nullptr;
    // An unknown name is logged when it differs from the last one reported, so calling this every
    // frame does not flood the log. Without an App there is nowhere to remember it and each call
    // logs.
    if (!rec || rec->reported_platform != name) {
        log_error("Application: unknown device_platform '{}'; using LinuxPlayer", name);
        if (rec) rec->reported_platform = name;
    }
    return RuntimePlatform::LinuxPlayer;
}

bool Application::is_editor() {
    switch (platform()) {
        case RuntimePlatform::OSXEditor:
        case RuntimePlatform::WindowsEditor:
        case RuntimePlatform::LinuxEditor:
            return true;
        default:
            return false;
    }
}

bool Application::is_mobile_platform() {
    RuntimePlatform p = platform();
    return p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer;
}

SystemLanguage Application::system_language() { return language_from_name(Settings::system_language()); }

// The setting as written, even when system_language() reads it as Unknown.
std::string Application::system_language_name() { return Settings::system_language(); }

int Application::target_frame_rate() {
    App* app = App::current_or_null();
    return app ? app->target_frame_rate : -1;
}

void Application::set_target_frame_rate(int fps) {
    // Zero and negative rates are all stored as -1, the same value target_frame_rate() gives
    // without an App; 60 stays 60.
    if (App* app = App::current_or_null()) app->target_frame_rate = fps <= 0 ? -1 : fps;
}

std::string Application::identifier() { return Settings::get_string("package_id"); }

void Application::open_url(std::string_view url) {
    log_info("Open URL: {}", url);
    if (App* app = App::current_or_null()) app->service<UrlRecord>().urls.emplace_back(url);
}

// The reference is to the live record, so links opened later appear in it; it must not be kept
// beyond the App.
const std::vector<std::string>& Application::opened_urls() {
    App* app = App::current_or_null();
    return app ? app->service<UrlRecord>().urls : kNoUrls;
}

}  // namespace qn
