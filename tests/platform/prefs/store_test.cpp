/*
 * Pins down what callers may expect of stored preferences: defaults for absent keys, strict types,
 * deletion, exact values after a reopen, and the static access point in front of a store. The
 * typing tests run twice, on a memory store and on a file store, so the two cannot drift apart
 * unnoticed. The file tests close one store before opening the next on the same path, which forces
 * the values through the disk. The default path is worked out from environment variables, which
 * its test changes and puts back.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/prefs/PrefsStore.hpp"
#include "tests/platform/prefs/test_util.hpp"

namespace qn {
namespace {

using prefs_test::TempDirTest;

// The same behaviour is expected of the memory store and of a file store.
class PrefsTypingTest : public TempDirTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        store_ = GetParam() ? PrefsStore::open_file(file("save.db")) : PrefsStore::open_memory();
        // A file store that cannot use its folder falls back to memory. Without this check the
        // file runs could then pass while testing the memory store twice.
        ASSERT_EQ(store_->is_memory(), !GetParam());
    }
    std::unique_ptr<PrefsStore> store_;
};

TEST_P(PrefsTypingTest, NeverWrittenKeysReadDefaults) {
    PrefsStore& s = *store_;
    EXPECT_EQ(s.get_int("player_money"), 0);
    EXPECT_EQ(s.get_float("time_world_h"), 0.0f);
    EXPECT_EQ(s.get_string("name"), "");
    EXPECT_EQ(s.get_string_ref("name"), "");
    EXPECT_FALSE(s.has_key("player_money"));
}

// Values are not converted between types: the text "12" does not read as the int 12, nor the int 7
// as 7.0. A key has one value with one type, so the later write of text to "i" leaves no int
// behind.
TEST_P(PrefsTypingTest, ReadingAnotherTypeGivesThatTypesDefault) {
    PrefsStore& s = *store_;
    s.set_int("i", 7);
    s.set_float("f", 2.5f);
    s.set_string("s", "12");
    EXPECT_EQ(s.get_int("i"), 7);
    EXPECT_EQ(s.get_float("i"), 0.0f);
    EXPECT_EQ(s.get_string("i"), "");
    EXPECT_EQ(s.get_float("f"), 2.5f);
    EXPECT_EQ(s.get_int("f"), 0);
    EXPECT_EQ(s.get_string("f"), "");
    EXPECT_EQ(s.get_string("s"), "12");
    EXPECT_EQ(s.get_int("s"), 0);
    EXPECT_EQ(s.get_float("s"), 0.0f);
    // A write of another type replaces the type too.
    s.set_string("i", "now text");
    EXPECT_EQ(s.get_int("i"), 0);
    EXPECT_EQ(s.get_string("i"), "now text");
}

TEST_P(PrefsTypingTest, DeleteKeyAndDeleteAll) {
    PrefsStore& s = *store_;
    s.set_int("a", 1);
    s.set_float("b", 1.5f);
    s.set_string("c", "x");
    s.delete_key("a");
    // Deleting a key that was never written does nothing and must not disturb the others.
    s.delete_key("never_there");
    EXPECT_FALSE(s.has_key("a"));
    EXPECT_EQ(s.get_int("a"), 0);
    EXPECT_TRUE(s.has_key("b"));
    s.delete_all();
    EXPECT_FALSE(s.has_key("b"));
    EXPECT_FALSE(s.has_key("c"));
    s.set_int("a", 2);  // still usable after delete-all
    EXPECT_EQ(s.get_int("a"), 2);
}

TEST_P(PrefsTypingTest, UnusualKeysAndTexts) {
    PrefsStore& s = *store_;
    // The explicit lengths are needed because a string built from a plain literal ends at its
    // first zero byte, which would turn this key into "a". Keys and texts must therefore be stored
    // with their lengths and not as zero-terminated strings.
    const std::string nul_key("a\0b", 3);
    const std::string nul_text("x\0y\0", 4);
    s.set_int("", 3);
    s.set_int(nul_key, 4);
    s.set_int("a", 5);  // must not be confused with "a\0b"
    s.set_string("ru", "Привет");
    s.set_string("nul", nul_text);
    s.set_string("empty", "");
    EXPECT_EQ(s.get_int(""), 3);
    EXPECT_EQ(s.get_int(nul_key), 4);
    EXPECT_EQ(s.get_int("a"), 5);
    EXPECT_EQ(s.get_string("ru"), "Привет");
    EXPECT_EQ(s.get_string("nul"), nul_text);
    // Reading gives the same result for a stored default value as for a key never written, so
    // has_key is what tells them apart.
    EXPECT_TRUE(s.has_key("empty"));
    EXPECT_EQ(s.get_string("empty"), "");
}

INSTANTIATE_TEST_SUITE_P(Stores, PrefsTypingTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

class PrefsFileTest : public TempDirTest {};

TEST_F(PrefsFileTest, ValuesAndTypesSurviveReopenExactly) {
    const std::string path = file("deep/er/save.db");  // parent folders are created
    // The edges of the float range, along with values that a detour through decimal text could
    // round. 16777217 is 2^24 + 1, which a float cannot hold, so the compiler already rounds it to
    // 16777216 and that is what must come back.
    const float floats[] = {0.1f,
                            -0.0f,
                            1.0f / 3.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            16777217.0f,
                            123456.789f};
    const int ints[] = {0, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
    const std::string long_text(100000, 'z');
    {
        auto s = PrefsStore::open_file(path);
        ASSERT_FALSE(s->is_memory());
        EXPECT_EQ(s->path(), path);
        for (size_t i = 0; i < std::size(floats); ++i) s->set_float("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < std::size(ints); ++i) s->set_int("i" + std::to_string(i), ints[i]);
        // Tested apart from the array because a NaN is not equal to itself and only its being a
        // NaN is promised here, not its exact bits. SQLite turns a NaN bound as a real into NULL,
        // so the store has to treat it specially.
        s->set_float("nan", std::numeric_limits<float>::quiet_NaN());
        s->set_float("whole", 5.0f);  // must come back a float, not an int
        s->set_string("long", long_text);
        s->set_string("gone", "x");
        s->delete_key("gone");
        s->set_int("replaced", 1);
        s->set_string("replaced", "text");
    }
    auto s = PrefsStore::open_file(path);
    ASSERT_FALSE(s->is_memory());
    EXPECT_EQ(s->moved_aside_to(), "");
    for (size_t i = 0; i < std::size(floats); ++i) {
        const float got = s->get_float("f" + std::to_string(i));
        uint32_t a, b;
        // Compares bits, not values: -0.0f == 0.0f is true, so a lost sign would pass an ordinary
        // comparison.
        std::memcpy(&a, &floats[i], 4);
        std::memcpy(&b, &got, 4);
        EXPECT_EQ(a, b) << "float " << floats[i];
    }
    for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(s->get_int("i" + std::to_string(i)), ints[i]);
    EXPECT_TRUE(std::isnan(s->get_float("nan")));
    EXPECT_EQ(s->get_float("whole"), 5.0f);
    // An int read gives 0, which shows that the type was stored with the value and not guessed
    // from a whole number.
    EXPECT_EQ(s->get_int("whole"), 0);
    EXPECT_EQ(s->get_string("long"), long_text);
    EXPECT_FALSE(s->has_key("gone"));
    EXPECT_EQ(s->get_string("replaced"), "text");
    EXPECT_EQ(s->get_int("replaced"), 0);
    EXPECT_FALSE(log_capture::contains("Save file"));

    s->delete_all();
    // Closing before the reopen makes the check read the file, so the deletion must have been
    // saved and not just applied in memory.
    s.reset();
    EXPECT_FALSE(PrefsStore::open_file(path)->has_key("replaced"));
}

TEST_F(PrefsFileTest, MalformedRowsAreSkippedAndTheRestIsKept) {
    const std::string path = file("save.db");
    {
        auto s = PrefsStore::open_file(path);
        s->set_int("player_money", 700);
        s->set_string("b_house", "yes");
    }
    // With no backup to take them from, they are dropped and the rest stays.
    std::filesystem::remove(path + ".backup");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // Each row breaks one rule: a type code that does not exist, a value of the wrong kind for
        // its type, a type that is itself text, or a number out of range (5,000,000,000 is above
        // the int maximum of 2,147,483,647). The inserts go through SQLite directly, since the
        // store's own setters could not write such rows.
        const char* bad =
            "INSERT INTO prefs(key, type, value) VALUES('unknown_type', 9, 1);"
            "INSERT INTO prefs(key, type, value) VALUES('int_as_text', 0, 'abc');"
            "INSERT INTO prefs(key, type, value) VALUES('int_too_big', 0, 5000000000);"
            "INSERT INTO prefs(key, type, value) VALUES('float_as_text', 1, 'abc');"
            "INSERT INTO prefs(key, type, value) VALUES('string_as_blob', 2, x'00ff');"
            "INSERT INTO prefs(key, type, value) VALUES('type_as_text', 'int', 1);";
        // The result is kept so that the error text can be read while the connection is open, and
        // the test ends on a failure only after it is closed.
        const int rc = sqlite3_exec(db, bad, nullptr, nullptr, nullptr);
        EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK);
    }
    log_capture::clear();
    auto s = PrefsStore::open_file(path);
    ASSERT_FALSE(s->is_memory());
    EXPECT_EQ(s->moved_aside_to(), "");
    EXPECT_EQ(s->get_int("player_money"), 700);
    EXPECT_EQ(s->get_string("b_house"), "yes");
    for (const char* k : {"unknown_type", "int_as_text", "int_too_big", "float_as_text", "string_as_blob", "type_as_text"}) {
        EXPECT_FALSE(s->has_key(k)) << k;
        EXPECT_EQ(s->get_int(k), 0) << k;
    }
    // All six rows are reported in one message, and the file stays in place because it is
    // otherwise sound.
    EXPECT_EQ(log_capture::count("6 stored values were damaged"), 1);
    // A malformed entry is repaired by the next write of its key.
    s->set_int("int_as_text", 3);
    s.reset();
    EXPECT_EQ(PrefsStore::open_file(path)->get_int("int_as_text"), 3);
}

TEST(PrefsFacadeTest, ForwardsToTheInstalledStoreAndCopesWithNone) {
    log_capture::set_echo(false);
    log_capture::clear();
    // With no store installed, reads give defaults and writes are dropped. The two sets and the
    // delete-all below may log only one warning between them.
    Prefs::install(nullptr);
    EXPECT_EQ(Prefs::get_int("player_money"), 0);
    EXPECT_EQ(Prefs::get_float("time_world_h"), 0.0f);
    EXPECT_EQ(Prefs::get_string("name"), "");
    EXPECT_FALSE(Prefs::has_key("player_money"));
    Prefs::set_int("player_money", 5);
    Prefs::set_float("time_world_h", 8.0f);
    Prefs::delete_all();
    EXPECT_EQ(log_capture::count("No preferences store is installed"), 1);
    EXPECT_EQ(Prefs::get_int("player_money"), 0);

    auto store = PrefsStore::open_memory();
    // The facade keeps the plain pointer and `store` stays the owner, so the facade must be
    // detached before `store` is destroyed at the end of the test.
    Prefs::install(store.get());
    EXPECT_EQ(Prefs::store(), store.get());
    Prefs::set_int("player_money", 500);
    Prefs::set_float("time_world_h", 8.5f);
    Prefs::set_string("name", "Max");
    EXPECT_EQ(store->get_int("player_money"), 500);
    EXPECT_EQ(Prefs::get_int("player_money"), 500);
    EXPECT_EQ(Prefs::get_float("time_world_h"), 8.5f);
    EXPECT_EQ(Prefs::get_string("name"), "Max");
    Prefs::delete_key("name");
    EXPECT_FALSE(Prefs::has_key("name"));
    Prefs::delete_all();
    EXPECT_FALSE(store->has_key("player_money"));
    Prefs::install(nullptr);
    // The count has not been cleared since the start, so it still being 1 shows that no call made
    // with a store installed logged the warning.
    EXPECT_EQ(log_capture::count("No preferences store is installed"), 1);
}

TEST(PrefsDefaultPathTest, FollowsXdgDataHomeThenHome) {
    struct Env {
        const char* name;
        std::string saved;
        bool had;
        // Remembers a variable and puts it back at the end of the test, even when a check fails.
        // The value is copied because a later setenv may invalidate the pointer from getenv. `had`
        // separates a variable that was unset from one set to nothing, so the destructor can
        // restore either state.
        explicit Env(const char* n) : name(n), had(std::getenv(n) != nullptr) {
            if (had) saved = std::getenv(n);
        }
        ~Env() {
            if (had) {
                setenv(name, saved.c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    } xdg("XDG_DATA_HOME"), home("HOME");

    setenv("HOME", "/home/max", 1);
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(PrefsStore::default_path(), "/data/xdg/quennel/save.db");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(PrefsStore::default_path(), "/home/max/.local/share/quennel/save.db");
    // A variable set to nothing counts as unset, so the path again falls back to the folder under
    // HOME.
    setenv("XDG_DATA_HOME", "", 1);
    EXPECT_EQ(PrefsStore::default_path(), "/home/max/.local/share/quennel/save.db");
    setenv("XDG_DATA_HOME", "relative/dir", 1);  // ignored, as the base directory rules say
    EXPECT_EQ(PrefsStore::default_path(), "/home/max/.local/share/quennel/save.db");
}

}  // namespace
}  // namespace qn
