#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/log/Log.hpp"
#include "platform/prefs/PrefsRow.hpp"
#include "platform/prefs/PrefsStore.hpp"
#include "tests/platform/prefs/FaultyDisk.hpp"
#include "tests/platform/prefs/test_util.hpp"

namespace qn {
namespace {

namespace fs = std::filesystem;
using prefs_test::FaultyDisk;
using prefs_test::read_bytes;
using prefs_test::TempDirTest;
using Op = FaultyDisk::Op;

struct Fault {
    Op op;
    int error;
    int times;  // 0: until the disk is freed
};

const Fault kFaults[] = {
    {Op::Read, EIO, 1}, {Op::Write, EIO, 1},  {Op::Write, ENOSPC, 0},
    {Op::Sync, EIO, 1}, {Op::Lock, EBUSY, 1}, {Op::Lock, EIO, 1},
};

std::string fault_name(const Fault& f) {
    return std::string(FaultyDisk::name(f.op)) +
           (f.error == EIO      ? " EIO"
            : f.error == ENOSPC ? " ENOSPC"
                                : " EBUSY") +
           (f.times == 0 ? " until freed" : " once");
}

// Beyond this the loops stop with a failure: a run that still meets the fault is one the loop should
// have finished long before.
constexpr int kMostRounds = 400;

// A value of a backup read from outside the store; -1 when it cannot be read or a checksum fails.
int backed_up(const std::string& backup, const char* key) {
    sqlite3* db = nullptr;
    int value = -1;
    std::string bad;
    if (sqlite3_open_v2(backup.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        PrefsRow::all_sound(db, bad)) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

class PrefsFaultTest : public TempDirTest {
 protected:
    void SetUp() override {
        TempDirTest::SetUp();
        path_ = file("save.db");
    }
    // A save with a few values and its backup, all on the disk.
    void make_save() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
        fs::create_directories(dir_);
        auto s = PrefsStore::open_file(path_);
        ASSERT_FALSE(s->is_memory());
        for (int i = 0; i < 5; ++i) s->set_int("kept" + std::to_string(i), 100 + i);
        s->request_backup();
        s->wait_for_background();
    }
    void expect_kept(const PrefsStore& s) {
        for (int i = 0; i < 5; ++i) EXPECT_EQ(s.get_int("kept" + std::to_string(i)), 100 + i) << i;
    }
    std::string path_;
    FaultyDisk disk_;
};

// The store opens, writes, backs up and closes on a disk that fails the Nth operation of a kind, for
// every N that the run reaches: what was on the disk stays, what a file store was given is on the
// disk once the fault has passed, a failure is told once, and nothing stops the game.
TEST_F(PrefsFaultTest, NoFaultOfTheDiskLosesCommittedDataOrStopsTheGame) {
    for (const Fault& f : kFaults) {
        int n = 1;
        for (; n <= kMostRounds; ++n) {
            SCOPED_TRACE(fault_name(f) + ", operation " + std::to_string(n));
            make_save();
            if (HasFatalFailure()) return;
            log_capture::clear();
            disk_.arm(f.op, n, f.error, "", f.times);
            bool on_disk = false;
            {
                auto s = PrefsStore::open_file(path_);
                on_disk = !s->is_memory();
                // A disk that cannot even be read at the start leaves the game on memory, and says so.
                if (on_disk) expect_kept(*s);
                else EXPECT_TRUE(log_capture::contains("kept in memory only"));
                for (int i = 0; i < 4; ++i) s->set_string("new" + std::to_string(i), std::string(3000, 'a' + i));
                s->delete_key("kept4");
                s->set_int("kept4", 104);
                s->request_backup();
                s->wait_for_background();
                EXPECT_LE(log_capture::count("Could not save"), 1);
                if (f.times == 0 && log_capture::contains("Could not save")) {
                    EXPECT_TRUE(log_capture::contains("the disk is full"));
                }
                disk_.disarm();
                s->set_int("after", 1);
            }
            const bool reached = disk_.injected() > 0;
            auto s = PrefsStore::open_file(path_);
            ASSERT_FALSE(s->is_memory());
            EXPECT_EQ(s->moved_aside_to(), "");
            expect_kept(*s);
            if (on_disk) {
                for (int i = 0; i < 4; ++i)
                    EXPECT_EQ(s->get_string("new" + std::to_string(i)), std::string(3000, 'a' + i));
                EXPECT_EQ(s->get_int("after"), 1);
            }
            if (HasFailure()) return;
            if (!reached) break;
        }
        EXPECT_LE(n, kMostRounds) << fault_name(f) << ": the run never got past the fault";
        EXPECT_GT(n, 1) << fault_name(f) << ": the run never met the fault";
    }
}

// The disk fails while the backup is copied, a disk filling up among the cases: the backup stays the
// whole old copy, the save is unharmed, the failure is told once and the next safe moment tries again.
TEST_F(PrefsFaultTest, ABackupCutShortByTheDiskKeepsTheOldCopy) {
    // The copy is synced by the store itself once whole, outside SQLite: no sync of its goes through here.
    for (const Fault& f : {Fault{Op::Write, ENOSPC, 0}, Fault{Op::Write, EIO, 1}, Fault{Op::Read, EIO, 1}}) {
        int n = 1;
        for (; n <= kMostRounds; ++n) {
            SCOPED_TRACE(fault_name(f) + ", operation " + std::to_string(n));
            make_save();
            if (HasFatalFailure()) return;
            const std::string old_backup = read_bytes(path_ + ".backup");
            auto s = PrefsStore::open_file(path_);
            s->set_int("kept0", 900);
            log_capture::clear();
            // Reads are those of the save, which the copy reads; the rest are the copy's own.
            disk_.arm(f.op, n, f.error, f.op == Op::Read ? "save.db" : ".backup.tmp", f.times);
            s->request_backup();
            s->wait_for_background();
            const bool reached = disk_.injected() > 0;
            if (f.times == 0) {
                // A second safe moment on a disk still full says nothing new.
                s->request_backup();
                s->wait_for_background();
                EXPECT_LE(log_capture::count("was not updated"), 1);
            }
            disk_.disarm();
            // A fault SQLite gets past (it reads some things again) may leave a whole new copy.
            if (read_bytes(path_ + ".backup") != old_backup) {
                EXPECT_EQ(backed_up(path_ + ".backup", "kept0"), 900);
                EXPECT_EQ(log_capture::count("was not updated"), 0);
            } else if (reached) {
                EXPECT_EQ(log_capture::count("was not updated"), 1);
                if (f.error == ENOSPC) {
                    EXPECT_TRUE(log_capture::contains("the disk is full"));
                }
            }
            EXPECT_EQ(s->get_int("kept0"), 900);
            s->request_backup();
            s->wait_for_background();
            if (reached) {
                EXPECT_FALSE(read_bytes(path_ + ".backup") == old_backup) << "the backup was never tried again";
            }
            s.reset();
            auto again = PrefsStore::open_file(path_);
            EXPECT_EQ(again->get_int("kept0"), 900);
            if (HasFailure()) return;
            if (!reached) break;
        }
        EXPECT_LE(n, kMostRounds) << fault_name(f);
        EXPECT_GT(n, 1) << fault_name(f);
    }
}

}  // namespace
}  // namespace qn
