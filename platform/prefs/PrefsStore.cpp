/*
 * Keeps the game's values in a map in memory and mirrors each change into an SQLite file, so the
 * game can go on when the file fails. open_file probes the file, sets aside what it cannot use,
 * restores the backup or starts fresh, and otherwise hands back a store with no database. Failed
 * writes are noted in unsaved_ and unsaved_all_ and tried again after a write that succeeds, at a
 * backup request and on closing. A PrefsWorker folds the log into the file and makes backups, and
 * its results are polled from here.
 */
#include "platform/prefs/PrefsStore.hpp"

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/log/Log.hpp"
#include "platform/prefs/PrefsWorker.hpp"

namespace qn {
namespace {

namespace fs = std::filesystem;

// Marks a file as ours, so another program's database is set aside instead of written into.
constexpr std::int64_t kApplicationId = 0x516E5356;  // "QnSV"
// Format 2 keeps a checksum with every row; format 1 files are brought up to it when opened.
constexpr std::int64_t kFormatVersion = 2;
// Files from this format up to kFormatVersion are opened; a file outside that range counts as
// foreign.
constexpr std::int64_t kOldestFormat = 1;

constexpr std::string_view kMemoryOnly = "the game goes on, but progress is kept in memory only and will not be saved";

// get_string_ref returns a reference, so a miss needs a string that outlives the call.
const std::string& empty_string() {
    static const std::string s;
    return s;
}

}  // namespace

namespace prefs_detail {
// The verdict decides what open_file does: a Damaged or Foreign file is moved aside and replaced,
// while an Unusable one stays where it is and the game runs from memory.
enum class Verdict { Ok, Damaged, Foreign, Unusable };
// The outcome of one attempt to open a save. The defaults mean success, so `return {}` reports
// that all went well.
struct Probe {
    Verdict verdict = Verdict::Ok;
    std::string reason;
    // The failure has been logged already.
    bool reported = false;
    // An I/O error or a busy file, which may pass.
    bool transient = false;
};
}  // namespace prefs_detail

namespace {

using prefs_detail::Probe;
using prefs_detail::Verdict;

// Sorts an SQLite error into a verdict. It must run before the connection is used again or closed,
// since sqlite3_errmsg tells only of the latest call.
Probe from_error(sqlite3* db, int rc, std::string_view doing) {
    Probe p;
    // Extended codes carry the primary one in the low byte: SQLITE_IOERR_SHORT_READ is 522, and
    // 522 & 0xff is 10, SQLITE_IOERR. That is why the short read is compared whole: it means a
    // truncated file, while other I/O errors may pass.
    const int primary = rc & 0xff;
    const bool damaged = primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT ||
                         rc == SQLITE_IOERR_SHORT_READ;
    p.verdict = damaged ? Verdict::Damaged : Verdict::Unusable;
    p.transient = !damaged && (primary == SQLITE_IOERR || primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
    p.reason = fmt::format("{} failed: {}", doing, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    return p;
}

// Runs a statement that yields one integer; false (and rc set) on error.
bool query_int(sqlite3* db, const char* sql, std::int64_t& out, int& rc) {
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) return false;
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        out = sqlite3_column_int64(st, 0);
        rc = SQLITE_OK;
    }
    // A statement that gave no row leaves SQLITE_DONE in rc, which counts as failure below.
    sqlite3_finalize(st);
    return rc == SQLITE_OK;
}

bool exec(sqlite3* db, const char* sql, int& rc) {
    rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK;
}

// "ok", or what SQLite's quick check found; false when the check itself could not run.
bool quick_check(sqlite3* db, std::string& result, int& rc) {
    sqlite3_stmt* st = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr);
    if (rc != SQLITE_OK) return false;
    rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(st, 0);
        result = t ? reinterpret_cast<const char*>(t) : "";
        // Keeps the finding on one line of the log.
        std::replace(result.begin(), result.end(), '\n', ' ');
    }
    sqlite3_finalize(st);
    return rc == SQLITE_ROW;
}

