#include "platform/log/Log.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>


namespace qn {
namespace {

constexpr size_t kMaxCaptured = 100000;

struct LogState {
    std::vector<LogLine> lines;
    std::vector<std::string> spare;  // texts of cleared lines, kept for their storage
    bool echo = true;
    std::shared_ptr<spdlog::logger> console;

    LogState() {
        console = spdlog::stderr_color_st("quennel");
        console->set_pattern("[%l] %v");
    }
};

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

void log_line(LogLevel level, std::string_view text) {
    LogState& s = state();
    if (s.lines.size() >= kMaxCaptured) {
        s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxCaptured / 10);
    }
    std::string kept;
    if (!s.spare.empty()) {
        kept = std::move(s.spare.back());
        s.spare.pop_back();
    }
    kept.assign(text);
    s.lines.push_back({level, std::move(kept)});
    if (s.echo) {
        switch (level) {
            case LogLevel::Info: s.console->info("{}", text); break;
            case LogLevel::Warning: s.console->warn("{}", text); break;
            case LogLevel::Error: s.console->error("{}", text); break;
        }
    }
}

namespace log_capture {
const std::vector<LogLine>& lines() { return state().lines; }
void clear() {
    LogState& s = state();
    for (LogLine& l : s.lines)
        if (s.spare.size() < 64) s.spare.push_back(std::move(l.text));
    s.lines.clear();
}
bool contains(std::string_view text) { return count(text) > 0; }
int count(std::string_view text) {
    int n = 0;
    for (const LogLine& l : state().lines) {
        if (l.text.find(text) != std::string::npos) ++n;
    }
    return n;
}
void set_echo(bool on) { state().echo = on; }
}  // namespace log_capture

}  // namespace qn
