/*
 * Reads JSON files into library values, with stricter rules than the library's and with errors
 * that tell where they arose. Text loaded by read_text_file goes to parse_json_text, whose
 * StrictBuilder builds the value from parser callbacks. StrictSax::run drives these callbacks from
 * FastReader first, and resets the handler and starts over with the library's parser when
 * FastReader is unsure. JsonPlace follows the same callbacks to name the spot of a failure. The
 * caller's output value is replaced only after a complete success. In the other direction,
 * json_excerpt prints a shortened value.
 */
#include "platform/engine/JsonFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qn {

using Json = nlohmann::json;

// On failure `out` keeps its old content, because the text is gathered in a local string and moved
// over at the end. `error` may be null.
bool read_text_file(const std::string& file, std::string& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Opened without blocking and checked before reading: a FIFO would block, and /dev/zero never ends.
    struct Fd {
        int fd;
        // Closes the descriptor on every return path below; a failed open leaves -1, which must
        // not be closed.
        ~Fd() {
            if (fd >= 0) ::close(fd);
        }
    } opened{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    const int fd = opened.fd;
    if (fd < 0) return fail("cannot read '" + file + "'");
    struct stat st {};
    // Asks about the open descriptor rather than the path, so the answer describes the very file
    // that is read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0) return fail("cannot read '" + file + "'");
    if (!S_ISREG(st.st_mode)) return fail("cannot read '" + file + "': not a regular file");
    // Shifting right by 20 divides by 1048576, so a limit of 3145728 bytes would print as 3 MiB.
    const std::string too_big = "cannot read '" + file + "': larger than " + std::to_string(kMaxDataFileBytes >> 20) + " MiB";
    if (static_cast<unsigned long long>(st.st_size) > kMaxDataFileBytes) return fail(too_big);
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    // A file that grows meanwhile is read up to the limit and no further.
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the read before it delivered anything, so the same read is tried
        // again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot read '" + file + "'");
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
        // Tested after each append, so the text can pass the limit by at most one buffer before
        // the file is refused.
        if (text.size() > kMaxDataFileBytes) return fail(too_big);
    }
    out = std::move(text);
    return true;
}

namespace detail {

// Counts a value in the innermost array. The index starts at -1, so the first element becomes 0.
// Objects are left alone, since their key marks the place, and a root value has no level to count
// in.
void JsonPlace::value() {
    if (used_ > 0 && !levels_[used_ - 1].object) ++levels_[used_ - 1].index;
}

void JsonPlace::open(bool object) {
    // close() only lowers used_, so levels are reused and may hold the index and key of an earlier
    // container. That is why all three fields are set again here.
    if (levels_.size() <= used_) levels_.resize(used_ + 1);
    Level& l = levels_[used_++];
    l.object = object;
    l.index = -1;
    l.key = {};
}

void JsonPlace::close() {
    if (used_ > 0) --used_;
}

void JsonPlace::key(std::string_view k) {
    if (used_ > 0) levels_[used_ - 1].key = k;
}

// Joins the open levels into a path. Key "a", index 2 and key "b" give "a", then "a[2]", then
// "a[2].b".
std::string JsonPlace::text() const {
    std::string s;
    for (size_t i = 0; i < used_; ++i) {
        const Level& l = levels_[i];
        if (l.object) {
            // The innermost object has no current key, so the path ends at the object itself.
            if (l.key.empty() && i + 1 == used_) break;
            if (!s.empty()) s += '.';
            s += l.key.substr(0, 60);
            if (l.key.size() > 60) s += "...";
        } else if (l.index >= 0) {
            s += '[' + std::to_string(l.index) + ']';
        }
    }
    return s;
}

namespace {

// The library's text reads "[json.exception.parse_error.101] parse error at line 3, column 5: ..."
std::string library_message(const std::exception& e) {
    std::string what = e.what();
    if (size_t p = what.find("] "); p != std::string::npos && what.starts_with("[json.")) what = what.substr(p + 2);
    return what;
}

}  // namespace

namespace {

// Reads well-formed JSON straight from the text and makes the reader's calls in the order the library's
// parser makes them, with the same values: data files are read many times per load, and the library's
// lexer copies every character on its own. It stops at anything it does not read exactly as the
// library would (any syntax error, a BOM, escapes it cannot map, numbers out of its range); the
// library then reads the text again, for its own verdict and message.
class FastReader {
 public:
    // Read means that the whole text was accepted. Refused means that the handler said no, and its
    // own error stands. Unsure means that this reader makes no judgement and the library must
    // parse the text.
    enum class Result { Read, Refused, Unsure };