std::string utc_stamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// Looks at a link itself, not its target, so a dangling link still occupies its name. A lookup
// that fails reads as absent.
bool exists(const std::string& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// The log and index go with the file, or SQLite could take them for those of the next file at this
// path.
void remove_with_companions(const std::string& path) {
    std::error_code ec;
    for (const char* tail : {"", "-wal", "-shm"}) fs::remove(path + tail, ec);
}

std::string utc_time_of(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "an unknown time";
    std::tm tm{};
    gmtime_r(&st.st_mtime, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return buf;
}

// Renames the file (with its write-ahead log and index) to a free "<path>.damaged-<stamp>[-n]".
// Returns the new path, or "" with `error` set.
std::string move_aside(const std::string& path, std::string& error) {
    const std::string base = path + ".damaged-" + utc_stamp();
    std::string target = base;
    // The stamp counts whole seconds, so a second move within the same second gets "-1", the next
    // "-2". All three names must be free, because rename silently replaces an existing target.
    for (int n = 1; exists(target) || exists(target + "-wal") || exists(target + "-shm"); ++n) {
        target = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        error = ec.message();
        return "";
    }
    // A log left next to a fresh file would be replayed into it, so it must go along or we stop here.
    if (exists(path + "-wal")) {
        fs::rename(path + "-wal", target + "-wal", ec);
        if (ec) {
            error = fmt::format("moved the file to {} but not its log {}-wal: {}", target, path, ec.message());
            return "";
        }
    }
    // A failure here is ignored: SQLite can rebuild the index from the log.
    if (exists(path + "-shm")) fs::rename(path + "-shm", target + "-shm", ec);
    return target;
}

// A backup opened for reading, with its format; null (and `why` set) when it is not a save of ours.
struct BackupReader {
    sqlite3* db = nullptr;
    std::int64_t format = 0;

    BackupReader(const std::string& path, std::string& why) {
        // No path means no backup; `why` keeps the text the caller put there.
        if (path.empty()) return;
        int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE,
                                 nullptr);
        std::int64_t app_id = 0, rows = 0;
        // Counting the rows also proves that the prefs table exists and can be walked, which the
        // two header values do not.
        const bool ok = rc == SQLITE_OK && query_int(db, "PRAGMA application_id", app_id, rc) &&
                        query_int(db, "PRAGMA user_version", format, rc) &&
                        query_int(db, "SELECT count(*) FROM prefs", rows, rc);
        if (!ok) {
            why = fmt::format("the backup {} is unusable too: {}", path, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        } else if (app_id != kApplicationId || format < kOldestFormat || format > kFormatVersion) {
            why = fmt::format("the backup {} is not a save this game reads", path);
        } else {
            // The one way out that keeps the connection. Both failures fall through to close,
            // which is needed even after a failed open, as SQLite usually hands out a handle then
            // too.
            return;
        }
        close();
    }
    ~BackupReader() { close(); }
    BackupReader(const BackupReader&) = delete;
    BackupReader& operator=(const BackupReader&) = delete;
    void close() {
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    // The backup's sound copy of `key`; false when it has none.
    bool find(const std::string& key, PrefsRow& row) const {
        if (!db) return false;
        // Format 1 has no sum column, and naming it would make the prepare fail.
        const char* sql = format >= 2 ? "SELECT key, type, value, sum FROM prefs WHERE key = ?1"
                                      : "SELECT key, type, value FROM prefs WHERE key = ?1";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return false;
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        const bool ok = sqlite3_step(st) == SQLITE_ROW && PrefsRow::read(st, format >= 2, row);
        sqlite3_finalize(st);
        return ok;
    }

    bool all_sound() const {
        std::string first_bad;
        return db && PrefsRow::all_sound(db, first_bad);
    }
};

}  // namespace

// With no database attached, put and the deletes stop at their db_ check, so the map is all there
// is.
std::unique_ptr<PrefsStore> PrefsStore::open_memory() { return std::unique_ptr<PrefsStore>(new PrefsStore()); }

// Tries an absolute XDG_DATA_HOME, then HOME, then the user's passwd entry. An empty result makes
// open_file keep the game in memory only.
std::string PrefsStore::default_path() {
    // The XDG base directory rules say relative values are to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "quennel" / "save.db").string();
    const char* home = std::getenv("HOME");
    std::string home_dir = home && home[0] ? home : "";
    if (home_dir.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home_dir = pw->pw_dir;
    }
    if (home_dir.empty()) return "";
    return (fs::path(home_dir) / ".local" / "share" / "quennel" / "save.db").string();
}

// Gives back a store in each case; when the file cannot be used, that store has no database and
// the reason has been logged. The checks that touch nothing but the folder and the file's type
// come before SQLite opens or creates anything.
std::unique_ptr<PrefsStore> PrefsStore::open_file(const std::string& path) {
    std::unique_ptr<PrefsStore> store(new PrefsStore());
    if (path.empty()) {
        log_error("No save location is known; {}", kMemoryOnly);
        return store;
    }
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
        if (ec) {
            log_error("Cannot use save folder {}: {}; {}", parent.string(), ec.message(), kMemoryOnly);
            return store;
        }
    }
    // The log and the backup are files beside the save: a folder we cannot write is no place for it.
    if (const std::string folder = parent.empty() ? "." : parent.string(); ::access(folder.c_str(), W_OK | X_OK) != 0) {
        log_error("Cannot use save folder {}: it cannot be written ({}); {}", folder, std::strerror(errno),
                  kMemoryOnly);
        return store;
    }
    // fs::status follows links, so a link to a regular file passes, and so does a missing file,
    // which is created later.
    if (const fs::file_type t = fs::status(path, ec).type(); t != fs::file_type::not_found && t != fs::file_type::regular) {
        log_error("Cannot use save file {}: it is not a regular file; {}", path, kMemoryOnly);
        return store;
    }

    Probe probe = store->open_database(path);
    // A read or lock that failed once is worth another try before the game lets go of the file.
    for (int retry = 0; retry < 2 && probe.transient; ++retry) {
        // open_database overwrites db_, so the previous handle has to be closed first. With the
        // first attempt this makes three tries at most.
        store->close_database();
        probe = store->open_database(path);
    }
    if (probe.verdict == Verdict::Ok && store->created_ && exists(path + ".backup")) {
        // A save that is gone or empty beside its backup is a lost game, not a new one: a fresh game
        // here would soon be copied over the backup.
        store->close_database();
        // What goes here is only the empty schema just made: created_ is set when the file had no
        // application id, no version and no tables.
        remove_with_companions(path);
        probe = store->replace_from_backup(path, fmt::format("Save file {} is missing or empty", path));
    } else if (probe.verdict == Verdict::Damaged || probe.verdict == Verdict::Foreign) {
        store->close_database();
        std::string error;
        const std::string aside = move_aside(path, error);
        if (aside.empty()) {
            log_error("Save file {} cannot be used ({}) and could not be moved aside ({}); it is left untouched; {}",
                      path, probe.reason, error, kMemoryOnly);
            store->path_.clear();
            return store;
        }
        store->moved_aside_to_ = aside;
        probe = store->replace_from_backup(
            path, fmt::format("Save file {} cannot be used ({}); moved it to {}", path, probe.reason, aside));
    }
    if (probe.verdict != Verdict::Ok) {
        store->close_database();
        store->path_.clear();
        // replace_from_backup logs its own failure to copy, and `reported` keeps that from being
        // told twice.
        if (!probe.reported) log_error("Cannot use save file {}: {}; {}", path, probe.reason, kMemoryOnly);
        return store;
    }
    // Comes last, so the worker does not copy a file over the backup before that file has been
    // opened and checked.
    store->start_worker();
    return store;
}

// Fills the place of a lost save; the caller must have cleared `path` first. A backup that copies
// and opens is used. A good backup that cannot be copied ends in memory only, so that it survives.
// With no backup, or an unusable one, a fresh save is created. `what_happened` opens the log line,
// so a single entry tells the whole story.
Probe PrefsStore::replace_from_backup(const std::string& path, const std::string& what_happened) {
    const std::string backup = path + ".backup";
    std::string why;
    Restore r = restore_backup(path, why);
    if (r == Restore::Restored) {
        Probe restored = open_database(path);
        if (restored.verdict == Verdict::Ok) {
            restored_ = true;
            log_error("{}; restored the backup {} of {}", what_happened, backup, utc_time_of(backup));
            return restored;
        }
        // A copy that will not open puts the blame on the backup: the copy is deleted and the code
        // below moves the backup aside and starts fresh.
        close_database();
        remove_with_companions(path);
        r = Restore::Unusable;
        why = "the restored backup did not open: " + restored.reason;
    }
    if (r == Restore::NotCopied) {
        // The backup is sound: a fresh save now would be copied over it, so nothing is written.
        values_.clear();
        log_error("{}; its backup {} could not be put in its place ({}); {}", what_happened, backup, why, kMemoryOnly);
        return {Verdict::Unusable, why, true};
    }
    std::string backup_aside;
    if (r == Restore::Unusable) {
        // Kept for whoever wants to look into it; the fresh game's backups go to a file of their own.
        std::string error;
        backup_aside = move_aside(backup, error);
        why += backup_aside.empty() ? fmt::format("; it could not be moved aside: {}", error)
                                    : fmt::format("; moved it to {}", backup_aside);
    }
    log_error("{}; started a fresh save{}", what_happened, why.empty() ? "" : " (" + why + ")");
    // Nothing is left at the path, so this creates a new file.
    return open_database(path);
}

// Separates a backup that is itself bad (Unusable) from a failure to write the copy (NotCopied),
// because the caller moves the first aside and must leave the second alone.
PrefsStore::Restore PrefsStore::restore_backup(const std::string& path, std::string& why) {
    const std::string backup = path + ".backup";
    if (!exists(backup)) return Restore::NoBackup;
    BackupReader src(backup, why);
    if (!src.db) return Restore::Unusable;
    std::string error;
    if (!PrefsWorker::copy_database(src.db, path, error, false)) {
        why = fmt::format("the backup {} could not be copied: {}", backup, error);
        // A half-written copy must not stay. With the path empty, the next start again finds a
        // missing save beside a backup and tries the restore once more.
        remove_with_companions(path);
        return Restore::NotCopied;
    }
    return Restore::Restored;
}

void PrefsStore::start_worker() {
    if (!db_) return;
    worker_ = std::make_unique<PrefsWorker>(path_, backup_path());
    if (!worker_->ok()) {
        log_warning("Save file {}: no background connection ({}); the log is folded back during writes and no "
                    "backup is kept",
                    path_, worker_->error());
        // The log hook has not been set yet, so SQLite's own automatic checkpoint remains in force
        // for a store without a worker.
        worker_.reset();
        return;
    }
    // Replaces SQLite's fold-back inside the write that fills the log. The log file keeps its largest
    // size and is written over from the start after a fold: cutting it back would be file system work
    // inside a write.
    sqlite3_wal_hook(db_, &PrefsStore::on_log_commit, this);
    // The first backup does not wait for a request or a change.
    if (!exists(backup_path())) worker_->request_backup();
}

// Runs inside the write that has just committed, so it only passes on the log's page count. SQLite
// hands the return value on as the write's result, so anything but SQLITE_OK would make a
// committed write look failed. worker_ must exist for as long as the hook is set.
int PrefsStore::on_log_commit(void* self, sqlite3*, const char*, int pages) {
    static_cast<PrefsStore*>(self)->worker_->note_commit(pages);
    return SQLITE_OK;
}

void PrefsStore::request_backup() {
    if (!worker_) return;
    // Has to come first: a failed backup found here raises changes_since_backup_ to at least 1,
    // which gets a new request past the check below.
    report_background();
    // A safe moment is also one to try again what a failing disk refused.
    if (failing_ && db_) {
        // Cleared beforehand because retry_unsaved only ever sets it: still false afterwards means
        // that everything went through. The retry comes before the backup request, so the backup
        // can include the mended values.
        failing_ = false;
        retry_unsaved();
        if (!failing_) log_info("Saving to {} works again; the changes that had failed are saved", path_);
    }
    if (changes_since_backup_ == 0) return;
    changes_since_backup_ = 0;
    worker_->request_backup();
}

// Blocks until the worker is idle, then logs what it ran into.
void PrefsStore::wait_for_background() {
    if (!worker_) return;
    worker_->wait_idle();
    report_background();
}

std::uint64_t PrefsStore::folds_done() const { return worker_ ? worker_->folds_done() : 0; }
std::uint64_t PrefsStore::backups_done() const { return worker_ ? worker_->backups_done() : 0; }

// Compares the worker's counters with those last seen. Polling from the store's own calls keeps
// the logging and changes_since_backup_ on the caller's side rather than in the worker.
void PrefsStore::report_background() {
    if (!worker_) return;
    if (const std::uint64_t done = worker_->backups_done(); done != backups_seen_) {
        backups_seen_ = done;
        reported_problems_.clear();  // a backup went through: the next problem is news again
    }
    // A backup that failed is due again at the next safe moment, changed or not.
    if (const std::uint64_t failed = worker_->backups_failed(); failed != backup_failures_seen_) {
        backup_failures_seen_ = failed;
        // Raises 0 to 1 and leaves a larger count alone, so 7 pending changes stay 7.
        changes_since_backup_ = std::max<std::uint64_t>(changes_since_backup_, 1);
    }
    std::string problems = worker_->take_problems();
    // The same text is logged once, until a backup succeeds and clears it.
    if (problems.empty() || problems == reported_problems_) return;
    log_error("Save file {}: {}; the save itself is unharmed", path_, problems);
    reported_problems_ = std::move(problems);
}

// Opens or creates the file, proves that it is ours and intact, and loads its rows into values_.
// Identity and integrity are checked before the journal mode is switched, since that already
// writes to the file. After a failure db_ may still be open, and the caller has to call
// close_database.
Probe PrefsStore::open_database(const std::string& path) {
    values_.clear();
    path_ = path;
    created_ = false;
    format_ = 0;
    const bool existed = exists(path);
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    // An existing file is never created anew: if it vanishes meanwhile that is an error, not a fresh start.
    if (!existed) flags |= SQLITE_OPEN_CREATE;
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    // db_ is passed along because a failed open usually still gives a handle that holds the
    // message.
    if (rc != SQLITE_OK) return from_error(db_, rc, "opening");
    // Waits up to two seconds for another connection's lock before a call fails as busy.
    sqlite3_busy_timeout(db_, 2000);
    // SQLite quietly falls back to read-only access when a file is write-protected, so the open
    // above can succeed and still be no use for saving.
    if (sqlite3_db_readonly(db_, "main") == 1) return {Verdict::Unusable, "the file is read-only"};
    // Until the file proves to be ours, closing must not checkpoint anything into it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    std::int64_t app_id = 0, version = 0, objects = 0;
    if (!query_int(db_, "PRAGMA application_id", app_id, rc)) return from_error(db_, rc, "reading the header");
    if (!query_int(db_, "PRAGMA user_version", version, rc)) return from_error(db_, rc, "reading the header");
    if (!query_int(db_, "SELECT count(*) FROM sqlite_schema", objects, rc)) {
        return from_error(db_, rc, "reading the schema");
    }

    // All three must be zero. Another program's database may well have id 0 and version 0, but its
    // tables make `objects` positive, so it goes on to the Foreign check instead of being written
    // into.
    if (app_id == 0 && version == 0 && objects == 0) {
        // A new file, or one whose creation was cut short: nothing in it to keep.
        Probe p = init_schema();
        if (p.verdict != Verdict::Ok) return p;
        created_ = true;
        version = kFormatVersion;
    } else {
        if (app_id != kApplicationId) {
            return {Verdict::Foreign, fmt::format("it is not a Quennel save: application id {}", app_id)};
        }
        // A save from a newer format also ends here, and is moved aside whole rather than read by
        // halves.
        if (version < kOldestFormat || version > kFormatVersion) {
            return {Verdict::Foreign,
                    fmt::format("it has save format {}, this game reads format {}", version, kFormatVersion)};
        }
        std::string check;
        if (!quick_check(db_, check, rc)) return from_error(db_, rc, "checking the file");
        if (check != "ok") return {Verdict::Damaged, "it failed the integrity check: " + check};
    }
    format_ = version;

    std::string mode;
    {
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db_, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(st, 0);
            mode = t ? reinterpret_cast<const char*>(t) : "";
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW) return from_error(db_, rc, "switching to write-ahead logging");
    }
    if (mode != "wal") log_warning("Save file {} stays in journal mode \"{}\": write-ahead logging is not available", path, mode);
    // With write-ahead logging, NORMAL syncs at a checkpoint and not at each commit: a power cut
    // may lose the latest writes but does not corrupt the file.
    if (!exec(db_, "PRAGMA synchronous=NORMAL", rc)) return from_error(db_, rc, "setting the sync mode");
    if (format_ < kFormatVersion) {
        Probe p = upgrade_format();
        if (p.verdict != Verdict::Ok) return p;
    }
    if (!prepare_statements()) {
        // A plain SQLITE_ERROR from a prepare means that the SQL does not fit the schema, such as
        // a missing table or column, so the file counts as damaged. Other codes are sorted by
        // from_error.
        rc = sqlite3_extended_errcode(db_);
        if (rc != SQLITE_ERROR) return from_error(db_, rc, "preparing the statements");
        return {Verdict::Damaged, fmt::format("the preferences table is missing or malformed: {}", sqlite3_errmsg(db_))};
    }
    Probe p = load_rows();
    if (p.verdict != Verdict::Ok) return p;
    // The file has passed, so closing may fold the log into it again.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {};
}

