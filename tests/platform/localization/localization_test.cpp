/*
 * Writes small language tables to a temporary folder and checks how LocalizationService loads,
 * switches and looks them up. Each test makes an App and then points the service at the folder,
 * since a new App starts with English and the default folder. A language that can't be found is
 * refused and the current one kept, while a table that can't be read still becomes current, with
 * no texts.
 */
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace qn;
namespace fs = std::filesystem;

namespace {

class LocalizationTest : public ::testing::Test {
 protected:
    fs::path dir;
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder.
        dir = fs::temp_directory_path() / ("qn_texts_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        write("en.json", R"({"Hold": "Hold", "Skip": "Skip", "name_text_count": "Count: "})");
        // The number under count is there to be left out: one bad entry must not cost the table
        // its good ones.
        write("ru.json", R"({"Hold": "Держать", "Skip": "Пропустить", "count": 3})");
        // Breaks off in the middle, so it is not valid JSON. The next table is valid but an array,
        // which has no keys to look up.
        write("de.json", R"({"Hold": "Halten", )");
        write("es.json", R"(["Hold"])");
        log_capture::clear();
    }
    void TearDown() override { fs::remove_all(dir); }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // a test loads it.
    void write(const char* name, const char* text) { std::ofstream(dir / name) << text; }
};

}  // namespace

TEST_F(LocalizationTest, SwitchingLanguagesAndLookingUp) {
    App app({.seed = 1, .echo_log = false});
    LocalizationService::set_texts_dir(dir.string());
    EXPECT_EQ(LocalizationService::language(), "en");
    EXPECT_EQ(LocalizationService::get("Skip"), "Skip");
    EXPECT_EQ(LocalizationService::get("name_text_count"), "Count: ");

    EXPECT_TRUE(LocalizationService::set_language("ru"));
    EXPECT_EQ(LocalizationService::get("Hold"), "Держать");
    // An entry that is not a text is left out, and said so.
    EXPECT_EQ(LocalizationService::get("count"), "");
    EXPECT_TRUE(log_capture::contains("has 1 entries that are not texts (first: 'count')"));

    // A language with no table, two codes written as paths, and an empty code. All are refused,
    // leaving 'ru' in use.
    for (const char* code : {"fr", "../ru", "", "en/../ru"}) {
        // Cleared for each code, so the "keeping" line found below belongs to this one.
        log_capture::clear();
        EXPECT_FALSE(LocalizationService::set_language(code)) << code;
        EXPECT_EQ(LocalizationService::language(), "ru");
        EXPECT_TRUE(log_capture::contains("keeping 'ru'")) << code;
    }

    EXPECT_TRUE(LocalizationService::set_language("en"));
    EXPECT_EQ(LocalizationService::get("Hold"), "Hold");
}

TEST_F(LocalizationTest, UnknownKeysWarnOncePerKeyAndLanguage) {
    App app({.seed = 1, .echo_log = false});
    LocalizationService::set_texts_dir(dir.string());
    EXPECT_EQ(LocalizationService::get("Completed"), "");
    // The repeated lookup still returns an empty text but adds no second warning.
    EXPECT_EQ(LocalizationService::get("Completed"), "");
    EXPECT_FALSE(LocalizationService::has_key("Completed"));
    EXPECT_EQ(LocalizationService::get("Tired"), "");
    LocalizationService::set_language("ru");
    // The same key in another language is warned about anew, because that table lacks it
    // separately.
    EXPECT_EQ(LocalizationService::get("Completed"), "");
    EXPECT_EQ(log_capture::count("Localization: no text for key 'Completed' in 'en'"), 1);
    EXPECT_EQ(log_capture::count("Localization: no text for key 'Tired' in 'en'"), 1);
    EXPECT_EQ(log_capture::count("Localization: no text for key 'Completed' in 'ru'"), 1);
}

TEST_F(LocalizationTest, BrokenTablesLeaveTheirLanguageEmpty) {
    App app({.seed = 1, .echo_log = false});
    LocalizationService::set_texts_dir(dir.string());
    for (const char* code : {"de", "es"}) {
        SCOPED_TRACE(code);
        log_capture::clear();
        // True although the table is unusable: the switch itself succeeds, and lookups then find
        // nothing.
        EXPECT_TRUE(LocalizationService::set_language(code));
        EXPECT_EQ(LocalizationService::get("Hold"), "");
        EXPECT_TRUE(log_capture::contains("is not a JSON object of texts"));
    }
    // The others are unharmed.
    LocalizationService::set_language("en");
    EXPECT_EQ(LocalizationService::get("Hold"), "Hold");
}

TEST_F(LocalizationTest, EachAppStartsInEnglish) {
    {
        App app({.seed = 1, .echo_log = false});
        LocalizationService::set_texts_dir(dir.string());
        LocalizationService::set_language("ru");
    }
    App app({.seed = 1, .echo_log = false});
    EXPECT_EQ(LocalizationService::language(), "en");
    // The folder set on the first App is gone as well, not just its language.
    EXPECT_EQ(LocalizationService::texts_dir(), Settings::data_dir() + "/texts");
}
