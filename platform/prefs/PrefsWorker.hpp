#pragma once
// The save's slow work, on a thread of its own so that a write on the game thread stays a short append
// to the write-ahead log: folding that log back into the database (each fold syncs the file), and
// copying the whole save to its backup file.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace qn {

class PrefsWorker {
public:
    // Opens a second connection to the save at `path`; the backup goes to `backup_path`. Check ok().
    PrefsWorker(std::string path, std::string backup_path);
    // Finishes what was asked (a fold, a backup) and stops.
    ~PrefsWorker();
    PrefsWorker(const PrefsWorker&) = delete;
    PrefsWorker& operator=(const PrefsWorker&) = delete;

    bool ok() const { return db_ != nullptr; }
    // Why the worker could not start, when !ok().
    const std::string& error() const { return error_; }

    // After each commit on the game thread, with the log's length in pages. Cheap and never blocking on
    // the file: at most it wakes the thread.
    void note_commit(int log_pages);
    void request_backup();
    // Blocks until every request made so far is done (tests, and the store before it closes).
    void wait_idle();

    // Problems met on the thread since the last call, for the game thread to log; "" when none.
    // Cheap when there are none.
    std::string take_problems();

    std::uint64_t folds_done() const { return folds_.load(); }
    std::uint64_t backups_done() const { return backups_.load(); }
    std::uint64_t backups_failed() const { return backups_failed_.load(); }

    // Copies the save at `from` to `to` through a temporary file, synced and renamed into place, so that
    // `to` always holds a whole copy. The copy must pass the integrity check and, with `check_values`,
    // every value its checksum: a damaged save never replaces a sound backup. False with `error` set.
    static bool copy_database(sqlite3* from, const std::string& to, std::string& error, bool check_values);

 private:
    // Log pages from which a fold-back is due, and from which it no longer waits for a pause in the
    // writes (the fold's syncs slow the file system down for a writer running alongside).
    static constexpr int kFoldPages = 1000;
    static constexpr int kFoldAnywayPages = 10000;
    // The pause in the writes that a due fold-back waits for: longer than a frame, so that a game that
    // writes every frame folds only at kFoldAnywayPages, and longer than a writer's usual time off the
    // processor on a busy machine.
    static constexpr std::chrono::milliseconds kQuiet{100};

    void run();
    // Waits, unlocked, for a pause in the writes; false when stopping.
    void wait_for_quiet(std::unique_lock<std::mutex>& lock);
    void fold();
    void backup();
    void note_problem(std::string what);

    sqlite3* db_ = nullptr;
    std::string path_;
    std::string backup_path_;
    std::string error_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    bool fold_asked_ = false;
    bool backup_asked_ = false;
    bool busy_ = false;
    bool stop_ = false;
    std::string problems_;
    std::atomic<bool> has_problems_{false};
    std::atomic<bool> fold_pending_{false};
    std::atomic<int> log_pages_{0};
    std::atomic<std::int64_t> last_commit_ns_{0};
    std::atomic<std::uint64_t> folds_{0};
    std::atomic<std::uint64_t> backups_{0};
    std::atomic<std::uint64_t> backups_failed_{0};
    std::thread thread_;
};

}  // namespace qn