Probe PrefsStore::init_schema() {
    int rc = 0;
    // Journal mode first: it cannot change inside a transaction.
    exec(db_, "PRAGMA journal_mode=WAL", rc);
    // The table, id and version appear in one transaction. If it is cut short, the file still
    // shows zeros in all three checks of open_database, and the next start simply creates the
    // schema again.
    const std::string script =
        "BEGIN IMMEDIATE;"
        "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value,"
        " sum INTEGER) WITHOUT ROWID;"
        "PRAGMA application_id=" +
        std::to_string(kApplicationId) + ";PRAGMA user_version=" + std::to_string(kFormatVersion) + ";COMMIT;";
    if (!exec(db_, script.c_str(), rc)) {
        Probe p = from_error(db_, rc, "creating the save");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        // There is nothing in the file worth moving aside, whatever the code says. `transient` is
        // kept, so a busy file still gets its retries.
        p.verdict = Verdict::Unusable;
        return p;
    }
    return {};
}

// Format 1 had no checksums: each row gets its own, in one transaction. Rows that did not read as a
// value of their type (they read as never written then too) go.
Probe PrefsStore::upgrade_format() {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        if (sqlite3_extended_errcode(db_) != SQLITE_ERROR) return from_error(db_, rc, "reading the preferences");
        return {Verdict::Damaged,
                fmt::format("the preferences table is missing or malformed: {}", sqlite3_errmsg(db_))};
    }
    // Rows are collected before anything is written, because the same table is changed below and
    // because `fail` hands them to the game if that goes wrong.
    std::vector<PrefsRow> rows;
    int malformed = 0;
    std::string first_malformed;
    PrefsRow row;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (PrefsRow::read(st, false, row)) {
            rows.push_back(std::move(row));
        } else if (malformed++ == 0) {
            first_malformed = row.key;
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return from_error(db_, rc, "reading the preferences");

    const auto fail = [&](int code) {
        // Built before the rollback and the close, which would replace the message. Unusable
        // leaves the file in place, still in its old format.
        Probe p = from_error(db_, code, fmt::format("bringing it up from save format {}", format_));
        p.verdict = Verdict::Unusable;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        close_database();
        // The game still starts from the save, in memory.
        for (PrefsRow& r : rows) values_.insert_or_assign(std::move(r.key), std::move(r.value));
        return p;
    };
    // IMMEDIATE takes the write lock at once, so a busy file fails here, before any row is
    // changed.
    if (!exec(db_, "BEGIN IMMEDIATE; ALTER TABLE prefs ADD COLUMN sum INTEGER", rc)) return fail(rc);
    // Only possible now: the upsert names the sum column that was just added.
    if (!prepare_statements()) return fail(sqlite3_extended_errcode(db_));
    for (const PrefsRow& r : rows) {
        if (!write_row(r.key, r.value)) return fail(sqlite3_extended_errcode(db_));
    }
    // Rows that were written again have a sum by now, so NULL marks the malformed ones: of 10 rows
    // with 2 malformed, 8 are kept. The version changes in the same transaction, so no file claims
    // format 2 without its sums.
    const std::string finish =
        "DELETE FROM prefs WHERE sum IS NULL; PRAGMA user_version=" + std::to_string(kFormatVersion) + "; COMMIT";
    if (!exec(db_, finish.c_str(), rc)) return fail(rc);
    if (malformed > 0) {
        log_warning("Save file {}: dropped {} malformed entries (the first is key \"{}\"); they read as never written",
                    path_, malformed, first_malformed);
    }
    format_ = kFormatVersion;
    return {};
}

