#include "app/runner/GameSoak.hpp"

#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <utility>

#include "app/runner/ScenarioRunner.hpp"
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/PrefsRow.hpp"
#include "platform/prefs/PrefsStore.hpp"

namespace qn {
namespace {

std::size_t resident_bytes() {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t heap_bytes() {
#if defined(__SANITIZE_ADDRESS__)
    return 0;  // the sanitizer keeps the heap itself
#else
    return mallinfo2().uordblks;
#endif
}

// The file as another program would find it: SQLite's own check, then every value's checksum.
bool save_sound(const std::string& path, std::string& problem) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        problem = db ? sqlite3_errmsg(db) : "cannot open";
        sqlite3_close(db);
        return false;
    }
    std::string check;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        check = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    std::string bad;
    bool sound = check == "ok";
    if (!sound) problem = "the check found: " + check;
    else if (!(sound = PrefsRow::all_sound(db, bad))) problem = "a damaged value (key \"" + bad + "\")";
    sqlite3_close(db);
    return sound;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

GameSoak::GameSoak(std::string save_path, std::string start_script, std::string round_script)
    : save_path_(std::move(save_path)), start_script_(std::move(start_script)), round_script_(std::move(round_script)) {
    RunnerOptions o;
    o.echo_log = false;
    o.save_path = save_path_;
    o.out = &out_;
    o.err = &err_;
    runner_ = std::make_unique<ScenarioRunner>(o);
}

GameSoak::~GameSoak() = default;

int GameSoak::run(const std::string& script, const std::string& name) {
    out_.str({});
    err_.str({});
    return runner_->run_text(read_file(script), name);
}

bool GameSoak::start(std::string& error) {
    if (run(start_script_, start_script_) == ScenarioRunner::kPassed) return true;
    error = runner_->message();
    return false;
}

void GameSoak::count_errors(Day& day) {
    for (const LogLine& l : log_capture::lines()) {
        if (l.level != LogLevel::Error) continue;
        if (day.error_lines++ == 0) day.first_error = l.text;
    }
}

GameSoak::Day GameSoak::play_day() {
    Day day;
    App& app = runner_->app();
    const double began = app.time();
    while (app.time() - began < kDaySeconds) {
        const int status = run(round_script_, round_script_);
        count_errors(day);
        if (status != ScenarioRunner::kPassed) {
            day.script_failure = runner_->message();
            break;
        }
        if (day.rounds++ == 0) day.objects_first_round = app.object_count();
    }
    day.game_seconds = app.time() - began;
    day.objects = app.object_count();
    day.heap_bytes = heap_bytes();
    day.resident_bytes = resident_bytes();
    app.prefs().request_backup();
    app.prefs().wait_for_background();
    day.save_sound = save_sound(save_path_, day.save_problem);
    return day;
}

}  // namespace qn
