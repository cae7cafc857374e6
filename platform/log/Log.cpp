#include "platform/log/Log.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>

namespace qn {
namespace {

constexpr size_t kMaxCaptured = 100000;

struct LogState {
    std::vector<LogLine> lines;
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

std::string log_safe_text(std::string_view text) {
    std::string out;
    out.reserve(std::min(text.size(), kMaxLogLineBytes) + 16);
    size_t i = 0;
    for (; i < text.size() && out.size() < kMaxLogLineBytes; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            // Continuation lines stay indented, so that no text can pass for a line of its own.
            out += '\n';
            if (text.substr(i + 1, 2) != "  ") out += "  ";
        } else if (c < 0x20 || c == 0x7f) {
            out += fmt::format("\\x{:02x}", c);
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // The C1 controls (a lone CSI starts an escape sequence too).
            out += fmt::format("\\u{:04x}", static_cast<unsigned char>(text[++i]));
        } else {
            out += static_cast<char>(c);
        }
    }
    if (i < text.size()) {
        // Cut on a character boundary.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xc0) == 0x80) out.pop_back();
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xc0) out.pop_back();
        out += fmt::format("... ({} more bytes)", text.size() - i);
    }
    return out;
}

void log_line(LogLevel level, std::string_view raw) {
    LogState& s = state();
    if (s.lines.size() >= kMaxCaptured) {
        s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxCaptured / 10);
    }
    s.lines.push_back({level, log_safe_text(raw)});
    const std::string& text = s.lines.back().text;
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
void clear() { state().lines.clear(); }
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