// May be called again, as it is after an upgrade: the old statements are finalized first, which
// does nothing for null ones. It stops at the first failure and leaves the later pointers null.
bool PrefsStore::prepare_statements() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    sqlite3_finalize(erase_all_);
    upsert_ = erase_ = erase_all_ = nullptr;
    return sqlite3_prepare_v3(db_,
                              "INSERT INTO prefs(key, type, value, sum) VALUES(?1, ?2, ?3, ?4) ON CONFLICT(key)"
                              " DO UPDATE SET type = excluded.type, value = excluded.value, sum = excluded.sum",
                              -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &erase_,
                              nullptr) == SQLITE_OK &&
           sqlite3_prepare_v3(db_, "DELETE FROM prefs", -1, SQLITE_PREPARE_PERSISTENT, &erase_all_, nullptr) ==
               SQLITE_OK;
}

Probe PrefsStore::load_rows() {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, type, value, sum FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return from_error(db_, rc, "reading the preferences");
    std::vector<std::string> damaged;
    PrefsRow row;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (PrefsRow::read(st, true, row)) {
            values_.insert_or_assign(std::move(row.key), std::move(row.value));
        } else {
            damaged.push_back(std::move(row.key));
        }
    }
    // The read must end before mend_damaged starts to write to the same table.
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        // Half a game must not be left behind for a store that then runs from memory.
        values_.clear();
        return from_error(db_, rc, "reading the preferences");
    }
    return damaged.empty() ? Probe{} : mend_damaged(damaged);
}

