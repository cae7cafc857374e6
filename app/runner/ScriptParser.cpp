#include "app/runner/ScriptParser.hpp"

#include <fmt/format.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <span>

namespace qn {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool is_identifier(std::string_view s) {
    if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

bool parse_int(std::string_view s, int64_t& out) {
    if (s.empty()) return false;
    const char* b = s.data();
    const char* e = s.data() + s.size();
    if (*b == '+') ++b;
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e;
}

// Plain decimal notation only: "inf", "nan" and hex floats are not numbers a script means.
bool parse_float(std::string_view s, double& out) {
    if (s.empty()) return false;
    bool digit = false;
    for (char c : s) {
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digit = true;
        } else if (c != '.' && c != '-' && c != '+' && c != 'e' && c != 'E') {
            return false;
        }
    }
    if (!digit) return false;
    const std::string tmp(s);
    char* end = nullptr;
    out = std::strtod(tmp.c_str(), &end);
    return end == tmp.c_str() + tmp.size() && std::isfinite(out);
}

using Tokens = std::span<const ScriptToken>;

std::string join(Tokens t) {
    std::string s;
    for (size_t i = 0; i < t.size(); ++i) {
        if (i) s += ' ';
        s += t[i].text;
    }
    return s;
}

// Words that may run over blanks (paths, file names, log texts): one quoted token taken exactly, or
// bare words joined by single blanks.
bool words(Tokens t, std::string& out, std::string& error, const char* what) {
    if (t.empty()) {
        error = std::string("missing ") + what;
        return false;
    }
    if (t.size() == 1) {
        out = t[0].text;
        return true;
    }
    for (const ScriptToken& tok : t) {
        if (tok.quoted) {
            error = std::string("quote the whole ") + what + ", not a part of it";
            return false;
        }
    }
    out = join(t);
    return true;
}

bool object_path(Tokens t, std::string& out, std::string& error) {
    if (!words(t, out, error, "object path")) return false;
    if (out.empty()) {
        error = "empty object path";
        return false;
    }
    if (out[0] != '@') return true;
    if (t.size() > 1) {
        error = "an @ path is one word: " + out;
        return false;
    }
    std::string_view rest = std::string_view(out).substr(1);
    if (!rest.empty() && rest[0] == '/') {
        out = std::string(rest);
        return true;
    }
    const size_t dot = rest.find('.');
    const std::string_view type = rest.substr(0, dot);
    const std::string_view field = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    if (!is_identifier(type) || (dot != std::string_view::npos && !is_identifier(field))) {
        error = "an @ path is @Type, @MainCamera, @Type.field or @/A/B, not " + out;
        return false;
    }
    return true;
}

bool usage_error(std::string& error, const char* usage) {
    error = std::string("expected: ") + usage;
    return false;
}

bool need_count(Tokens t, size_t n, std::string& error, const char* usage) {
    return t.size() == n || usage_error(error, usage);
}

bool number_value(const ScriptToken& t, ScriptValue& v, std::string& error, bool non_negative) {
    v = parse_script_value(t);
    if (t.quoted || !v.is_number()) {
        error = "expected a number, got " + t.text;
        return false;
    }
    if (non_negative && v.number() < 0) {
        error = "expected a number not below 0, got " + t.text;
        return false;
    }
    return true;
}

bool int_value(const ScriptToken& t, ScriptValue& v, std::string& error, int64_t lo, int64_t hi) {
    v = parse_script_value(t);
    if (t.quoted || v.kind != ScriptValue::Kind::Int || v.i < lo || v.i > hi) {
        error = "expected a whole number from " + std::to_string(lo) + " to " + std::to_string(hi) + ", got " +
                t.text;
        return false;
    }
    return true;
}

// Component.member, where the member may step into records: Component.field, Component.record.field,
// Component.list[2].Operation. An operation is the last step, a name.
bool component_member(const ScriptToken& t, ScriptCommand& c, std::string& error, bool operation) {
    const size_t dot = t.text.find('.');
    const char* usage = operation ? "Component.Operation" : "Component.field";
    if (t.quoted || dot == std::string::npos || !is_identifier(std::string_view(t.text).substr(0, dot))) {
        error = std::string("expected ") + usage + ", got " + t.text;
        return false;
    }
    c.component = t.text.substr(0, dot);
    c.member = t.text.substr(dot + 1);
    std::string field;
    std::vector<MemberStep> steps;
    if (!parse_member_path(c.member, field, steps, &error)) return false;
    if (operation && !steps.empty() && steps.back().index >= 0) {
        error = std::string("expected ") + usage + " (or Component.record.Operation), got " + t.text;
        return false;
    }
    return true;
}

// Component.field as the second-to-last word of a set: what tells it from set NAME VALUE.
bool looks_like_member(const ScriptToken& t) {
    if (t.quoted) return false;
    const size_t dot = t.text.find('.');
    if (dot == std::string::npos || !is_identifier(std::string_view(t.text).substr(0, dot))) return false;
    std::string field;
    std::vector<MemberStep> steps;
    return parse_member_path(std::string_view(t.text).substr(dot + 1), field, steps, nullptr);
}

bool expected_value(const ScriptToken& op_tok, const ScriptToken& value_tok, ScriptCommand& c, std::string& error) {
    auto op = op_tok.quoted ? std::nullopt : parse_compare_op(op_tok.text);
    if (!op) {
        error = "expected one of == != < <= > >=, got " + op_tok.text;
        return false;
    }
    c.op = *op;
    ScriptValue v = parse_script_value(value_tok);
    if (c.op != CompareOp::Eq && c.op != CompareOp::Ne && !v.is_number()) {
        error = std::string(compare_op_text(c.op)) + " compares numbers, not " + value_tok.text;
        return false;
    }
    c.values.push_back(std::move(v));
    return true;
}

// PATH NAME ARG... where the name is the last word that cannot be an argument: a path may hold blanks
// and bare words, arguments never do. `path_optional`: NAME ARG... too.
bool split_at_name(Tokens t, size_t& name_at, std::string& error, const char* usage, bool path_optional = false) {
    for (size_t i = t.size(); i-- > 0;) {
        if (!is_argument_token(t[i])) {
            name_at = i;
            if (i == 0 && !path_optional) break;
            return true;
        }
    }
    return usage_error(error, usage);
}

bool flag_value(const ScriptToken& t, ScriptValue& v, std::string& error, const char* what) {
    v = parse_script_value(t);
    if (t.quoted || v.kind != ScriptValue::Kind::Bool) {
        error = std::string(what) + " takes true or false, not " + t.text;
        return false;
    }
    return true;
}

// PATH followed by `tail` words; false when fewer words than a path and the tail.
bool path_then(Tokens t, size_t tail, ScriptCommand& c, std::string& error, const char* usage) {
    if (t.size() < tail + 1) return usage_error(error, usage);
    return object_path(t.first(t.size() - tail), c.path, error);
}

bool arguments(Tokens t, ScriptCommand& c) {
    for (const ScriptToken& tok : t) c.values.push_back(parse_script_value(tok));
    return true;
}

bool parse_key(Tokens t, ScriptCommand& c, std::string& error) {
    if (!need_count(t, 2, error, "key down|up|press NAME")) return false;
    if (t[0].text == "down") c.kind = CommandKind::KeyDown;
    else if (t[0].text == "up") c.kind = CommandKind::KeyUp;
    else if (t[0].text == "press") c.kind = CommandKind::KeyPress;
    else return usage_error(error, "key down|up|press NAME");
    c.name = t[1].text;
    return true;
}

bool parse_touch(Tokens t, ScriptCommand& c, std::string& error) {
    const char* usage = "touch begin|move ID X Y, or touch end|cancel ID";
    if (t.empty()) return usage_error(error, usage);
    const std::string& verb = t[0].text;
    const bool with_point = verb == "begin" || verb == "move";
    if (verb == "begin") c.kind = CommandKind::TouchBegin;
    else if (verb == "move") c.kind = CommandKind::TouchMove;
    else if (verb == "end") c.kind = CommandKind::TouchEnd;
    else if (verb == "cancel") c.kind = CommandKind::TouchCancel;
    else return usage_error(error, usage);
    if (!need_count(t, with_point ? 4 : 2, error, usage)) return false;
    ScriptValue v;
    if (!int_value(t[1], v, error, 0, 99)) return false;
    c.values.push_back(v);
    for (size_t i = 2; i < t.size(); ++i) {
        if (!number_value(t[i], v, error, false)) return false;
        c.values.push_back(v);
    }
    return true;
}

bool parse_mouse(Tokens t, ScriptCommand& c, std::string& error) {
    const char* usage = "mouse move X Y, mouse down|up [BUTTON], or mouse scroll DY";
    if (t.empty()) return usage_error(error, usage);
    const std::string& verb = t[0].text;
    ScriptValue v;
    if (verb == "move") {
        c.kind = CommandKind::MouseMove;
        if (!need_count(t, 3, error, usage)) return false;
        for (size_t i = 1; i < 3; ++i) {
            if (!number_value(t[i], v, error, false)) return false;
            c.values.push_back(v);
        }
        return true;
    }
    if (verb == "down" || verb == "up") {
        c.kind = verb == "down" ? CommandKind::MouseDown : CommandKind::MouseUp;
        if (t.size() > 2) return usage_error(error, usage);
        if (t.size() == 2) {
            if (!int_value(t[1], v, error, 0, 6)) return false;
        } else {
            v = parse_script_value({"0", false});
        }
        c.values.push_back(v);
        return true;
    }
    if (verb == "scroll") {
        c.kind = CommandKind::MouseScroll;
        if (!need_count(t, 2, error, usage) || !number_value(t[1], v, error, false)) return false;
        c.values.push_back(v);
        return true;
    }
    return usage_error(error, usage);
}

bool parse_pref(Tokens t, ScriptCommand& c, std::string& error) {
    const char* usage = "pref set KEY int|float|string VALUE, pref delete KEY, or pref delete-all";
    if (t.empty()) return usage_error(error, usage);
    if (t[0].text == "set") {
        c.kind = CommandKind::PrefSet;
        if (!need_count(t, 4, error, usage)) return false;
        c.name = t[1].text;
        c.type = t[2].text;
        ScriptValue v = parse_script_value(t[3]);
        if (c.type == "int") {
            if (!int_value(t[3], v, error, INT32_MIN, INT32_MAX)) return false;
        } else if (c.type == "float") {
            if (!number_value(t[3], v, error, false)) return false;
        } else if (c.type == "string") {
            v.kind = ScriptValue::Kind::String;
            v.text = t[3].text;
        } else {
            error = "a pref's type is int, float or string, not " + c.type;
            return false;
        }
        c.values.push_back(v);
        return true;
    }
    if (t[0].text == "delete") {
        c.kind = CommandKind::PrefDelete;
        if (!need_count(t, 2, error, usage)) return false;
        c.name = t[1].text;
        return true;
    }
    if (t[0].text == "delete-all") {
        c.kind = CommandKind::PrefDeleteAll;
        return need_count(t, 1, error, usage);
    }
    return usage_error(error, usage);
}

bool parse_expect(Tokens t, ScriptCommand& c, std::string& error) {
    const char* usage = "expect pref|field|call|text|active|param|layer|log|count|exists|playing|clip|state ...";
    if (t.empty()) return usage_error(error, usage);
    const std::string& what = t[0].text;
    Tokens rest = t.subspan(1);
    if (what == "pref") {
        c.kind = CommandKind::ExpectPref;
        if (!need_count(rest, 3, error, "expect pref KEY OP VALUE")) return false;
        c.name = rest[0].text;
        return expected_value(rest[1], rest[2], c, error);
    }
    if (what == "field") {
        c.kind = CommandKind::ExpectField;
        if (rest.size() < 4) return usage_error(error, "expect field PATH Component.field OP VALUE");
        const size_t n = rest.size();
        return object_path(rest.first(n - 3), c.path, error) && component_member(rest[n - 3], c, error, false) &&
               expected_value(rest[n - 2], rest[n - 1], c, error);
    }
    if (what == "call") {
        c.kind = CommandKind::ExpectCall;
        const char* u = "expect call [PATH] Component.Operation [ARG...] OP VALUE";
        if (rest.size() < 3) return usage_error(error, u);
        const size_t n = rest.size();
        Tokens call = rest.first(n - 2);
        size_t at = 0;
        if (!split_at_name(call, at, error, u, true) || (at > 0 && !object_path(call.first(at), c.path, error)) ||
            !component_member(call[at], c, error, true))
            return false;
        arguments(call.subspan(at + 1), c);
        return expected_value(rest[n - 2], rest[n - 1], c, error);
    }
    if (what == "param") {
        c.kind = CommandKind::ExpectParam;
        if (rest.size() < 4) return usage_error(error, "expect param PATH NAME OP VALUE");
        const size_t n = rest.size();
        c.name = rest[n - 3].text;
        if (c.name.empty()) return usage_error(error, "expect param PATH NAME OP VALUE");
        return object_path(rest.first(n - 3), c.path, error) && expected_value(rest[n - 2], rest[n - 1], c, error);
    }
    if (what == "layer") {
        c.kind = CommandKind::ExpectLayer;
        ScriptValue v;
        if (!path_then(rest, 1, c, error, "expect layer PATH N") || !int_value(rest.back(), v, error, 0, 31))
            return false;
        c.values.push_back(v);
        return true;
    }
    if (what == "text") {
        c.kind = CommandKind::ExpectText;
        if (rest.size() < 3) return usage_error(error, "expect text PATH ==|!= \"TEXT\"");
        const size_t n = rest.size();
        if (!object_path(rest.first(n - 2), c.path, error) || !expected_value(rest[n - 2], rest[n - 1], c, error))
            return false;
        if (c.op != CompareOp::Eq && c.op != CompareOp::Ne) {
            error = "a text compares with == or !=";
            return false;
        }
        c.values.back().kind = ScriptValue::Kind::String;
        c.values.back().text = rest[n - 1].text;
        return true;
    }
    if (what == "active") {
        c.kind = CommandKind::ExpectActive;
        if (rest.size() < 2) return usage_error(error, "expect active PATH true|false");
        ScriptValue v = parse_script_value(rest.back());
        if (rest.back().quoted || v.kind != ScriptValue::Kind::Bool) {
            error = "expect active takes true or false, not " + rest.back().text;
            return false;
        }
        c.values.push_back(v);
        return object_path(rest.first(rest.size() - 1), c.path, error);
    }
    if (what == "count") {
        c.kind = CommandKind::ExpectCount;
        const char* u = "expect count PATH N";
        ScriptValue v;
        if (!path_then(rest, 1, c, error, u) || !int_value(rest.back(), v, error, 0, INT32_MAX)) return false;
        c.values.push_back(v);
        return true;
    }
    if (what == "exists" || what == "playing") {
        c.kind = what == "exists" ? CommandKind::ExpectExists : CommandKind::ExpectPlaying;
        const std::string u = "expect " + what + " PATH true|false";
        ScriptValue v;
        if (!path_then(rest, 1, c, error, u.c_str())) return false;
        if (!flag_value(rest.back(), v, error, ("expect " + what).c_str())) return false;
        c.values.push_back(v);
        return true;
    }
    if (what == "clip") {
        c.kind = CommandKind::ExpectClip;
        if (!path_then(rest, 1, c, error, "expect clip PATH NAME")) return false;
        c.name = rest.back().text;
        return true;
    }
    if (what == "state") {
        c.kind = CommandKind::ExpectState;
        const char* u = "expect state PATH LAYER STATE";
        ScriptValue v;
        if (!path_then(rest, 2, c, error, u) || !int_value(rest[rest.size() - 2], v, error, 0, 255)) return false;
        c.values.push_back(v);
        c.name = rest.back().text;
        return true;
    }
    if (what == "layout") {
        // expect layout [except PATH...] [over PATH...]: each path one word (quoted when it holds blanks);
        // an "over" path is kept as a text value, an "except" path as an object value.
        c.kind = CommandKind::ExpectLayout;
        const char* u = "expect layout [except PATH...] [over PATH...]";
        ScriptValue::Kind list = ScriptValue::Kind::None;
        for (const auto& t : rest) {
            if (!t.quoted && (t.text == "except" || t.text == "over")) {
                list = t.text == "except" ? ScriptValue::Kind::Object : ScriptValue::Kind::String;
                continue;
            }
            if (list == ScriptValue::Kind::None) return usage_error(error, u);
            ScriptValue v;
            v.kind = list;
            v.text = v.written = t.text;
            c.values.push_back(v);
        }
        if (!rest.empty() && c.values.empty()) return usage_error(error, u);
        return true;
    }
    if (what == "log") {
        c.kind = CommandKind::ExpectLog;
        if (!rest.empty() && !rest[0].quoted && rest[0].text == "not") {
            c.kind = CommandKind::ExpectNoLog;
            rest = rest.subspan(1);
        }
        if (!words(rest, c.name, error, "log text")) return false;
        if (c.name.empty()) {
            error = "empty log text";
            return false;
        }
        return true;
    }
    return usage_error(error, usage);
}

}  // namespace

