/*
 * Checks how settings are taken from a text, from a JSON file or from code, and how they are read
 * back. A value that does not fit a known setting is refused with one warning and the old value
 * stays, while unknown settings are stored as given. Typed reads return the caller's fallback when
 * the stored number does not fit the type. Settings and the captured log are shared by the whole
 * process, so the fixture resets the settings around each test and clears the log before it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"

namespace qn {
namespace {

class SettingsChecks : public ::testing::Test {
protected:
    void SetUp() override {
        log_capture::set_echo(false);
        log_capture::clear();
        Settings::reset();
    }
    void TearDown() override { Settings::reset(); }
    // The process id keeps test processes running side by side from overwriting each other's file.
    // Within one process the path is the same each time, so a file must be loaded before the next
    // is written. The temporary stream closes at the end of its statement, so the text is on disk
    // before the path is returned.
    static std::string file_with(const std::string& body) {
        const std::string path = ::testing::TempDir() + "qn_settings_test_" + std::to_string(::getpid()) + ".json";
        std::ofstream(path) << body;
        return path;
    }
};

TEST_F(SettingsChecks, ABadValueWarnsOnceNamingTheSettingAndKeepsTheDefault) {
    struct Case {
        const char* key;
        const char* text;  // as --set or a script gives it
        const char* json;  // as data/settings.json gives it
    };
    const Case cases[] = {
        {"screen_width", "abc", "\"abc\""},   {"screen_width", "0", "0"},
        {"screen_width", "-5", "-5"},         {"screen_width", "99999999999", "99999999999"},
        {"screen_width", "1e39", "1e39"},     {"screen_width", "12.5", "12.5"},
        {"screen_height", "true", "true"},    {"screen_dpi", "-1", "-1"},
        {"device_platform", nullptr, "5"},    {"layers", "Radar", "[1, 2]"},
    };
    for (const Case& c : cases) {
        for (const bool from_file : {false, true}) {
            // A row without a text has only the file form. Skipping it here also keeps the null
            // pointer out of std::string(c.text) below.
            if (!c.text && !from_file) continue;
            SCOPED_TRACE(std::string(c.key) + (from_file ? " from the file: " + std::string(c.json) : " = " + std::string(c.text)));
            Settings::reset();
            log_capture::clear();
            // A setting without a value reads as JSON null, before and after, so both kinds of row
            // compare alike.
            const nlohmann::json before = Settings::find(c.key) ? *Settings::find(c.key) : nlohmann::json();
            if (from_file) {
                const std::string path = file_with(std::string("{\"") + c.key + "\": " + c.json + "}");
                // Loading succeeds even though the value in the file is refused; set_from_text
                // returns false for the same mistake.
                EXPECT_TRUE(Settings::load_file(path));
                EXPECT_TRUE(log_capture::contains("(from " + path + ")"));
            } else {
                EXPECT_FALSE(Settings::set_from_text(c.key, c.text, "--set"));
            }
            EXPECT_EQ(log_capture::count(std::string("Settings: ") + c.key + " (from "), 1);
            EXPECT_EQ(Settings::find(c.key) ? *Settings::find(c.key) : nlohmann::json(), before);
        }
    }
    EXPECT_EQ(Settings::screen_width(), 1920);
    log_capture::clear();
    // No source is given here, and the warning names --set as the default one.
    Settings::set_from_text("screen_width", "abc");
    EXPECT_TRUE(log_capture::contains(
        "Settings: screen_width (from --set) must be a whole number from 1 to 16384, not \"abc\"; keeping 1920"));
}

TEST_F(SettingsChecks, GoodValuesAndUnknownSettingsAreTaken) {
    EXPECT_TRUE(Settings::set_from_text("screen_width", "1280"));
    EXPECT_TRUE(Settings::set_from_text("screen_dpi", "2.5"));
    EXPECT_TRUE(Settings::set_from_text("promotion_host", "7"));  // a text stays a text
    // 720.0 counts as a whole number, unlike the 12.5 refused above.
    EXPECT_TRUE(Settings::load_file(file_with(R"({"screen_height": 720.0, "my_tool_flag": [1, 2]})")));
    EXPECT_EQ(Settings::screen_width(), 1280);
    EXPECT_EQ(Settings::screen_height(), 720);
    EXPECT_EQ(Settings::get_float("screen_dpi"), 2.5f);
    EXPECT_EQ(Settings::get_string("promotion_host"), "7");
    EXPECT_TRUE(Settings::find("promotion_host")->is_string());
    EXPECT_TRUE(Settings::find("my_tool_flag")->is_array());
    EXPECT_EQ(log_capture::count("Settings:"), 0);
}

TEST_F(SettingsChecks, ReadsNeverCutAnOutOfRangeNumber) {
    Settings::set("big", 99999999999LL);
    Settings::set("huge", 1e39);
    Settings::set("text_big", "99999999999");
    Settings::set("half", 2.5);
    // 99999999999 does not fit a 32-bit int, 1e39 is beyond the largest float (about 3.4e38), and
    // 2.5 is not whole, so these reads give the fallback.
    EXPECT_EQ(Settings::get_int("big", 7), 7);
    EXPECT_EQ(Settings::get_int("huge", 7), 7);
    EXPECT_EQ(Settings::get_int("text_big", 7), 7);
    EXPECT_EQ(Settings::get_int("half", 7), 7);
    EXPECT_EQ(Settings::get_float("huge", 3), 3.0f);
    EXPECT_TRUE(Settings::get_bool("big"));
}

}  // namespace
}  // namespace qn