// One damaged value is taken from the backup. Several suggest wider damage: the whole backup takes
// the file's place, when every value in it is sound; otherwise each is taken from it where it can be.
Probe PrefsStore::mend_damaged(const std::vector<std::string>& keys) {
    const std::string backup = backup_path();
    std::string why = "there is no backup";
    const BackupReader src(exists(backup) ? backup : std::string(), why);
    // Returning Damaged makes open_file move the save aside and put the whole backup in its place.
    // A single bad key does not get here, as that would also undo newer values that are sound.
    if (keys.size() > 1 && src.all_sound()) {
        return {Verdict::Damaged, fmt::format("{} stored values fail their checksums (the first is key \"{}\")",
                                              keys.size(), keys.front())};
    }
    std::size_t restored = 0;
    PrefsRow row;
    for (const std::string& key : keys) {
        const bool found = src.find(key, row);
        if (found) {
            ++restored;
            values_.insert_or_assign(key, row.value);
        }
        // A key without a sound copy is erased, so the damage is not found again at the next
        // start. If the file refuses either change, the key waits in unsaved_.
        if (!(found ? write_row(key, row.value) : erase_row(key))) unsaved_.insert(key);
    }
    const std::string from = fmt::format("the backup {} of {}", backup, utc_time_of(backup));
    const std::string none = src.db ? "the backup " + backup + " has no sound copy" : why;
    if (keys.size() == 1) {
        log_error("Save file {}: the stored value of \"{}\" was damaged; {}", path_, keys.front(),
                  restored ? "restored it from " + from : "it reads as never written (" + none + ")");
    } else if (src.db) {
        log_error(
            "Save file {}: {} stored values were damaged (the first is key \"{}\"); restored {} from {}, the "
            "rest read as never written",
            path_, keys.size(), keys.front(), restored, from);
    } else {
        log_error(
            "Save file {}: {} stored values were damaged (the first is key \"{}\"); they read as never "
            "written ({})",
            path_, keys.size(), keys.front(), none);
    }
    // Sets failing_, without which neither the next good write nor a backup request would try
    // these keys again.
    if (!unsaved_.empty()) note_failure(keys.front());
    return {};
}