    FastReader(std::string_view text, nlohmann::json_sax<Json>& sax)
        : p_(text.data()), end_(text.data() + text.size()), sax_(sax) {}

    Result run() {
        skip_space();
        // 0xEF is the first byte of a UTF-8 byte order mark, and no JSON value can start with it.
        if (p_ == end_ || static_cast<unsigned char>(*p_) == 0xEF) return Result::Unsure;
        const Result r = value();
        if (r != Result::Read) return r;
        skip_space();
        // Anything but white space after the root value leaves the verdict to the library.
        return p_ == end_ ? Result::Read : Result::Unsure;
    }

 private:
    static Result said(bool ok) { return ok ? Result::Read : Result::Refused; }

    void skip_space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool word(std::string_view w) {
        // The length is compared first so that nothing past the end is read. p_ moves only on a
        // match. For "truex" the word matches, and the caller then stops at the x.
        if (static_cast<size_t>(end_ - p_) < w.size() || std::string_view(p_, w.size()) != w) return false;
        p_ += w.size();
        return true;
    }

    // Nested containers recurse through here. The depth is bounded by the handler, which refuses a
    // start_object or start_array that goes too deep.
    Result value() {
        if (p_ == end_) return Result::Unsure;
        switch (*p_) {
            case '{': return container(true);
            case '[': return container(false);
            case '"':
                if (!string()) return Result::Unsure;
                return said(sax_.string(str_));
            case 't': return word("true") ? said(sax_.boolean(true)) : Result::Unsure;
            case 'f': return word("false") ? said(sax_.boolean(false)) : Result::Unsure;
            case 'n': return word("null") ? said(sax_.null()) : Result::Unsure;
            default: return number();
        }
    }

    // The members or elements after the opening bracket, up to and with the closing one.
    Result container(bool object) {
        ++p_;
        // The largest size_t is the library's way to say that the number of members is not known
        // in advance.
        if (!(object ? sax_.start_object(static_cast<std::size_t>(-1))
                     : sax_.start_array(static_cast<std::size_t>(-1))))
            return Result::Refused;
        const char close = object ? '}' : ']';
        auto closed = [&] {
            ++p_;
            return said(object ? sax_.end_object() : sax_.end_array());
        };
        skip_space();
        // An empty container is accepted only here. After a comma the loop demands another entry,
        // so in "[1,]" the bracket reaches number(), which is unsure about it.
        if (p_ != end_ && *p_ == close) return closed();
        for (;;) {
            if (object) {
                if (p_ == end_ || *p_ != '"' || !string()) return Result::Unsure;
                if (!sax_.key(str_)) return Result::Refused;
                skip_space();
                if (p_ == end_ || *p_ != ':') return Result::Unsure;
                ++p_;
                skip_space();
            }
            if (const Result r = value(); r != Result::Read) return r;
            skip_space();
            if (p_ == end_) return Result::Unsure;
            if (*p_ == close) return closed();
            if (*p_ != ',') return Result::Unsure;
            ++p_;
            skip_space();
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    Result number() {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !digit(*p_)) return Result::Unsure;
        // A leading zero stands alone. For "012" the handler gets 0, and the caller then finds a 1
        // where a comma, a bracket or the end should be, and becomes unsure.
        if (*p_ == '0') ++p_;
        else
            while (p_ != end_ && digit(*p_)) ++p_;
        const char* int_end = p_;
        bool is_float = false;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (p_ == end_ || !digit(*p_)) return Result::Unsure;
            while (p_ != end_ && digit(*p_)) ++p_;
            is_float = true;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !digit(*p_)) return Result::Unsure;
            while (p_ != end_ && digit(*p_)) ++p_;
            is_float = true;
        }
        if (!is_float) {
            uint64_t v = 0;
            for (const char* d = start + (negative ? 1 : 0); d != int_end; ++d) {
                const auto n = static_cast<uint64_t>(*d - '0');
                // Tests before multiplying, since unsigned overflow would wrap silently. With v at
                // 1844674407370955161 the digit 5 still fits and gives the largest uint64_t, while
                // for 6 the bound drops to 1844674407370955160 and the number goes to the library.
                if (v > (std::numeric_limits<uint64_t>::max() - n) / 10) return Result::Unsure;  // the library's float
                v = v * 10 + n;
            }
            if (!negative) return said(sax_.number_unsigned(v));
            // The magnitude must fit int64_t before it is negated. The lowest int64_t has a
            // magnitude one too large for that, so it is also left to the library.
            if (v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return Result::Unsure;
            return said(sax_.number_integer(-static_cast<int64_t>(v)));
        }
        double d = 0;
        const auto [at, ec] = std::from_chars(start, p_, d);
        // The conversion must succeed and use exactly the characters scanned above; a value out of
        // double's range falls back to the library.
        if (ec != std::errc() || at != p_ || !std::isfinite(d)) return Result::Unsure;
        str_.assign(start, p_);
        return said(sax_.number_float(d, str_));
    }

