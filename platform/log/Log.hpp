#pragma once
// The game's log: info, warning and error lines through spdlog, with a capture that tests and the
// scenario runner read ("expect log ...").
#include <fmt/format.h>

#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

// Debug lines are kept in the capture (tests and scripts read them) but never printed: diagnostics a
// component writes many times a run.
enum class LogLevel { Debug, Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// Lines longer than this are cut.
constexpr size_t kMaxLogLineBytes = 8192;

// Control characters shown as \xNN (data files must not write escape sequences to a terminal),
// continuation lines indented, and the text cut at kMaxLogLineBytes. Every line passes through it.
std::string log_safe_text(std::string_view text);
void log_line(LogLevel level, std::string_view text);
inline void log_debug(std::string_view text) { log_line(LogLevel::Debug, text); }
inline void log_info(std::string_view text) { log_line(LogLevel::Info, text); }
inline void log_warning(std::string_view text) { log_line(LogLevel::Warning, text); }
inline void log_error(std::string_view text) { log_line(LogLevel::Error, text); }

// Formatted on the stack (a line of the game's log is short): logging does not touch the heap once the
// capture is warm.
template <class... A>
void log_format(LogLevel level, fmt::format_string<A...> f, A&&... a) {
    fmt::memory_buffer text;
    fmt::format_to(std::back_inserter(text), f, std::forward<A>(a)...);
    log_line(level, std::string_view(text.data(), text.size()));
}
template <class... A>
void log_debug(fmt::format_string<A...> f, A&&... a) {
    log_format(LogLevel::Debug, f, std::forward<A>(a)...);
}
template <class... A>
void log_info(fmt::format_string<A...> f, A&&... a) {
    log_format(LogLevel::Info, f, std::forward<A>(a)...);
}
template <class... A>
void log_warning(fmt::format_string<A...> f, A&&... a) { log_format(LogLevel::Warning, f, std::forward<A>(a)...); }
template <class... A>
void log_error(fmt::format_string<A...> f, A&&... a) { log_format(LogLevel::Error, f, std::forward<A>(a)...); }

// The capture keeps the most recent lines (bounded, so a long session cannot grow it without end).
namespace log_capture {
const std::vector<LogLine>& lines();
void clear();
// True when some captured line contains `text`.
bool contains(std::string_view text);
// Number of captured lines that contain `text`.
int count(std::string_view text);
// Whether lines are also printed to the console (on by default; tests switch it off).
void set_echo(bool on);
}  // namespace log_capture

}  // namespace qn