bool tokenize_script_line(std::string_view line, std::vector<ScriptToken>& out, std::string* error) {
    out.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        if (i >= line.size()) break;
        ScriptToken tok;
        std::string prefix;
        if (line[i] == '@' && i + 1 < line.size() && line[i + 1] == '"') {
            prefix = "@";
            ++i;
        }
        if (line[i] == '"') {
            tok.quoted = prefix.empty();
            tok.text = prefix;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char ch = line[i++];
                if (ch == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    tok.text += line[i++];
                } else if (ch == '"') {
                    closed = true;
                    break;
                } else {
                    tok.text += ch;
                }
            }
            if (!closed) {
                if (error) *error = "unterminated quote";
                return false;
            }
            if (i < line.size() && !is_blank(line[i])) {
                if (error) *error = "a quote must end a word";
                return false;
            }
        } else {
            while (i < line.size() && !is_blank(line[i])) {
                if (line[i] == '"') {
                    if (error) *error = "a quote must start a word";
                    return false;
                }
                tok.text += line[i++];
            }
        }
        out.push_back(std::move(tok));
    }
    return true;
}

ScriptValue parse_script_value(const ScriptToken& t) {
    ScriptValue v;
    v.written = t.quoted ? "\"" + t.text + "\"" : t.text;
    if (t.quoted) {
        v.kind = ScriptValue::Kind::String;
        v.text = t.text;
        return v;
    }
    if (t.text == "true" || t.text == "false") {
        v.kind = ScriptValue::Kind::Bool;
        v.b = t.text == "true";
    } else if (t.text == "none") {
        v.kind = ScriptValue::Kind::None;
    } else if (!t.text.empty() && t.text[0] == '@') {
        v.kind = ScriptValue::Kind::Object;
        std::string_view rest = std::string_view(t.text).substr(1);
        v.text = !rest.empty() && rest[0] == '/' ? std::string(rest) : t.text;
    } else if (parse_int(t.text, v.i)) {
        v.kind = ScriptValue::Kind::Int;
    } else if (parse_float(t.text, v.f)) {
        v.kind = ScriptValue::Kind::Float;
    } else {
        v.kind = ScriptValue::Kind::String;
        v.text = t.text;
    }
    return v;
}