    static int hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }

    bool code_unit(unsigned& u) {
        // p_ advances only once four valid hex digits are read. "00e9" gives 0, 0, 14 and then 14
        // * 16 + 9 = 233.
        if (end_ - p_ < 4) return false;
        u = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hex(p_[i]);
            if (h < 0) return false;
            u = u * 16 + static_cast<unsigned>(h);
        }
        p_ += 4;
        return true;
    }

    // Appends one code point in one to four bytes. 0xE9 takes the second branch: 0xC0 | 3 is 0xC3
    // and 0x80 | 0x29 is 0xA9. The caller has already rejected lone surrogates, which must not be
    // encoded.
    void put_utf8(unsigned c) {
        if (c < 0x80) {
            str_ += static_cast<char>(c);
        } else if (c < 0x800) {
            str_ += static_cast<char>(0xC0 | (c >> 6));
            str_ += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            str_ += static_cast<char>(0xE0 | (c >> 12));
            str_ += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            str_ += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            str_ += static_cast<char>(0xF0 | (c >> 18));
            str_ += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            str_ += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            str_ += static_cast<char>(0x80 | (c & 0x3F));
        }
    }

    // A well-formed UTF-8 sequence starting at p_ (its first byte is 0x80 or above): its length, or 0.
    size_t utf8_length() const {
        const auto* u = reinterpret_cast<const unsigned char*>(p_);
        const size_t left = static_cast<size_t>(end_ - p_);
        // Tests the index against the remaining length first, so a sequence cut off by the end of
        // the text yields 0 without reading beyond it.
        auto in = [&](size_t i, unsigned lo, unsigned hi) { return i < left && u[i] >= lo && u[i] <= hi; };
        const unsigned c = u[0];
        // 0x80 to 0xBF are continuation bytes and cannot start a sequence; 0xC0 and 0xC1 could
        // only encode ASCII in an overlong form.
        if (c >= 0xC2 && c <= 0xDF) return in(1, 0x80, 0xBF) ? 2 : 0;
        // A second byte below 0xA0 would encode a value under 0x800, which has a shorter form.
        if (c == 0xE0) return in(1, 0xA0, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) ? 3 : 0;
        // A second byte above 0x9F would encode a surrogate, 0xD800 to 0xDFFF, which UTF-8 does
        // not allow.
        if (c == 0xED) return in(1, 0x80, 0x9F) && in(2, 0x80, 0xBF) ? 3 : 0;
        // A second byte below 0x90 would encode a value under 0x10000, which fits in three bytes.
        if (c == 0xF0) return in(1, 0x90, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        if (c >= 0xF1 && c <= 0xF3) return in(1, 0x80, 0xBF) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        // A second byte above 0x8F would pass 0x10FFFF, the last code point.
        if (c == 0xF4) return in(1, 0x80, 0x8F) && in(2, 0x80, 0xBF) && in(3, 0x80, 0xBF) ? 4 : 0;
        return 0;
    }

    // The string at p_ (its opening quote) into str_.
    bool string() {
        ++p_;
        // The handler may have moved the previous string out of str_, which leaves its content
        // unspecified, so it is cleared before use.
        str_.clear();
        for (;;) {
            const char* run = p_;
            // Skips over plain ASCII so that the whole run is appended at once. A quote, a
            // backslash, a control character or a byte of 0x80 and above ends the run.
            while (p_ != end_) {
                const auto c = static_cast<unsigned char>(*p_);
                if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
                ++p_;
            }
            str_.append(run, p_);
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            // JSON requires control characters inside a string to be escaped, so a raw line break
            // ends up with the library.
            if (c < 0x20) return false;
            if (c >= 0x80) {
                const size_t n = utf8_length();
                if (n == 0) return false;
                str_.append(p_, n);
                p_ += n;
                continue;
            }
            ++p_;  // the backslash
            if (p_ == end_) return false;
            const char e = *p_++;
            switch (e) {
                case '"': str_ += '"'; break;
                case '\\': str_ += '\\'; break;
                case '/': str_ += '/'; break;
                case 'b': str_ += '\b'; break;
                case 'f': str_ += '\f'; break;
                case 'n': str_ += '\n'; break;
                case 'r': str_ += '\r'; break;
                case 't': str_ += '\t'; break;
                case 'u': {
                    unsigned u = 0;
                    if (!code_unit(u)) return false;
                    // A low surrogate is valid only as the second half of a pair, which the next
                    // branch reads.
                    if (u >= 0xDC00 && u <= 0xDFFF) return false;
                    if (u >= 0xD800 && u <= 0xDBFF) {
                        unsigned low = 0;
                        if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                        p_ += 2;
                        if (!code_unit(low) || low < 0xDC00 || low > 0xDFFF) return false;
                        u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                    }
                    put_utf8(u);
                    break;
                }
                default: return false;
            }
        }
    }

    // The next unread byte. It never passes end_, and the text is not copied, so it must outlive
    // the reader.
    const char* p_;
    const char* end_;
    nlohmann::json_sax<Json>& sax_;
    // The last string with its escapes resolved, or the characters of the last fractional or
    // exponent number.
    std::string str_;
};

}  // namespace

