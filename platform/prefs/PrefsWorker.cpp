/*
 * Does the slow upkeep of an SQLite save on a thread of its own: folding the write-ahead log back
 * into the file and copying the whole database to a backup. Callers raise flags under the mutex
 * and wake the thread; run() takes the flags, drops the lock and works through a second
 * connection, so asking for work does not wait for the disk. Finished work shows up as counters,
 * failures as text to be picked up later. On destruction, work already asked for is done before
 * the connection closes.
 */
#include "platform/prefs/PrefsWorker.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "platform/prefs/PrefsRow.hpp"

namespace qn {
namespace {

namespace fs = std::filesystem;

// Works through a new descriptor because fsync covers a file's data whoever wrote it; with
// O_DIRECTORY it flushes the directory's entries instead.
bool sync_path(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

void remove_quietly(const std::string& p) {
    std::error_code ec;
    fs::remove(p, ec);
}

}  // namespace

// Without SQLITE_OPEN_CREATE the file must already exist. SQLITE_OPEN_NOMUTEX forbids two threads
// from using db_ at once, so once the thread starts the connection belongs to it until the join.
PrefsWorker::PrefsWorker(std::string path, std::string backup_path)
    : path_(std::move(path)), backup_path_(std::move(backup_path)) {
    const int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                                   nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle; it holds the message, so the text is taken
        // before the close.
        error_ = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // The game thread's writes take precedence: a fold or a copy that finds the file busy waits a little.
    sqlite3_busy_timeout(db_, 200);
    thread_ = std::thread([this] { run(); });
}

PrefsWorker::~PrefsWorker() {
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    sqlite3_close(db_);
}

namespace {
std::int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

void PrefsWorker::note_commit(int log_pages) {
    last_commit_ns_.store(now_ns(), std::memory_order_relaxed);
    log_pages_.store(log_pages, std::memory_order_relaxed);
    // Only the first commit over the limit gets past the exchange; later ones return without
    // touching the mutex until run() clears the flag.
    if (log_pages < kFoldPages || fold_pending_.exchange(true)) return;
    {
        std::lock_guard lock(mutex_);
        fold_asked_ = true;
    }
    wake_.notify_one();
}

// Entered with the lock held; the wait releases it, so new requests can still be posted. Each pass
// reads the last commit time again, so fresh commits push the fold back: if kQuiet were 500 ms and
// the last commit 200 ms ago, it would wait 300 ms more. A log of kFoldAnywayPages ends the delay,
// or steady writing could postpone the fold for ever.
void PrefsWorker::wait_for_quiet(std::unique_lock<std::mutex>& lock) {
    for (;;) {
        if (log_pages_.load(std::memory_order_relaxed) >= kFoldAnywayPages) return;
        const auto since = std::chrono::nanoseconds(now_ns() - last_commit_ns_.load(std::memory_order_relaxed));
        if (since >= kQuiet) return;
        // Stopping folds at once: the store is closing and nothing more is written.
        if (wake_.wait_for(lock, kQuiet - since, [this] { return stop_; })) return;
    }
}

void PrefsWorker::request_backup() {
    {
        std::lock_guard lock(mutex_);
        backup_asked_ = true;
    }
    wake_.notify_one();
}

void PrefsWorker::wait_idle() {
    std::unique_lock lock(mutex_);
    // With no thread, after a failed open, nothing would ever clear the flags, so this returns at
    // once.
    idle_.wait(lock, [this] { return !thread_.joinable() || (!busy_ && !fold_asked_ && !backup_asked_); });
}

std::string PrefsWorker::take_problems() {
    // The flag spares the mutex when there is nothing to report; the text itself is only read
    // under the lock.
    if (!has_problems_.load(std::memory_order_relaxed)) return {};
    std::lock_guard lock(mutex_);
    has_problems_ = false;
    return std::exchange(problems_, {});
}

void PrefsWorker::note_problem(std::string what) {
    std::lock_guard lock(mutex_);
    // One of each until the game thread has reported them.
    if (problems_.find(what) != std::string::npos) return;
    if (!problems_.empty()) problems_ += "; ";
    problems_ += what;
    has_problems_ = true;
}

void PrefsWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || fold_asked_ || backup_asked_; });
        if (fold_asked_) {
            busy_ = true;
            wait_for_quiet(lock);
        }
        // Read after the quiet wait, so a backup asked for meanwhile joins this round.
        const bool fold_now = fold_asked_, backup_now = backup_asked_;
        if (!fold_now && !backup_now) break;  // stopping with nothing left to do
        fold_asked_ = backup_asked_ = false;
        busy_ = true;
        lock.unlock();
        if (fold_now) {
            // Cleared before the fold, not after: a commit landing during it could otherwise find
            // the flag set and its request would be dropped.
            fold_pending_ = false;  // commits from here on may ask again
            fold();
        }
        if (backup_now) backup();
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
}