// sqlite3_close refuses while statements are open, so those go first. The pointers are cleared,
// which makes a second call harmless.
void PrefsStore::close_database() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(erase_);
    sqlite3_finalize(erase_all_);
    upsert_ = erase_ = erase_all_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

PrefsStore::~PrefsStore() {
    if (worker_) {
        worker_.reset();  // finishes a fold or backup under way; the last connection folds the rest
        // The hook uses worker_, which is null from here on, and the retry below still writes.
        sqlite3_wal_hook(db_, nullptr, nullptr);
    }
    if (db_ && (unsaved_all_ || !unsaved_.empty())) {
        // The last chance for changes that failed earlier.
        retry_unsaved();
        if (unsaved_all_ || !unsaved_.empty()) {
            // A pending delete-all counts as one change.
            log_error("Save file {}: {} changes could not be saved before closing", path_,
                      unsaved_.size() + (unsaved_all_ ? 1 : 0));
        }
    }
    close_database();
}

int PrefsStore::get_int(std::string_view key) const {
    const int* v = find_as<int>(key);
    return v ? *v : 0;
}

float PrefsStore::get_float(std::string_view key) const {
    const float* v = find_as<float>(key);
    return v ? *v : 0.0f;
}

std::string PrefsStore::get_string(std::string_view key) const { return get_string_ref(key); }

