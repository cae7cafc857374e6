#pragma once
// The save game: typed values by key, every write committed at once to an SQLite file, every read
// served from memory (some keys are read each frame).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "platform/prefs/PrefsRow.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace qn {

class PrefsWorker;

namespace prefs_detail {
struct Probe;
}

class PrefsStore {
public:
    // A store that lives only as long as the process (tests, and the fallback when no file is usable).
    static std::unique_ptr<PrefsStore> open_memory();
    // Opens or creates the file (creating parent folders). A damaged or foreign file is renamed aside to
    // "<path>.damaged-<UTC yyyymmdd-hhmmss>[-n]" and the backup "<path>.backup" takes its place, as it
    // does for a missing or empty file; a fresh store starts only when there is no backup, and an
    // unusable backup is moved aside the same way before it. A value whose checksum fails is taken from
    // the backup (the whole backup when several fail). An unusable location, or a backup that cannot be
    // put in place, logs an error and falls back to memory. Never throws.
    static std::unique_ptr<PrefsStore> open_file(const std::string& path);
    // $XDG_DATA_HOME/quennel/save.db, else ~/.local/share/quennel/save.db.
    static std::string default_path();

    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // A missing key, or one that holds another type, reads 0 / 0.0f / "".
    int get_int(std::string_view key) const;
    float get_float(std::string_view key) const;
    std::string get_string(std::string_view key) const;
    // Valid until the key is next written or deleted.
    const std::string& get_string_ref(std::string_view key) const;

    // Written through at once; a failed write logs an error and the value is kept in memory.
    void set_int(std::string_view key, int v);
    void set_float(std::string_view key, float v);
    void set_string(std::string_view key, std::string_view v);

    bool has_key(std::string_view key) const;
    void delete_key(std::string_view key);
    void delete_all();

    // Copies the save to its backup on the store's own thread, when anything changed since the last
    // copy. The game asks at safe moments: on leaving a scene and every few minutes.
    void request_backup();
    // Waits for the background work asked so far: the log's fold-back and the backup (tests, tools).
    void wait_for_background();
    // Fold-backs and backups finished so far.
    std::uint64_t folds_done() const;
    std::uint64_t backups_done() const;
    // "<path>.backup"; "" for a memory store.
    std::string backup_path() const { return path_.empty() ? std::string() : path_ + ".backup"; }
    // Whether the save at open was taken from the backup.
    bool restored_from_backup() const { return restored_; }

    bool is_memory() const { return db_ == nullptr; }
    // The file's path; "" for a memory store (also after falling back to memory).
    const std::string& path() const { return path_; }
    // Where a damaged or foreign file was moved at open; "" if nothing was moved.
    const std::string& moved_aside_to() const { return moved_aside_to_; }

private:
    using Value = std::variant<int, float, std::string>;

    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    using Map = std::unordered_map<std::string, Value, KeyHash, std::equal_to<>>;

    using Probe = prefs_detail::Probe;

    PrefsStore() = default;

    Probe open_database(const std::string& path);
    Probe init_schema();
    Probe upgrade_format();
    Probe load_rows();
    Probe mend_damaged(const std::vector<std::string>& keys);
    Probe replace_from_backup(const std::string& path, const std::string& what_happened);
    bool prepare_statements();
    void close_database();

    void start_worker();
    enum class Restore { NoBackup, Restored, Unusable, NotCopied };
    Restore restore_backup(const std::string& path, std::string& why);
    void report_background();
    static int on_log_commit(void* self, sqlite3* db, const char* name, int pages);

    void put(std::string_view key, Value v);
    bool write_row(std::string_view key, const Value& v);
    bool erase_row(std::string_view key);
    void note_success();
    void note_failure(std::string_view what);
    void retry_unsaved();

    template <class T>
    const T* find_as(std::string_view key) const {
        auto it = values_.find(key);
        return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
    }

    Map values_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* erase_ = nullptr;
    sqlite3_stmt* erase_all_ = nullptr;
    std::string path_;
    std::string moved_aside_to_;
    // Keys whose file row lags behind memory after a failed write; written again with the next write
    // that succeeds. `unsaved_all_` marks a failed delete-all.
    std::unordered_set<std::string, KeyHash, std::equal_to<>> unsaved_;
    bool unsaved_all_ = false;
    bool failing_ = false;
    // Folds the log back and writes the backup off the game thread; none for a memory store.
    std::unique_ptr<PrefsWorker> worker_;
    std::uint64_t changes_since_backup_ = 0;
    bool restored_ = false;
    // The last open made a new, empty save.
    bool created_ = false;
    // The format of the file as opened; older ones are brought up to date at open.
    std::int64_t format_ = 0;
    // Background problems already logged, so a disk that stays full says so once.
    std::string reported_problems_;
    std::uint64_t backups_seen_ = 0;
    std::uint64_t backup_failures_seen_ = 0;
};

}  // namespace qn