void PrefsWorker::fold() {
    // Passive: copies what no reader still needs and never holds up the game thread's writes.
    const int rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        ++folds_;
    } else if ((rc & 0xff) != SQLITE_BUSY) {
        note_problem(fmt::format("folding the log back into {} failed: {}", path_, sqlite3_errmsg(db_)));
    }
}

void PrefsWorker::backup() {
    std::string error;
    if (copy_database(db_, backup_path_, error, true)) {
        ++backups_;
    } else {
        ++backups_failed_;
        note_problem(fmt::format("the backup {} was not updated: {}", backup_path_, error));
    }
}

// Builds and checks the copy under a temporary name and renames it over the target last, so on
// false the previous backup is untouched and error says why.
bool PrefsWorker::copy_database(sqlite3* from, const std::string& to, std::string& error, bool check_values) {
    const std::string tmp = to + ".tmp";
    for (const char* tail : {"", "-journal", "-wal", "-shm"}) remove_quietly(tmp + tail);
    sqlite3* dst = nullptr;
    int rc = sqlite3_open_v2(tmp.c_str(), &dst,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                             nullptr);
    bool ok = rc == SQLITE_OK;
    if (ok) {
        // A copy cut short is thrown away before the next one, so it needs no journal of its own.
        sqlite3_exec(dst, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        sqlite3_backup* b = sqlite3_backup_init(dst, "main", from, "main");
        if (!b) {
            ok = false;
        } else {
            // -1 copies all pages in one step, so the copy shows the save at a single moment.
            rc = sqlite3_backup_step(b, -1);
            ok = rc == SQLITE_DONE;
            if (!ok) error = (rc & 0xff) == SQLITE_FULL ? "the disk is full" : sqlite3_errstr(rc);
            sqlite3_backup_finish(b);
        }
        // The copy takes the save's log mode; a plain file needs no companions beside it when opened
        // (a reader with no right to make them could not open it otherwise).
        if (ok && (rc = sqlite3_exec(dst, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr)) != SQLITE_OK) {
            ok = false;
            error = (rc & 0xff) == SQLITE_FULL ? "the disk is full" : sqlite3_errmsg(dst);
        }
        if (ok) {
            sqlite3_stmt* st = nullptr;
            std::string check;
            // A sound file gives the single row "ok". If the check cannot run, the text stays
            // empty and the copy is rejected too.
            if (sqlite3_prepare_v2(dst, "PRAGMA quick_check(1)", -1, &st, nullptr) == SQLITE_OK &&
                sqlite3_step(st) == SQLITE_ROW) {
                const unsigned char* t = sqlite3_column_text(st, 0);
                check = t ? reinterpret_cast<const char*>(t) : "";
            }
            sqlite3_finalize(st);
            if (check != "ok") {
                ok = false;
                error = "the copy failed the integrity check: " + check;
            } else if (check_values) {
                std::string key;
                if (!PrefsRow::all_sound(dst, key)) {
                    ok = false;
                    error = fmt::format("the save holds a damaged value (key \"{}\"), so the backup is kept as it was",
                                        key);
                }
            }
        } else if (error.empty()) {
            // Reached with no text when sqlite3_backup_init fails, which leaves its error on the
            // destination.
            error = sqlite3_errmsg(dst);
        }
    } else {
        error = dst ? sqlite3_errmsg(dst) : sqlite3_errstr(rc);
    }
    sqlite3_close(dst);
    for (const char* tail : {"-journal", "-wal", "-shm"}) remove_quietly(tmp + tail);
    // With synchronous=OFF SQLite flushed nothing itself, so the data must reach the disk before
    // the rename makes it the backup.
    if (ok && !sync_path(tmp, O_RDONLY)) {
        ok = false;
        error = "syncing the copy failed";
    }
    if (ok && std::rename(tmp.c_str(), to.c_str()) != 0) {
        ok = false;
        error = std::error_code(errno, std::generic_category()).message();
    }
    if (!ok) {
        remove_quietly(tmp);
        return false;
    }
    // The rename itself must reach the disk, or a crash could leave the old copy (or none).
    const std::string dir = fs::path(to).parent_path().string();
    sync_path(dir.empty() ? "." : dir, O_RDONLY | O_DIRECTORY);
    return true;
}

}  // namespace qn
