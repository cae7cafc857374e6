#pragma once
// A disk that fails on cue: an SQLite VFS over the system's own that makes the Nth read, write, sync or
// lock fail with the error a real disk gives (EIO, ENOSPC, EBUSY), the way SQLite's own tests inject
// faults. While it lives it is the default VFS, so every connection of the store goes through it.
#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <string>

namespace qn::prefs_test {

class FaultyDisk {
 public:
    enum class Op { Read, Write, Sync, Lock };

    FaultyDisk();
    ~FaultyDisk();
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    // From now on the `nth` operation of kind `op` (counting from 1) on a file whose name contains
    // `only` fails with `error` (EIO, ENOSPC or EBUSY), and so do the `times - 1` after it; `times` 0
    // keeps failing until disarm(), as a full disk does.
    void arm(Op op, int nth, int error, std::string only = "", int times = 1);
    void disarm();
    // Faults injected since the last arm.
    int injected() const { return injected_.load(); }

    static const char* name(Op op);

 private:
    struct File;
    static int x_open(sqlite3_vfs*, sqlite3_filename, sqlite3_file*, int, int*);
    static int x_delete(sqlite3_vfs*, const char*, int);
    static int x_access(sqlite3_vfs*, const char*, int, int*);
    static int x_full_pathname(sqlite3_vfs*, const char*, int, char*);
    static int x_randomness(sqlite3_vfs*, int, char*);
    static int x_sleep(sqlite3_vfs*, int);
    static int x_current_time(sqlite3_vfs*, double*);
    static int x_get_last_error(sqlite3_vfs*, int, char*);
    static int x_current_time_int64(sqlite3_vfs*, sqlite3_int64*);

    // SQLite's result for the operation, or SQLITE_OK to let it through.
    int fault(Op op, const std::string& file);

    sqlite3_vfs vfs_{};
    sqlite3_vfs* real_ = nullptr;
    std::mutex mutex_;
    bool armed_ = false;
    Op op_ = Op::Read;
    int nth_ = 0, error_ = 0, times_ = 0, seen_ = 0;
    std::string only_;
    std::atomic<int> injected_{0};
};

}  // namespace qn::prefs_test
