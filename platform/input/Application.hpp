#pragma once
// What the game asks of the application it runs in: the device platform and system language (both
// settings in a headless build), the frame-rate target, the package id, and opening links. Links are
// never opened headless: they are logged and recorded for tests.
#include <string>
#include <string_view>
#include <vector>

namespace qn {

enum class RuntimePlatform {
    OSXEditor,
    OSXPlayer,
    WindowsPlayer,
    WindowsEditor,
    IPhonePlayer,
    Android,
    LinuxPlayer,
    LinuxEditor,
    WebGLPlayer,
};

enum class SystemLanguage {
    Unknown,
    English,
    Russian,
    German,
    French,
    Spanish,
    Italian,
    Portuguese,
    Polish,
    Turkish,
    Ukrainian,
    Chinese,
    Japanese,
    Korean,
};

// Names as the settings write them ("Android", "Russian"); from_name gives false for an unknown name.
std::string_view platform_name(RuntimePlatform p);
bool platform_from_name(std::string_view name, RuntimePlatform& out);
std::string_view language_name(SystemLanguage l);
SystemLanguage language_from_name(std::string_view name);

class Application {
 public:
    // From the "device_platform" setting; an unknown name logs an error and reads LinuxPlayer.
    static RuntimePlatform platform();
    static bool is_editor();
    static bool is_mobile_platform();
    // From the "system_language" setting; a name outside the enum reads Unknown.
    static SystemLanguage system_language();
    static std::string system_language_name();

    static int target_frame_rate();
    static void set_target_frame_rate(int fps);

    // The "package_id" setting.
    static std::string identifier();

    // Logs "Open URL: <url>" and appends it to the record.
    static void open_url(std::string_view url);
    static const std::vector<std::string>& opened_urls();
};

}  // namespace qn
