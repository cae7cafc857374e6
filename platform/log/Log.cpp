#include "platform/log/Log.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <string>

namespace qn {
namespace {

constexpr size_t kMaxCaptured = 100000;
constexpr size_t kKeptTexts = 64, kKeptTextBytes = 512;

struct LogState {
    std::vector<LogLine> lines;
    std::vector<std::string> spare;  // texts of cleared lines, kept for their storage
    bool echo = true;
    std::shared_ptr<spdlog::logger> console;

    LogState() {
        console = spdlog::stderr_color_st("quennel");
        console->set_pattern("[%l] %v");
        // Texts with room for a long line from the start: a line in a running game reuses one of
        // them rather than growing a short one.
        spare.resize(kKeptTexts);
        for (std::string& t : spare) t.reserve(kKeptTextBytes);
    }
};

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

namespace {

void put_hex(std::string& out, const char* prefix, unsigned v, int digits) {
    static const char hex[] = "0123456789abcdef";
    out += prefix;
    for (int d = digits - 1; d >= 0; --d) out += hex[(v >> (4 * d)) & 15];
}

// log_safe_text into `out`, reusing its storage.
void put_safe_text(std::string& out, std::string_view text) {
    out.clear();
    size_t i = 0;
    for (; i < text.size() && out.size() < kMaxLogLineBytes; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            // Continuation lines stay indented, so that no text can pass for a line of its own.
            out += '\n';
            if (text.substr(i + 1, 2) != "  ") out += "  ";
        } else if (c < 0x20 || c == 0x7f) {
            put_hex(out, "\\x", c, 2);
        } else if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // The C1 controls (a lone CSI starts an escape sequence too).
            put_hex(out, "\\u", static_cast<unsigned char>(text[++i]), 4);
        } else {
            out += static_cast<char>(c);
        }
    }
    if (i < text.size()) {
        // Cut on a character boundary.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xc0) == 0x80) out.pop_back();
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xc0) out.pop_back();
        out += "... (" + std::to_string(text.size() - i) + " more bytes)";
    }
}

}  // namespace

std::string log_safe_text(std::string_view text) {
    std::string out;
    put_safe_text(out, text);
    return out;
}

void log_line(LogLevel level, std::string_view raw) {
    LogState& s = state();
    if (s.lines.size() >= kMaxCaptured) {
        s.lines.erase(s.lines.begin(), s.lines.begin() + kMaxCaptured / 10);
    }
    std::string kept;
    if (!s.spare.empty()) {
        kept = std::move(s.spare.back());
        s.spare.pop_back();
    }
    put_safe_text(kept, raw);
    s.lines.push_back({level, std::move(kept)});
    const std::string& text = s.lines.back().text;
    if (s.echo) {
        switch (level) {
            case LogLevel::Debug: break;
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
        if (s.spare.size() < kKeptTexts) s.spare.push_back(std::move(l.text));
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
