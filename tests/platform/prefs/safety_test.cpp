/*
 * Checks that saved values outlast the ways a process or disk can fail: a kill in the middle of
 * writing, a damaged or foreign file, an unusable folder and a write that finds no room. The kill
 * and full-disk tests do the dangerous part in a forked child, and the parent then opens the same
 * file and judges what is left. The damage tests run a table of spoiled files through two paths,
 * once without a backup and once with one. Backup and fold-back work happens in the background, so
 * wait_for_background() has to come before their counters are read.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/PrefsStore.hpp"
#include "tests/platform/prefs/test_util.hpp"

namespace qn {
namespace {

namespace fs = std::filesystem;
using prefs_test::read_bytes;
using prefs_test::TempDirTest;
using prefs_test::write_bytes;

// ---- A killed process loses no write that returned ----

std::string crash_key(int round, int i) { return "r" + std::to_string(round) + "_k" + std::to_string(i); }

void crash_write(PrefsStore& s, int round, int i) {
    const std::string key = crash_key(round, i);
    switch (i % 3) {
        case 0: s.set_int(key, i); break;
        case 1: s.set_float(key, static_cast<float>(i) + 0.25f); break;
        default: s.set_string(key, "v" + std::to_string(i)); break;
    }
}

// The mirror of crash_write(): the two switches must change together. The float is compared
// exactly, which is sound because both sides compute the same expression and round alike.
void expect_crash_write(const PrefsStore& s, int round, int i) {
    const std::string key = crash_key(round, i);
    switch (i % 3) {
        case 0: EXPECT_EQ(s.get_int(key), i) << key; break;
        case 1: EXPECT_EQ(s.get_float(key), static_cast<float>(i) + 0.25f) << key; break;
        default: EXPECT_EQ(s.get_string(key), "v" + std::to_string(i)) << key; break;
    }
}

class PrefsCrashTest : public TempDirTest {};

// A child process that runs `body` (which never returns) with the write end of a pipe to the parent.
struct Child {
    // Stays -1 when the pipe or the fork fails, which callers catch with ASSERT_GE(pid, 0).
    pid_t pid = -1;
    int from = -1;  // the parent's read end
};
// Each side closes the pipe end it does not use. The parent's close of the write end is essential:
// while the parent held it open, a read after the child's death would block instead of reporting
// the end of the data.
Child fork_child(const std::function<void(int to_parent)>& body) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        body(fds[1]);
        // Reached only if the body returns. Leaving by _exit keeps the child from running on into
        // the parent's test code and from running exit handlers inherited from it.
        _exit(3);
    }
    close(fds[1]);
    return {pid, fds[0]};
}

TEST_F(PrefsCrashTest, EveryReportedWriteSurvivesSigkill) {
    const std::string path = file("save.db");
    // The seed is new in each run and shown with a failure, so the same delays can be tried again.
    // The moment of the kill still depends on scheduling.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delay_us(0, 40000);
    std::vector<int> reported;  // per round, how many writes returned

    for (int round = 0; round < 6; ++round) {
        // The child opens the store itself, after the fork, because an SQLite connection must not
        // be carried across one. The parent's store of the previous round is already destroyed
        // when the next fork happens.
        const auto [pid, from] = fork_child([&](int to_parent) {
            auto s = PrefsStore::open_file(path);
            for (int i = 0; i < 10000000; ++i) {
                crash_write(*s, round, i);
                // The index goes out only after the write has returned, so each number received
                // stands for a write that must survive. If the pipe fills up, the child simply
                // blocks here until it is killed.
                if (write(to_parent, &i, sizeof i) != sizeof i) _exit(2);
            }
        });
        ASSERT_GE(pid, 0);
        int last = -1;
        // Start the clock once the child is writing, so every round kills mid-stream.
        ASSERT_EQ(read(from, &last, sizeof last), static_cast<ssize_t>(sizeof last));
        std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
        kill(pid, SIGKILL);
        // Collects the reports still in the pipe. Once they are used up, the read returns 0,
        // because the child's write end was closed by its death, and `last` holds the highest
        // index reported.
        int v = 0;
        while (read(from, &v, sizeof v) == static_cast<ssize_t>(sizeof v)) last = v;
        close(from);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended on its own: " << status;
        // Indexes start at 0, so a last index of 41 means 42 writes returned. Write 42 may have
        // reached the file without being reported, and nothing is claimed about it.
        reported.push_back(last + 1);

        log_capture::clear();
        auto s = PrefsStore::open_file(path);
        ASSERT_FALSE(s->is_memory());
        EXPECT_EQ(s->moved_aside_to(), "");
        EXPECT_FALSE(log_capture::contains("Save file"));
        // Rounds share one file but have separate keys, so all earlier rounds are checked again:
        // recovering from a later kill must not cost older values either.
        for (int r = 0; r <= round; ++r) {
            for (int i = 0; i < reported[r]; ++i) expect_crash_write(*s, r, i);
        }
        // Stops at the first bad round, since later rounds would check the same lost keys again
        // and repeat the failures.
        if (HasFailure()) return;
    }
    int total = 0;
    for (int n : reported) total += n;
    RecordProperty("reported_writes", total);
}

TEST_F(PrefsCrashTest, AWriteRightBeforeAKillSurvivesWhileTheLogIsFoldedBack) {
    const std::string path = file("save.db");
    for (int round = 0; round < 3; ++round) {
        const auto [pid, from] = fork_child([&](int to_parent) {
            auto s = PrefsStore::open_file(path);
            // Enough writes that the background fold-back is under way when the last one returns.
            for (int i = 0; i < 3000; ++i) s->set_int("k" + std::to_string(i % 40), i);
            // The value differs in each round (100, 101, 102), so one left over from the round
            // before cannot pass for this one.
            s->set_int("last", 100 + round);
            const char done = 1;
            if (write(to_parent, &done, 1) != 1) _exit(2);
            // Keeps the store alive until the kill. Returning would run its destructor, and an
            // orderly close would hide a write that had not yet been made durable.
            for (;;) pause();
        });
        ASSERT_GE(pid, 0);
        char done = 0;
        ASSERT_EQ(read(from, &done, 1), 1);
        kill(pid, SIGKILL);
        close(from);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        log_capture::clear();
        auto s = PrefsStore::open_file(path);
        EXPECT_EQ(s->moved_aside_to(), "");
        EXPECT_EQ(s->get_int("last"), 100 + round);
        // The 40 keys are written in turn, and 2999 = 74 * 40 + 39, so k39 got the very last write
        // of the loop.
        EXPECT_EQ(s->get_int("k39"), 2999);
    }
}

// The size limit is a quarter of what the log would hold if nothing were folded: 10 bursts of 1500
// writes at 4096 bytes make 61,440,000 bytes, so the log must stay below 15,360,000. The wait
// after each burst gives the background work its turn, hence at least one fold per burst.
TEST_F(PrefsCrashTest, TheLogIsFoldedBackOffTheWritingThreadAndStaysBounded) {
    const std::string path = file("save.db");
    auto s = PrefsStore::open_file(path);
    // Bursts of writes with the game's pauses between them, in which the fold-back catches up.
    constexpr int kBursts = 10, kWrites = 1500;
    for (int b = 0; b < kBursts; ++b) {
        for (int i = 0; i < kWrites; ++i) s->set_int("k" + std::to_string(i % 40), i);
        s->wait_for_background();
    }
    EXPECT_GE(s->folds_done(), static_cast<unsigned>(kBursts));
    // Unfolded, every write would stay in the log: a frame of 4 kB or more each.
    EXPECT_LT(fs::file_size(path + "-wal"), kBursts * kWrites * 4096u / 4);
    EXPECT_FALSE(log_capture::contains("Save file"));
}

// ---- A damaged or foreign file is set aside, never written into ----

void make_sqlite(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // An EXPECT and not an ASSERT, so a failing statement still reaches the close below.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// `make` must leave a closed file at the path, because the tests read its bytes right afterwards.
struct DamageCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    const char* reason;  // part of the logged explanation
};

void make_our_store_with_data(const std::string& path) {
    // 500 texts of 200 characters are at least 100,000 bytes, far more than the pages that the
    // cases below overwrite. The store closes on return, so the file can then be edited directly.
    auto s = PrefsStore::open_file(path);
    for (int i = 0; i < 500; ++i) s->set_string("key" + std::to_string(i), std::string(200, 'a'));
}

const DamageCase kDamageCases[] = {
    {"Garbage",
     [](const std::string& p) {
         // The fixed seed gives the same garbage in every run.
         std::string bytes(5000, '\0');
         std::mt19937 rng(1);
         for (char& c : bytes) c = static_cast<char>(rng());
         write_bytes(p, bytes);
     },
     "not a database"},
    {"ShortText", [](const std::string& p) { write_bytes(p, "player_money=500\n"); }, "not a database"},
    {"ForeignSchema",
     [](const std::string& p) { make_sqlite(p, "CREATE TABLE users(id INTEGER, name TEXT); INSERT INTO users VALUES(1,'a');"); },
     "not a Quennel save"},
    {"ForeignApplication",
     [](const std::string& p) { make_sqlite(p, "PRAGMA application_id=1234; CREATE TABLE prefs(key, type, value);"); },
     "application id 1234"},
    {"EmptyForeignApplication", [](const std::string& p) { make_sqlite(p, "PRAGMA application_id=99;"); },
     "application id 99"},
    {"NewerFormat",
     [](const std::string& p) {
         // Starting from a real save leaves the version number as the only thing wrong, so the
         // reason logged must come from that check.
         make_our_store_with_data(p);
         make_sqlite(p, "PRAGMA user_version=7;");
     },
     "save format 7"},
    {"MissingTable",
     [](const std::string& p) {
         make_our_store_with_data(p);
         make_sqlite(p, "DROP TABLE prefs; CREATE TABLE other(x);");
     },
     "preferences table"},
    {"CorruptPage",
     [](const std::string& p) {
         // Overwrites bytes 4096 to 12287, which are the second and third page when pages have
         // 4096 bytes. The header in the first page stays intact, so the file still looks like a
         // save and the damage shows only when its pages are examined.
         make_our_store_with_data(p);
         std::string bytes = read_bytes(p);
         ASSERT_GT(bytes.size(), 3 * 4096u);
         std::fill(bytes.begin() + 4096, bytes.begin() + 3 * 4096, '\xff');
         write_bytes(p, bytes);
     },
     "integrity check"},
    {"Truncated",
     [](const std::string& p) {
         // The header survives in the first half and still describes the full number of pages,
         // which no longer matches the file's length.
         make_our_store_with_data(p);
         std::string bytes = read_bytes(p);
         bytes.resize(bytes.size() / 2);
         write_bytes(p, bytes);
     },
     "malformed"},
};

class PrefsDamagedTest : public TempDirTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PrefsDamagedTest, IsMovedAsideAndAFreshStoreStarts) {
    const std::string path = file("save.db");
    GetParam().make(path);
    if (HasFatalFailure()) return;
    // Cases built on a real store leave a backup made when it was opened. With that in place the
    // open would restore it, and this test is about starting fresh.
    fs::remove(path + ".backup");
    const std::string original = read_bytes(path);
    log_capture::clear();

    auto s = PrefsStore::open_file(path);
    ASSERT_FALSE(s->is_memory());
    EXPECT_EQ(s->path(), path);
    const std::string aside = s->moved_aside_to();
    // The inner replace puts a backslash before each special character of the path, so "save.db"
    // becomes "save\.db" and the dot matches only a dot. After it come eight digits, six digits
    // and an optional counter for names already taken.
    EXPECT_TRUE(std::regex_match(aside, std::regex(std::regex_replace(path, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                                                   R"(\.damaged-\d{8}-\d{6}(-\d+)?)")))
        << aside;
    EXPECT_EQ(read_bytes(aside), original);
    EXPECT_TRUE(log_capture::contains(aside));
    EXPECT_TRUE(log_capture::contains("Save file " + path + " cannot be used"));
    EXPECT_TRUE(log_capture::contains(GetParam().reason));
    EXPECT_FALSE(s->has_key("key1"));
    EXPECT_EQ(s->get_int("player_money"), 0);

    s->set_int("player_money", 300);
    s.reset();
    log_capture::clear();
    s = PrefsStore::open_file(path);
    EXPECT_EQ(s->moved_aside_to(), "");
    EXPECT_EQ(s->get_int("player_money"), 300);
    // The new store's writes must not touch the file set aside, which may be the only copy of the
    // player's data.
    EXPECT_EQ(read_bytes(aside), original);
    EXPECT_FALSE(log_capture::contains("cannot be used"));
}

TEST_P(PrefsDamagedTest, IsMovedAsideAndTheBackupTakesItsPlace) {
    const std::string path = file("save.db");
    {
        auto good = PrefsStore::open_file(path);
        good->set_int("player_money", 700);
        good->set_string("id_dream", "house");
        good->request_backup();
        good->wait_for_background();
        ASSERT_GE(good->backups_done(), 1u);
    }
    // With the save gone and the backup present, the cases built on a real store first get the
    // backed-up game back, then add key0 to key499 and spoil the result. A missing key1 later
    // shows that nothing was merged from the damaged file.
    fs::remove(path);
    GetParam().make(path);  // writes after the backup (key1 ...) are not in it
    if (HasFatalFailure()) return;
    const std::string original = read_bytes(path);
    log_capture::clear();

    auto s = PrefsStore::open_file(path);
    ASSERT_FALSE(s->is_memory());
    EXPECT_TRUE(s->restored_from_backup());
    EXPECT_EQ(read_bytes(s->moved_aside_to()), original);
    EXPECT_EQ(log_capture::count("Save file " + path + " cannot be used"), 1);
    EXPECT_TRUE(log_capture::contains("restored the backup " + path + ".backup of "));
    EXPECT_TRUE(log_capture::contains(GetParam().reason));
    EXPECT_EQ(s->get_int("player_money"), 700);
    EXPECT_EQ(s->get_string("id_dream"), "house");
    EXPECT_FALSE(s->has_key("key1"));
    s->set_int("player_money", 800);
    s.reset();
    EXPECT_EQ(PrefsStore::open_file(path)->get_int("player_money"), 800);
}

// Reads the backup through its own read-only connection, so the answer comes from the file and not
// from a store's memory. It gives -1 when there is no such row, which no amount written by the
// test equals.
int backed_up_money(const std::string& backup) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(backup.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    int money = -1;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'player_money'", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        money = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return money;
}

class PrefsBackupTest : public TempDirTest {};

TEST_F(PrefsBackupTest, TheGameBacksUpOnLeavingASceneAndEveryFewMinutesWhenSomethingChanged) {
    const std::string path = file("save.db");
    App app({.seed = 1, .echo_log = false});
    app.set_prefs(PrefsStore::open_file(path));
    PrefsStore& s = app.prefs();
    s.wait_for_background();
    const auto first = s.backups_done();  // the first copy, made at open
    EXPECT_EQ(first, 1u);
    s.set_int("player_money", 1);
    // The change is not copied by 170 game seconds but is by 190, so the timed backup falls
    // between the two. Waiting before each count makes sure that a copy already requested is
    // finished.
    app.run_game_seconds(170, 0.25f);
    s.wait_for_background();
    EXPECT_EQ(s.backups_done(), first);
    app.run_game_seconds(20, 0.25f);
    s.wait_for_background();
    EXPECT_EQ(s.backups_done(), first + 1);
    EXPECT_EQ(backed_up_money(s.backup_path()), 1);

    s.set_int("player_money", 2);
    // Leaving a scene copies at once, without waiting for the timer. The second call and the 200
    // seconds after it add nothing, because no value has changed since.
    app.destroy_all_objects();
    s.wait_for_background();
    EXPECT_EQ(s.backups_done(), first + 2);
    EXPECT_EQ(backed_up_money(s.backup_path()), 2);
    app.destroy_all_objects();  // nothing changed: no copy
    app.run_game_seconds(200, 0.25f);
    s.wait_for_background();
    EXPECT_EQ(s.backups_done(), first + 2);
    EXPECT_FALSE(log_capture::contains("Save file"));
}

INSTANTIATE_TEST_SUITE_P(Files, PrefsDamagedTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

class PrefsAsideTest : public TempDirTest {};

// Three files set aside in quick succession can get the same time in their names, so the counter
// has to keep them apart. Different contents in each pass show that no file replaced another and
// that each log stayed with its own save.
TEST_F(PrefsAsideTest, TheLogTravelsWithTheFileAndNamesNeverCollide) {
    const std::string path = file("save.db");
    std::vector<std::string> asides;
    for (int i = 0; i < 3; ++i) {
        write_bytes(path, "garbage " + std::to_string(i));
        write_bytes(path + "-wal", "log " + std::to_string(i));
        auto s = PrefsStore::open_file(path);
        ASSERT_FALSE(s->is_memory());
        asides.push_back(s->moved_aside_to());
    }
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(read_bytes(asides[i]), "garbage " + std::to_string(i));
        EXPECT_EQ(read_bytes(asides[i] + "-wal"), "log " + std::to_string(i));
    }
    EXPECT_NE(asides[0], asides[1]);
    EXPECT_NE(asides[1], asides[2]);
    EXPECT_NE(asides[0], asides[2]);
}

// With no backup beside it, an empty file holds nothing worth keeping, so it is used as it is and
// not moved aside.
TEST_F(PrefsAsideTest, AnEmptyFileIsTakenAsNew) {
    const std::string path = file("save.db");
    write_bytes(path, "");
    auto s = PrefsStore::open_file(path);
    ASSERT_FALSE(s->is_memory());
    EXPECT_EQ(s->moved_aside_to(), "");
    s->set_int("a", 1);
    s.reset();
    EXPECT_EQ(PrefsStore::open_file(path)->get_int("a"), 1);
}

// ---- An unusable location falls back to memory ----

class PrefsUnusableTest : public TempDirTest {};

TEST_F(PrefsUnusableTest, FallsBackToMemoryWithAClearError) {
    write_bytes(file("plain_file"), "x");
    fs::create_directories(file("a_dir"));
    fs::create_directories(file("locked"));
    struct Case {
        const char* name;
        std::string path;
        std::string error;
    };
    std::vector<Case> cases = {
        {"parent is a file", file("plain_file/quennel/save.db"), "Cannot use save folder"},
        {"path is a directory", file("a_dir"), "not a regular file"},
        {"no path", "", "No save location is known"},
    };
    if (geteuid() != 0) {  // root writes through permissions
        // The folder can still be entered and listed, but nothing can be created in it.
        fs::permissions(file("locked"), fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({"read-only folder", file("locked/save.db"), "Cannot use save folder " + file("locked") +
                                                                       ": it cannot be written (Permission denied)"});
        cases.push_back({"read-only folder, subfolder to create", file("locked/quennel/save.db"), "Cannot use save folder"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture::clear();
        auto s = PrefsStore::open_file(c.path);
        ASSERT_TRUE(s->is_memory());
        EXPECT_EQ(s->path(), "");
        EXPECT_TRUE(log_capture::contains(c.error));
        EXPECT_TRUE(log_capture::contains("kept in memory only"));
        s->set_int("player_money", 9);
        EXPECT_EQ(s->get_int("player_money"), 9);
    }
    // The failed attempt to use this file as a folder must leave it unchanged.
    EXPECT_EQ(read_bytes(file("plain_file")), "x");
}

// ---- A failed write (here: the file size limit, as on a full disk) ----

TEST_F(PrefsUnusableTest, FailedWritesKeepTheValueAndAreSavedLater) {
    const std::string path = file("save.db");
    // The size limit applies to the whole process, so a child takes it on and the test runner can
    // still write its own files.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child reports by exit code; each check that fails sets a bit.
        int bad = 0;
        log_capture::set_echo(false);
        // By default this signal ends the process. Ignored, it lets the write return an error,
        // which is what the store must handle.
        signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        // No file may grow: the next frame appended to the write-ahead log fails as on a full disk.
        const auto fill_disk = [&] {
            rlimit rl = saved;
            // Only the soft limit is lowered, so free_disk() may raise it again without special
            // rights. The log must already exist here, which is why a value is written before the
            // first call.
            rl.rlim_cur = fs::file_size(path + "-wal");
            setrlimit(RLIMIT_FSIZE, &rl);
        };
        const auto free_disk = [&] { setrlimit(RLIMIT_FSIZE, &saved); };

        auto s = PrefsStore::open_file(path);
        s->set_int("before", 1);
        fill_disk();
        log_capture::clear();
        s->set_int("player_money", 500);
        s->set_string("name", std::string(10000, 'n'));
        s->delete_key("before");
        if (!log_capture::contains("Could not save \"player_money\"")) bad |= 1;
        // Three writes fail in a row, but only the first is reported; a message for each would
        // flood the log while the disk stays full.
        if (log_capture::count("Could not save") != 1) bad |= 2;
        if (s->get_int("player_money") != 500 || s->has_key("before")) bad |= 4;
        free_disk();
        s->set_int("after", 3);
        if (!log_capture::contains("works again")) bad |= 8;
        {
            // A second store reads what is really in the file, while `s` would answer from the
            // values it keeps in memory. The one write that worked must have brought along the
            // int, the long text and the deletion that failed before it.
            auto other = PrefsStore::open_file(path);
            if (other->get_int("player_money") != 500 || other->get_string("name") != std::string(10000, 'n') ||
                other->has_key("before") || other->get_int("after") != 3) {
                bad |= 16;
            }
        }
        // A failed delete-all is not undone by the writes that follow it.
        fill_disk();
        s->delete_all();
        s->set_int("late", 4);
        free_disk();
        s->set_int("last", 5);
        // Ends without running the destructor of `s`, so nothing can be saved on closing: the
        // write of "last" must already have stored the deletion and "late", in that order. The
        // bits add up to 31 at most, which fits an exit code; 5 would mean checks 1 and 4 failed.
        _exit(bad);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto s = PrefsStore::open_file(path);
    EXPECT_FALSE(s->has_key("player_money"));
    EXPECT_FALSE(s->has_key("name"));
    EXPECT_FALSE(s->has_key("after"));
    EXPECT_EQ(s->get_int("late"), 4);
    EXPECT_EQ(s->get_int("last"), 5);
}

}  // namespace
}  // namespace qn