bool is_argument_token(const ScriptToken& t) {
    if (t.quoted) return true;
    const ScriptValue v = parse_script_value(t);
    return v.kind != ScriptValue::Kind::String;
}

std::optional<CompareOp> parse_compare_op(std::string_view s) {
    if (s == "==") return CompareOp::Eq;
    if (s == "!=") return CompareOp::Ne;
    if (s == "<") return CompareOp::Lt;
    if (s == "<=") return CompareOp::Le;
    if (s == ">") return CompareOp::Gt;
    if (s == ">=") return CompareOp::Ge;
    return std::nullopt;
}

const char* compare_op_text(CompareOp op) {
    switch (op) {
        case CompareOp::Eq: return "==";
        case CompareOp::Ne: return "!=";
        case CompareOp::Lt: return "<";
        case CompareOp::Le: return "<=";
        case CompareOp::Gt: return ">";
        case CompareOp::Ge: return ">=";
    }
    return "?";
}

bool parse_member_path(std::string_view text, std::string& field, std::vector<MemberStep>& steps, std::string* error) {
    steps.clear();
    auto fail = [&] {
        if (error) *error = "expected a field like name, name.x or name[2].price, got " + std::string(text);
        return false;
    };
    size_t i = 0;
    auto read_name = [&](std::string& out) {
        const size_t start = i;
        while (i < text.size() && text[i] != '.' && text[i] != '[') ++i;
        out = std::string(text.substr(start, i - start));
        return is_identifier(out);
    };
    if (!read_name(field)) return fail();
    while (i < text.size()) {
        MemberStep step;
        if (text[i] == '.') {
            ++i;
            if (!read_name(step.name)) return fail();
        } else {
            const size_t close = text.find(']', i);
            if (close == std::string_view::npos) return fail();
            int64_t n = 0;
            if (!parse_int(text.substr(i + 1, close - i - 1), n) || n < 0 || n > INT32_MAX) return fail();
            step.index = static_cast<int>(n);
            i = close + 1;
        }
        steps.push_back(std::move(step));
    }
    return true;
}

