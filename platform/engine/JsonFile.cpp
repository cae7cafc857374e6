#include "platform/engine/JsonFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>

namespace qn {

using Json = nlohmann::json;

bool read_text_file(const std::string& file, std::string& out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    // Opened without blocking and checked before reading: a FIFO would block, and /dev/zero never ends.
    struct Fd {
        int fd;
        ~Fd() {
            if (fd >= 0) ::close(fd);
        }
    } opened{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    const int fd = opened.fd;
    if (fd < 0) return fail("cannot read '" + file + "'");
    struct stat st {};
    if (::fstat(fd, &st) != 0) return fail("cannot read '" + file + "'");
    if (!S_ISREG(st.st_mode)) return fail("cannot read '" + file + "': not a regular file");
    const std::string too_big = "cannot read '" + file + "': larger than " + std::to_string(kMaxDataFileBytes >> 20) + " MiB";
    if (static_cast<unsigned long long>(st.st_size) > kMaxDataFileBytes) return fail(too_big);
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    // A file that grows meanwhile is read up to the limit and no further.
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail("cannot read '" + file + "'");
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > kMaxDataFileBytes) return fail(too_big);
    }
    out = std::move(text);
    return true;
}

namespace detail {

void JsonPlace::value() {
    if (used_ > 0 && !levels_[used_ - 1].object) ++levels_[used_ - 1].index;
}

void JsonPlace::open(bool object) {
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

std::string JsonPlace::text() const {
    std::string s;
    for (size_t i = 0; i < used_; ++i) {
        const Level& l = levels_[i];
        if (l.object) {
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

bool StrictSax::run(std::string_view text, const std::string& source, std::string* out) {
    bool ok = false;
    try {
        ok = Json::sax_parse(text.begin(), text.end(), this);
    } catch (const std::exception& e) {
        error = library_message(e);
    }
    if (ok) return true;
    if (!out) return false;
    std::string e = source + ": broken JSON: " + (error.empty() ? "cannot be read" : error);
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

bool StrictSax::parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) {
    error = library_message(e);
    error_byte = position;
    place.value();  // the value that failed takes the next place
    return false;
}

bool StrictSax::too_deep(size_t depth) {
    if (depth < kMaxJsonDepth) return false;
    error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return true;
}

bool StrictSax::bad_number(double v, const std::string& text) {
    if (std::isfinite(v)) return false;
    error = "the number " + text + " is out of range";
    return true;
}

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
    std::vector<Json*> stack;
    Json* member = nullptr;

    explicit StrictBuilder(Json& r) : root(r) {}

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
        stack.push_back(put(std::move(v)));
        place.open(object);
        return true;
    }
    bool close() {
        stack.pop_back();
        place.close();
        return true;
    }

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
        if (top.contains(k)) return !repeated_key(k);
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
            out += Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace);
            out += ": ";
            if (!excerpt_into(it.value(), out, budget)) return false;
        }
        out += '}';
    } else if (j.is_string() && j.get_ref<const std::string&>().size() > budget) {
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
    StrictBuilder b(result);
    if (!b.run(text, source, error)) return false;
    out = std::move(result);
    return true;
}

bool read_json_file(const std::string& file, Json& out, std::string* error) {
    std::string text;
    if (!read_text_file(file, text, error)) return false;
    return parse_json_text(text, file, out, error);
}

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