const std::string& PrefsStore::get_string_ref(std::string_view key) const {
    const std::string* v = find_as<std::string>(key);
    return v ? *v : empty_string();
}

// Looks at the key alone, whatever type its value has.
bool PrefsStore::has_key(std::string_view key) const { return values_.find(key) != values_.end(); }

// Naming the alternative fixes the type code that is stored, instead of leaving it to conversions.
void PrefsStore::set_int(std::string_view key, int v) { put(key, Value(std::in_place_type<int>, v)); }
void PrefsStore::set_float(std::string_view key, float v) { put(key, Value(std::in_place_type<float>, v)); }
void PrefsStore::set_string(std::string_view key, std::string_view v) {
    put(key, Value(std::in_place_type<std::string>, v));
}

// Memory is updated first, so the game sees the new value even if the file refuses it. `v` has
// been moved from by the time of the write, which therefore uses the map's copy.
void PrefsStore::put(std::string_view key, Value v) {
    auto it = values_.find(key);
    if (it == values_.end()) {
        it = values_.emplace(std::string(key), std::move(v)).first;
    } else {
        it->second = std::move(v);
    }
    if (!db_) return;
    ++changes_since_backup_;
    report_background();
    if (write_row(key, it->second)) {
        // An earlier failure for this key is now out of date. It is dropped before note_success,
        // which would otherwise write the key a second time.
        if (auto u = unsaved_.find(key); u != unsaved_.end()) unsaved_.erase(u);
        note_success();
    } else {
        unsaved_.emplace(key);
        note_failure(key);
    }
}