ParsedLine parse_script_line(std::string_view line, int line_number, ScriptCommand& c, std::string& error) {
    c = ScriptCommand{};
    c.line = line_number;
    c.source = std::string(line);
    while (!c.source.empty() && is_blank(c.source.back())) c.source.pop_back();
    size_t first = 0;
    while (first < line.size() && is_blank(line[first])) ++first;
    if (first == line.size() || line[first] == '#') return ParsedLine::Blank;

    std::vector<ScriptToken> tokens;
    if (!tokenize_script_line(line, tokens, &error)) return ParsedLine::Malformed;
    const std::string word = tokens[0].quoted ? "" : tokens[0].text;
    Tokens rest = Tokens(tokens).subspan(1);
    bool ok = false;
    ScriptValue v;

    if (word == "echo") {
        c.kind = CommandKind::Echo;
        std::string_view after = line.substr(first + 4);
        while (!after.empty() && is_blank(after.front())) after.remove_prefix(1);
        while (!after.empty() && is_blank(after.back())) after.remove_suffix(1);
        c.name = std::string(after);
        ok = true;
    } else if (word == "screenshot") {
        c.kind = CommandKind::Screenshot;
        ok = words(rest, c.name, error, "screenshot FILE.png");
        if (ok && (c.name.size() < 5 || c.name.substr(c.name.size() - 4) != ".png")) {
            error = "screenshot writes a PNG file: FILE.png";
            ok = false;
        }
    } else if (word == "save") {
        c.kind = CommandKind::Save;
        ok = words(rest, c.name, error, "save target (memory or a file)");
        if (ok && rest.size() == 1 && !rest[0].quoted && c.name == "memory") c.type = "memory";
    } else if (word == "seed") {
        c.kind = CommandKind::Seed;
        ok = need_count(rest, 1, error, "seed N") && int_value(rest[0], v, error, 0, UINT32_MAX);
        c.values.push_back(v);
    } else if (word == "set" && rest.size() >= 3 && looks_like_member(rest[rest.size() - 2])) {
        c.kind = CommandKind::SetField;
        const size_t n = rest.size();
        ok = object_path(rest.first(n - 2), c.path, error) && component_member(rest[n - 2], c, error, false);
        c.values.push_back(parse_script_value(rest[n - 1]));
    } else if (word == "active") {
        c.kind = CommandKind::Active;
        ok = path_then(rest, 1, c, error, "active PATH true|false") && flag_value(rest.back(), v, error, "active");
        c.values.push_back(v);
    } else if (word == "set") {
        c.kind = CommandKind::Set;
        ok = rest.size() >= 2 || need_count(rest, 2, error, "set NAME VALUE");
        if (ok) {
            c.name = rest[0].text;
            ok = words(rest.subspan(1), v.text, error, "setting value");
            v.kind = ScriptValue::Kind::String;
            v.written = v.text;
            // Quoted: a text even when it reads as a number ("7"); else typed as the command line types it.
            if (rest.size() == 2 && rest[1].quoted) c.type = "text";
            c.values.push_back(v);
        }
    } else if (word == "scene") {
        c.kind = CommandKind::Scene;
        ok = words(rest, c.name, error, "scene index, name or file");
    } else if (word == "pref") {
        ok = parse_pref(rest, c, error);
    } else if (word == "frames") {
        c.kind = CommandKind::Frames;
        ok = need_count(rest, 1, error, "frames N") && int_value(rest[0], v, error, 0, kScriptMostFrames);
        c.values.push_back(v);
    } else if (word == "wait" || word == "wait-real" || word == "time-scale") {
        c.kind = word == "wait" ? CommandKind::Wait : word == "wait-real" ? CommandKind::WaitReal : CommandKind::TimeScale;
        ok = need_count(rest, 1, error, word == "time-scale" ? "time-scale S" : "wait SECONDS") &&
             number_value(rest[0], v, error, true);
        if (ok && c.kind != CommandKind::TimeScale && v.number() > kScriptMostWait) {
            error = fmt::format("a wait is at most {} seconds, not {}", kScriptMostWait, rest[0].text);
            ok = false;
        }
        c.values.push_back(v);
    } else if (word == "tap") {
        c.kind = CommandKind::Tap;
        ok = object_path(rest, c.path, error);
    } else if (word == "key") {
        ok = parse_key(rest, c, error);
    } else if (word == "axis") {
        c.kind = CommandKind::Axis;
        ok = need_count(rest, 2, error, "axis NAME VALUE|clear");
        if (ok) {
            c.name = rest[0].text;
            if (!rest[1].quoted && rest[1].text == "clear") {
                c.kind = CommandKind::AxisClear;
            } else {
                ok = number_value(rest[1], v, error, false);
                c.values.push_back(v);
            }
        }
    } else if (word == "touch") {
        ok = parse_touch(rest, c, error);
    } else if (word == "mouse") {
        ok = parse_mouse(rest, c, error);
    } else if (word == "send") {
        c.kind = CommandKind::Send;
        const char* usage = "send PATH NAME [ARG]";
        size_t at = 0;
        ok = split_at_name(rest, at, error, usage) && object_path(rest.first(at), c.path, error);
        if (ok) {
            c.name = rest[at].text;
            if (rest[at].quoted || !is_identifier(c.name)) {
                error = "a message name is a word of letters, digits and _, not " + rest[at].text;
                ok = false;
            } else if (rest.size() - at > 2) {
                error = "a message carries one argument at most";
                ok = false;
            } else {
                ok = arguments(rest.subspan(at + 1), c);
            }
        }
    } else if (word == "call") {
        c.kind = CommandKind::Call;
        size_t at = 0;
        // Without a path: a class operation, which needs no instance.
        ok = split_at_name(rest, at, error, "call [PATH] Component.Operation [ARG...]", true) &&
             (at == 0 || object_path(rest.first(at), c.path, error)) && component_member(rest[at], c, error, true) &&
             arguments(rest.subspan(at + 1), c);
    } else if (word == "enable") {
        c.kind = CommandKind::Enable;
        const char* usage = "enable PATH Component true|false";
        ScriptValue v;
        ok = path_then(rest, 2, c, error, usage) && flag_value(rest.back(), v, error, "enable");
        if (ok) {
            const ScriptToken& type = rest[rest.size() - 2];
            c.component = type.text;
            c.values.push_back(v);
            if (type.quoted || !is_identifier(c.component)) {
                error = "expected a component type, got " + type.text;
                ok = false;
            }
        }
    } else if (word == "destroy") {
        c.kind = CommandKind::Destroy;
        ok = object_path(rest, c.path, error);
    } else if (word == "place") {
        c.kind = CommandKind::Place;
        const char* usage = "place PATH X Y Z [YAW]";
        size_t numbers = 0;
        while (numbers < 4 && numbers < rest.size() && !rest[rest.size() - 1 - numbers].quoted &&
               parse_script_value(rest[rest.size() - 1 - numbers]).is_number())
            ++numbers;
        ok = numbers >= 3 ? path_then(rest, numbers, c, error, usage) : usage_error(error, usage);
        for (size_t i = rest.size() - numbers; ok && i < rest.size(); ++i) {
            ok = number_value(rest[i], v, error, false);
            c.values.push_back(v);
        }
    } else if (word == "repeat") {
        c.kind = CommandKind::Repeat;
        const char* usage = "repeat SECONDS call|send ...";
        ok = rest.size() >= 2 || usage_error(error, usage);
        ok = ok && number_value(rest[0], v, error, true);
        if (ok && v.number() > kScriptMostWait) {
            error = fmt::format("a repeat lasts at most {} seconds, not {}", kScriptMostWait, rest[0].text);
            ok = false;
        }
        if (ok && (rest[1].quoted || (rest[1].text != "call" && rest[1].text != "send")))
            ok = usage_error(error, usage);
        if (ok) {
            c.values.push_back(v);
            // The line after the seconds, parsed as a line of its own.
            std::string_view after = line.substr(first);
            for (int skip = 0; skip < 2; ++skip) {
                while (!after.empty() && !is_blank(after.front())) after.remove_prefix(1);
                while (!after.empty() && is_blank(after.front())) after.remove_prefix(1);
            }
            ScriptCommand inner;
            ok = parse_script_line(after, line_number, inner, error) == ParsedLine::Command;
            inner.source = c.source;
            c.inner.push_back(std::move(inner));
        }
    } else if (word == "expect") {
        ok = parse_expect(rest, c, error);
    } else {
        error = "unknown command '" + tokens[0].text + "' (quennel run --help lists them)";
    }
    return ok ? ParsedLine::Command : ParsedLine::Malformed;
}

}  // namespace qn
