/*
 * Plays a start script and then day after day of rounds through one ScenarioRunner, and measures
 * the process and the save file after each day. GameSoak::start comes before the first play_day,
 * since it both begins the game and reads the round's text. A round goes to the runner one command
 * at a time, so that an ad can be closed between two commands. Errors are gathered from the log
 * capture after each of those small runs, and a failure ends the day early with the recent log
 * attached.
 */
#include "app/runner/GameSoak.hpp"

#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "app/runner/ScenarioRunner.hpp"
#include "platform/ads/AdsService.hpp"
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/PrefsRow.hpp"
#include "platform/prefs/PrefsStore.hpp"

namespace qn {
namespace {

// The second number in statm is the resident set in pages, so 25000 pages of 4096 bytes come to
// 102400000 bytes. If the file cannot be read, the result is 0.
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
    // Opened read-only, so the check cannot alter the save. SQLite usually hands back a handle
    // even when opening fails; it holds the message and still has to be closed.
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
    // Comes before the close, which refuses while a statement is still open. The text was copied
    // into `check`, as the column's memory goes with the statement.
    sqlite3_finalize(st);
    std::string bad;
    bool sound = check == "ok";
    if (!sound) problem = "the check found: " + check;
    else if (!(sound = PrefsRow::all_sound(db, bad))) problem = "a damaged value (key \"" + bad + "\")";
    sqlite3_close(db);
    return sound;
}

// A file that cannot be opened yields an empty string, not an error.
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
    // The runner writes into streams this object owns. `runner_` is the last member declared, so
    // it is destroyed before them.
    o.out = &out_;
    o.err = &err_;
    runner_ = std::make_unique<ScenarioRunner>(o);
}

// Defined here because the header only declares ScenarioRunner, and unique_ptr needs the complete
// type to delete it.
GameSoak::~GameSoak() = default;

int GameSoak::run(const std::string& text, const std::string& name) {
    // Emptied before each run; otherwise the output of a long session would pile up and show in
    // the heap figures.
    out_.str({});
    err_.str({});
    return runner_->run_text(text, name);
}

bool GameSoak::start(std::string& error) {
    round_text_ = read_file(round_script_);
    if (run(read_file(start_script_), start_script_) == ScenarioRunner::kPassed) return true;
    error = runner_->message();
    return false;
}

bool GameSoak::close_ads(Day& day) {
    for (const char* panel : {"House_interstitial(Clone)", "House_rewarded_video(Clone)"}) {
        if (!runner_->app().find(panel)) continue;
        // The interstitial's close button shows after its wait, in real time.
        const std::string text =
            fmt::format("wait-real {}\ntap \"/{}/Button_close\"\nframes 2\nexpect exists \"/{}\" false\n",
                        AdsService::interstitial_close_seconds() + 0.2f, panel, panel);
        // The script ends by expecting the panel gone, so a tap that closed nothing fails here and
        // not in a later command.
        const int status = run(text, "closing the ad");
        count_errors(day);
        if (status != ScenarioRunner::kPassed) return false;
        ++day.ads_closed;
    }
    return true;
}

int GameSoak::run_round(Day& day) {
    const std::string_view text = round_text_;
    int line = 0;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        // A last line without a newline ends at the text's end; `pos` then becomes size + 1, which
        // ends the loop.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view command = text.substr(pos, end - pos);
        pos = end + 1;
        ++line;
        const size_t first = command.find_first_not_of(" \t\r");
        // Blank and comment lines are skipped only after `line` has counted them, so the numbering
        // stays true.
        if (first == std::string_view::npos || command[first] == '#') continue;
        // Blank lines ahead keep the script's own line numbers in its messages.
        const int status = run(std::string(static_cast<size_t>(line - 1), '\n') + std::string(command), round_script_);
        count_errors(day);
        if (status != ScenarioRunner::kPassed) return status;
        if (!close_ads(day)) return ScenarioRunner::kFailed;
    }
    return ScenarioRunner::kPassed;
}

void GameSoak::count_errors(Day& day) {
    // Each script run clears the capture: the last lines are kept across them.
    for (const LogLine& l : log_capture::lines()) {
        recent_.push_back(l.text);
        if (recent_.size() > kRecentLines) recent_.pop_front();
        if (l.level != LogLevel::Error) continue;
        // The count is tested before it rises, so only the day's first error is kept as text.
        if (day.error_lines++ == 0) day.first_error = l.text;
    }
}

GameSoak::Day GameSoak::play_day() {
    Day day;
    App& app = runner_->app();
    const double began = app.time();
    // Time is checked only between rounds, so a day runs over by the rest of its last round: with
    // rounds of 100 s, the 1416 s are passed after 15 rounds, at 1500 s.
    while (app.time() - began < kDaySeconds) {
        if (run_round(day) != ScenarioRunner::kPassed) {
            // What the game said just before, to tell a slip of the round from a fault of the game.
            day.script_failure = runner_->message() + "\n    the log before it:";
            for (const std::string& line : recent_) day.script_failure += "\n      " + line;
            break;
        }
        // A failed round has left the loop by now, so `rounds` counts passed ones only.
        if (day.rounds++ == 0) day.objects_first_round = app.object_count();
    }
    day.game_seconds = app.time() - began;
    day.objects = app.object_count();
    // Memory is read before the backup and the save check, so what they allocate stays out of the
    // day's figures.
    day.heap_bytes = heap_bytes();
    day.resident_bytes = resident_bytes();
    app.prefs().request_backup();
    app.prefs().wait_for_background();
    day.save_sound = save_sound(save_path_, day.save_problem);
    return day;
}

}  // namespace qn