void PrefsStore::delete_key(std::string_view key) {
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    if (!db_) return;
    ++changes_since_backup_;
    if (erase_row(key)) {
        if (auto u = unsaved_.find(key); u != unsaved_.end()) unsaved_.erase(u);
        note_success();
    } else {
        // The key has no value in the map any more, which is how retry_unsaved knows to erase the
        // row rather than write it.
        unsaved_.emplace(key);
        note_failure(key);
    }
}

void PrefsStore::delete_all() {
    values_.clear();
    if (!db_) return;
    ++changes_since_backup_;
    // Clearing the table covers the pending single keys; if that fails, unsaved_all_ stands for
    // all of them.
    unsaved_.clear();
    const int rc = sqlite3_step(erase_all_);
    sqlite3_reset(erase_all_);
    unsaved_all_ = rc != SQLITE_DONE;
    if (unsaved_all_) {
        note_failure("(delete all)");
    } else {
        note_success();
    }
}

bool PrefsStore::write_row(std::string_view key, const Value& v) {
    PrefsRow::bind(upsert_, key, v);
    const int rc = sqlite3_step(upsert_);
    // Resetting at once ends the statement, so it holds no lock and can be bound again. The result
    // was taken from the step before it.
    sqlite3_reset(upsert_);
    return rc == SQLITE_DONE;
}

bool PrefsStore::erase_row(std::string_view key) {
    // A null pointer would bind as NULL, and `key = NULL` matches no row, so the entry stored
    // under "" would stay.
    sqlite3_bind_text(erase_, 1, key.data() ? key.data() : "", static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(erase_);
    sqlite3_reset(erase_);
    return rc == SQLITE_DONE;
}

void PrefsStore::note_failure(std::string_view what) {
    // A full disk fails every write: say it once, not every frame.
    if (failing_) return;
    failing_ = true;
    const bool full = (sqlite3_extended_errcode(db_) & 0xff) == SQLITE_FULL;
    log_error(
        "Could not save \"{}\" to {}: {}; the game goes on with the value in memory and saves it again "
        "with the next write that succeeds",
        what, path_, full ? "the disk is full" : sqlite3_errmsg(db_));
}

// Does nothing until a write succeeds after a failure, and then replays what is pending. The
// replay calls write_row and erase_row directly, so it does not come back here.
void PrefsStore::note_success() {
    if (!failing_) return;
    failing_ = false;
    retry_unsaved();
    if (!failing_) log_info("Saving to {} works again; the changes that had failed are saved", path_);
}

// Brings the file up to the state of the map; a key that fails again stays noted and sets
// failing_.
void PrefsStore::retry_unsaved() {
    // The clearing must come before the single keys, or it would wipe them. Values set since then
    // may have reached the old table, so the whole map is queued: after a failed delete-all, then
    // a = 1 and b = 2, both are written again.
    if (unsaved_all_) {
        const int rc = sqlite3_step(erase_all_);
        sqlite3_reset(erase_all_);
        if (rc != SQLITE_DONE) {
            failing_ = true;
            return;
        }
        unsaved_all_ = false;
        for (const auto& [k, v] : values_) unsaved_.insert(k);
    }
    // A copy, because the loop erases from unsaved_ as it goes.
    std::vector<std::string> keys(unsaved_.begin(), unsaved_.end());
    for (const std::string& k : keys) {
        auto it = values_.find(k);
        // Uses the value the map holds now, so several failed writes to one key become a single
        // write of the latest.
        const bool ok = it != values_.end() ? write_row(k, it->second) : erase_row(k);
        if (ok) {
            unsaved_.erase(k);
        } else {
            // The loop goes on, so one refused key does not hold back the others.
            failing_ = true;
        }
    }
}

}  // namespace qn