bool StrictSax::run(std::string_view text, const std::string& source, std::string* out) {
    const FastReader::Result fast = FastReader(text, *this).run();
    // Only Unsure leads to a second parse. After Refused the handler's own error and place are
    // reported as they are.
    if (fast == FastReader::Result::Read) return true;
    bool ok = false;
    if (fast == FastReader::Result::Unsure) {
        // From the start, through the library.
        place = JsonPlace();
        error.clear();
        error_byte = std::string::npos;
        // The handler may already have taken values from the first attempt, so it must drop them
        // before the library delivers them again from the start.
        restart();
        try {
            ok = Json::sax_parse(text.begin(), text.end(), this);
        } catch (const std::exception& e) {
            error = library_message(e);
        }
    }
    if (ok) return true;
    // Without a place for the message, the work of composing it is skipped.
    if (!out) return false;
    std::string e = source + ": broken JSON: " + (error.empty() ? "cannot be read" : error);
    // Adds a position only when one is known and the message does not already name a line.
    if (error_byte != std::string::npos && e.find(" at line ") == std::string::npos) {
        size_t line = 1, column = 1;
        for (size_t i = 0; i < error_byte && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        e += " at line " + std::to_string(line) + ", column " + std::to_string(column);
    }
    if (const std::string at = place.text(); !at.empty()) e += " (at " + at + ")";
    *out = std::move(e);
    return false;
}

bool StrictSax::binary(binary_t&) {
    error = "binary values are not JSON";
    return false;
}

// Keeps the shortened message and the byte position, from which run() works out line and column if
// needed. Returning false ends the parse.
bool StrictSax::parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    error = library_message(e);
    error_byte = position;
    place.value();  // the value that failed takes the next place
    return false;
}

bool StrictSax::too_deep(size_t depth) {
    // `depth` counts the containers already open. With a limit of 3, depths 0, 1 and 2 may open
    // another, and 3 is refused. True means trouble here, the reverse of the parser callbacks, so
    // callers must turn it round.
    if (depth < kMaxJsonDepth) return false;
    error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return true;
}

bool StrictSax::bad_number(double v, const std::string& text) {
    if (std::isfinite(v)) return false;
    error = "the number " + text + " is out of range";
    return true;
}

// Makes no test itself: the caller has found the duplicate, and this only words the error and
// answers true. Long keys are cut to 60 bytes.
bool StrictSax::repeated_key(std::string_view key) {
    error = "duplicate key '" + std::string(key.substr(0, 60)) + (key.size() > 60 ? "...'" : "'");
    return true;
}

}  // namespace detail

namespace {

// Builds the value as the library's own parser would, refusing what our data never means: nesting past
// the limit, a key twice in one object, a number the library cannot hold.
struct StrictBuilder : detail::StrictSax {
    Json& root;
    // The open containers, innermost last. The pointers stay valid because only the innermost
    // container grows: an array may move its elements when it does, but by then its nested ones
    // are closed and off the stack.
    std::vector<Json*> stack;
    // The slot made by the latest key, waiting for its value. Nested objects overwrite it, which
    // does no harm, as the outer slot is filled by then and the next key sets it again.
    Json* member = nullptr;

    explicit StrictBuilder(Json& r) : root(r) {}

    void restart() override {
        root = Json();
        stack.clear();
        member = nullptr;
    }

