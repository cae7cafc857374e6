/*
 * Checks what opening a save does when the file, or values in it, are lost or damaged while a
 * backup may lie beside it. The fixture writes a known game, waits for its backup and closes the
 * store; a test then spoils files on disk, opens the store again and compares the values, the
 * captured log and the bytes left behind. The spoiling works on raw bytes, so the store must be
 * closed first. The log capture is cleared right before the open whose messages are counted, so
 * earlier messages cannot add to the count.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/log/Log.hpp"
#include "platform/prefs/PrefsStore.hpp"
#include "platform/prefs/PrefsWorker.hpp"
#include "tests/platform/prefs/test_util.hpp"

namespace qn {
namespace {

namespace fs = std::filesystem;
using prefs_test::read_bytes;
using prefs_test::TempDirTest;
using prefs_test::write_bytes;

class PrefsRecoveryTest : public TempDirTest {
 protected:
    // A save with money 777 and a dream, its backup made, closed (its log folded into the file).
    void make_backed_up_save() {
        // The store lives only inside this helper, so its destructor has closed the file by the
        // time a test edits it. An ASSERT in here returns from the helper alone, which is why
        // callers test HasFatalFailure() before going on.
        auto s = PrefsStore::open_file(path_);
        s->set_int("player_money", 777);
        s->set_string("id_dream", "house by the sea");
        // The four bytes all differ, and SQLite stores integers big-endian, so the file holds 12
        // 34 56 78 in a row and flip() can search for them.
        s->set_int("day", 0x12345678);
        // The copy is made in the background: without the wait, the count below could be read
        // before the copy exists.
        s->request_backup();
        s->wait_for_background();
        ASSERT_GE(s->backups_done(), 1u);
    }
    // Reads one value of a save file without the store, as a check from outside.
    static std::string stored(const std::string& file, const std::string& key) {
        sqlite3* db = nullptr;
        // This text is what comes back when the file cannot be opened or has no such row, so a
        // failed comparison shows it. The column text belongs to the statement and has to be
        // copied into the string before the finalize. The close runs after a failed open too,
        // since SQLite may hand out a handle even then.
        std::string out = "(none)";
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_STATIC);
                if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            }
            sqlite3_finalize(st);
        }
        sqlite3_close(db);
        return out;
    }
    // Changes the first `from` in the file's bytes to `to` (same length), as a failing disk might.
    void flip(const std::string& from, const std::string& to) {
        // Equal lengths keep every other byte at its offset, so the database structure stays valid
        // and only the content of one value is wrong. A longer `to` would overwrite neighbouring
        // bytes as well.
        std::string bytes = read_bytes(path_);
        const size_t at = bytes.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        bytes.replace(at, to.size(), to);
        write_bytes(path_, bytes);
    }

    void SetUp() override {
        TempDirTest::SetUp();
        path_ = file("save.db");
        backup_ = path_ + ".backup";
    }
    std::string path_, backup_;
};

// ---- A missing or empty save beside a backup ----

TEST_F(PrefsRecoveryTest, AMissingOrEmptySaveIsTakenFromTheBackupNeverCopiedOverIt) {
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> cases = {
        {"missing", [](const std::string& p) { fs::remove(p); }},
        {"empty", [](const std::string& p) { write_bytes(p, ""); }},
        {"empty, with an empty log",
         [](const std::string& p) {
             write_bytes(p, "");
             write_bytes(p + "-wal", "");
         }},
    };
    for (const auto& [name, lose] : cases) {
        SCOPED_TRACE(name);
        // Each case starts from an empty folder, so a backup or log of the case before cannot help
        // or disturb this one.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        make_backed_up_save();
        if (HasFatalFailure()) return;
        lose(path_);
        log_capture::clear();
        auto s = PrefsStore::open_file(path_);
        ASSERT_FALSE(s->is_memory());
        EXPECT_TRUE(s->restored_from_backup());
        EXPECT_EQ(s->get_int("player_money"), 777);
        EXPECT_EQ(s->get_string("id_dream"), "house by the sea");
        EXPECT_EQ(log_capture::count("Save file " + path_ + " is missing or empty; restored the backup " + backup_), 1);
        // The scene change that follows copies the same game, not a new one, to the backup.
        s->request_backup();
        s->wait_for_background();
        EXPECT_EQ(stored(backup_, "player_money"), "777");
        // After the restore the file must be an ordinary save again: the reopen has to give 200,
        // and 777 would mean the backup had been taken a second time.
        s->set_int("player_money", 200);
        s.reset();
        EXPECT_EQ(PrefsStore::open_file(path_)->get_int("player_money"), 200);
    }
}

TEST_F(PrefsRecoveryTest, ABackupThatCannotBePutInPlaceIsLeftAloneAndNothingIsWritten) {
    make_backed_up_save();
    fs::remove(path_);
    const std::string backup_bytes = read_bytes(backup_);
    // The copy goes through "<path>.tmp": a folder there stops it, as a full disk would.
    fs::create_directories(path_ + ".tmp/x");
    log_capture::clear();
    auto s = PrefsStore::open_file(path_);
    // Memory mode leaves the save path empty, so a later open still sees a missing save and can
    // turn to the backup. The 200 written below is lost with this store, and the last line of the
    // test gets 777 once the folder in the way is gone.
    EXPECT_TRUE(s->is_memory());
    EXPECT_EQ(log_capture::count("is missing or empty; its backup " + backup_ + " could not be put in its place"), 1);
    EXPECT_TRUE(log_capture::contains("kept in memory only"));
    s->set_int("player_money", 200);
    s.reset();
    EXPECT_FALSE(fs::exists(path_));
    EXPECT_EQ(read_bytes(backup_), backup_bytes);
    fs::remove_all(path_ + ".tmp");
    EXPECT_EQ(PrefsStore::open_file(path_)->get_int("player_money"), 777);
}

TEST_F(PrefsRecoveryTest, AnUnusableBackupIsMovedAsideBeforeAFreshSaveStarts) {
    make_backed_up_save();
    fs::remove(path_);
    write_bytes(backup_, "not a save at all");
    log_capture::clear();
    auto s = PrefsStore::open_file(path_);
    ASSERT_FALSE(s->is_memory());
    EXPECT_FALSE(s->restored_from_backup());
    EXPECT_FALSE(s->has_key("player_money"));
    EXPECT_EQ(log_capture::count("is missing or empty; started a fresh save (the backup " + backup_), 1);
    EXPECT_TRUE(log_capture::contains("moved it to " + backup_ + ".damaged-"));
    std::vector<std::string> asides;
    // The end of the name varies from run to run, so the moved backup is found by its prefix;
    // exactly one match shows it was moved once.
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().string().starts_with(backup_ + ".damaged-")) asides.push_back(e.path().string());
    ASSERT_EQ(asides.size(), 1u);
    EXPECT_EQ(read_bytes(asides[0]), "not a save at all");
}

// ---- A value damaged inside its row ----

TEST_F(PrefsRecoveryTest, ADamagedValueIsTakenFromTheBackupOrDroppedWithoutOne) {
    struct Case {
        const char* name;
        std::string from, to;  // the bytes changed in the file
        const char* key;
        bool backup;
    };
    // Every change leaves a value that is still well formed: 0x12345678 becomes 0x12345679, one
    // text becomes another of the same length. Type and range checks would pass them, so only the
    // checksum can tell.
    const Case cases[] = {
        {"text, with a backup", "house by the sea", "mouse by the sea", "id_dream", true},
        {"number, with a backup", "\x12\x34\x56\x78", "\x12\x34\x56\x79", "day", true},
        {"text, no backup", "house by the sea", "house by the sex", "id_dream", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        make_backed_up_save();
        if (HasFatalFailure()) return;
        {
            // This later write makes the save differ from its backup, 900 against 777. Reading 900
            // after the repair proves that only the damaged value was replaced and not the whole
            // file. The block closes the store before flip() reads the file.
            auto s = PrefsStore::open_file(path_);
            s->set_int("player_money", 900);  // after the backup: kept, since it is sound
        }
        if (!c.backup) fs::remove(backup_);
        flip(c.from, c.to);
        if (HasFatalFailure()) return;
        log_capture::clear();
        auto s = PrefsStore::open_file(path_);
        ASSERT_FALSE(s->is_memory());
        EXPECT_EQ(s->moved_aside_to(), "");
        EXPECT_EQ(s->get_int("player_money"), 900);
        EXPECT_EQ(log_capture::count(std::string("the stored value of \"") + c.key + "\" was damaged"), 1);
        if (c.backup) {
            EXPECT_TRUE(log_capture::contains("restored it from the backup " + backup_));
            EXPECT_EQ(s->get_string("id_dream"), "house by the sea");
            EXPECT_EQ(s->get_int("day"), 0x12345678);
        } else {
            EXPECT_TRUE(log_capture::contains("it reads as never written (there is no backup)"));
            EXPECT_FALSE(s->has_key(c.key));
        }
        // The file was mended: the next open finds nothing wrong.
        s.reset();
        log_capture::clear();
        // The old store was reset first on purpose. A bare assignment would open the new store
        // while the old one still held the same file.
        s = PrefsStore::open_file(path_);
        EXPECT_FALSE(log_capture::contains("damaged"));
        EXPECT_EQ(s->get_int("player_money"), 900);
    }
}

// Two failing values with a backup at hand bring back the whole file, while a single one is mended
// in place, as the test before shows. The damaged save is kept byte for byte under its new name.
TEST_F(PrefsRecoveryTest, SeveralDamagedValuesBringBackTheWholeBackup) {
    make_backed_up_save();
    flip("house by the sea", "mouse by the sea");
    flip("\x12\x34\x56\x78", "\x12\x34\x56\x79");
    const std::string damaged = read_bytes(path_);
    log_capture::clear();
    auto s = PrefsStore::open_file(path_);
    ASSERT_FALSE(s->is_memory());
    EXPECT_TRUE(s->restored_from_backup());
    EXPECT_EQ(read_bytes(s->moved_aside_to()), damaged);
    EXPECT_EQ(log_capture::count("Save file " + path_ + " cannot be used (2 stored values fail their checksums"), 1);
    EXPECT_TRUE(log_capture::contains("restored the backup " + backup_));
    EXPECT_EQ(s->get_string("id_dream"), "house by the sea");
    EXPECT_EQ(s->get_int("day"), 0x12345678);
    EXPECT_EQ(s->get_int("player_money"), 777);
}

TEST_F(PrefsRecoveryTest, ASaveWithADamagedValueNeverReplacesASoundBackup) {
    make_backed_up_save();
    flip("house by the sea", "mouse by the sea");
    const std::string backup_bytes = read_bytes(backup_);
    // A plain read-only connection is used because PrefsStore would mend the value while opening,
    // and the copy would then have nothing to refuse. The refusal must name the key and leave the
    // old backup's bytes as they were.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::string error;
    EXPECT_FALSE(PrefsWorker::copy_database(db, backup_, error, true));
    sqlite3_close(db);
    EXPECT_NE(error.find("damaged value (key \"id_dream\")"), std::string::npos) << error;
    EXPECT_EQ(read_bytes(backup_), backup_bytes);
}

// ---- A save written before the checksums ----

TEST_F(PrefsRecoveryTest, ASaveOfTheFirstFormatLoadsAndIsBroughtUpToDate) {
    // Save and backup get the same old table, which has no checksum column. Type 0 is an int, 1 a
    // float and 2 a string, so 'broken' is an int row holding text: it must be dropped without the
    // file being judged unusable.
    for (const std::string& f : {path_, backup_}) {
        prefs_test::run_sql(
            f,
            "PRAGMA journal_mode=WAL;"
            "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) WITHOUT ROWID;"
            "PRAGMA application_id=1366184790; PRAGMA user_version=1;"
            "INSERT INTO prefs VALUES('player_money', 0, 650), ('time_world_h', 1, 7.5), ('name', 2, 'Ann'),"
            " ('broken', 0, 'abc');");
        if (HasFatalFailure()) return;
    }
    const auto expect_game = [](const PrefsStore& s) {
        EXPECT_EQ(s.get_int("player_money"), 650);
        EXPECT_EQ(s.get_float("time_world_h"), 7.5f);
        EXPECT_EQ(s.get_string("name"), "Ann");
        EXPECT_FALSE(s.has_key("broken"));
    };
    log_capture::clear();
    {
        auto s = PrefsStore::open_file(path_);
        ASSERT_FALSE(s->is_memory());
        EXPECT_EQ(s->moved_aside_to(), "");
        expect_game(*s);
        EXPECT_TRUE(log_capture::contains("dropped 1 malformed entries (the first is key \"broken\")"));
        EXPECT_FALSE(log_capture::contains("cannot be used"));
    }
    log_capture::clear();
    {
        // The second open has to be silent. A message here would mean the upgrade, or the removal
        // of the malformed row, had not reached the file.
        auto s = PrefsStore::open_file(path_);
        expect_game(*s);
        EXPECT_FALSE(log_capture::contains("Save file"));
    }
    // A backup of the first format still stands in for a lost save.
    fs::remove(path_);
    auto s = PrefsStore::open_file(path_);
    EXPECT_TRUE(s->restored_from_backup());
    expect_game(*s);
}

}  // namespace
}  // namespace qn