    // Stores a value where the parse now stands and returns its address: the root when nothing is
    // open, the end of an open array, or the slot of the latest key. open() keeps that address on
    // the stack.
    template <class V>
    Json* put(V&& v) {
        place.value();
        if (stack.empty()) {
            root = Json(std::forward<V>(v));
            return &root;
        }
        Json& top = *stack.back();
        if (top.is_array()) {
            top.emplace_back(std::forward<V>(v));
            return &top.back();
        }
        *member = Json(std::forward<V>(v));
        return member;
    }
    bool open(Json v, bool object) {
        if (too_deep(stack.size())) return false;
        // put() counts the new container in its parent, so it must run before place.open() adds a
        // level; the other way round the container would be counted inside itself.
        stack.push_back(put(std::move(v)));
        place.open(object);
        return true;
    }
    bool close() {
        stack.pop_back();
        place.close();
        return true;
    }

    // The comma drops the address from put() and answers true, which tells the parser to go on.
    bool null() override { return put(nullptr), true; }
    bool boolean(bool v) override { return put(v), true; }
    bool number_integer(number_integer_t v) override { return put(v), true; }
    bool number_unsigned(number_unsigned_t v) override { return put(v), true; }
    bool number_float(number_float_t v, const string_t& text) override {
        if (bad_number(v, text)) return false;
        put(v);
        return true;
    }
    bool string(string_t& s) override { return put(std::move(s)), true; }
    bool start_object(std::size_t) override { return open(Json::object(), true); }
    bool key(string_t& k) override {
        Json& top = *stack.back();
        place.key({});  // an error here names the object, not its previous member
        // Looked up before the insertion, so the first value of a repeated key is not touched. The
        // negation turns the helper's true into the false that stops the parse.
        if (top.contains(k)) return !repeated_key(k);
        // The null holds the place until put() assigns the real value through `member`.
        auto [it, added] = top.get_ref<Json::object_t&>().emplace(std::move(k), nullptr);
        place.key(it->first);  // the map keeps the key where it is
        member = &it->second;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array(), false); }
    bool end_array() override { return close(); }
};

// Appends at most `budget` characters of j's text; false once the budget ran out.
bool excerpt_into(const Json& j, std::string& out, size_t budget) {
    // Measures the whole of `out`, which all levels share, so the budget is one limit for the
    // entire text. The last piece may overrun it, and json_excerpt cuts that off.
    auto room = [&] { return out.size() < budget; };
    if (j.is_array()) {
        out += '[';
        bool first = true;
        for (const Json& v : j) {
            if (!room()) return false;
            if (!first) out += ", ";
            first = false;
            if (!excerpt_into(v, out, budget)) return false;
        }
        out += ']';
    } else if (j.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!room()) return false;
            if (!first) out += ", ";
            first = false;
            // Dumping the key as a JSON value quotes and escapes it. The replace handler puts a
            // substitute character for invalid UTF-8, where the default would throw.
            out += Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace);
            out += ": ";
            if (!excerpt_into(it.value(), out, budget)) return false;
        }
        out += '}';
    } else if (j.is_string() && j.get_ref<const std::string&>().size() > budget) {
        // Cuts a long string before dumping it, so its full length is never escaped. The cut may
        // split a UTF-8 sequence, which the replace handler then absorbs.
        out += Json(j.get_ref<const std::string&>().substr(0, budget)).dump(-1, ' ', false, Json::error_handler_t::replace);
        return false;
    } else {
        out += j.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    return room();
}

}  // namespace

bool parse_json_text(std::string_view text, const std::string& source, Json& out, std::string* error) {
    Json result;
    // The builder writes into a local value, so a parse that fails halfway leaves `out` as it was.
    StrictBuilder b(result);
    if (!b.run(text, source, error)) return false;
    out = std::move(result);
    return true;
}

bool read_json_file(const std::string& file, Json& out, std::string* error) {
    std::string text;
    if (!read_text_file(file, text, error)) return false;
    // The file name serves as the source that starts a parse error's message.
    return parse_json_text(text, file, out, error);
}

// For [1, 2, 3] and a max of 4 the text reaches "[1, 2", is cut to "[1, " and becomes "[1, ...".
// The dots come on top of the limit, so the result can be three characters longer than max.
std::string json_excerpt(const Json& j, size_t max) {
    std::string s;
    // Every level writes a character, so the budget bounds the recursion as well as the text.
    if (!excerpt_into(j, s, max) || s.size() > max) {
        if (s.size() > max) s.resize(max);
        s += "...";
    }
    return s;
}

}  // namespace qn
