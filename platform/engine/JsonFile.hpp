#pragma once
// The one way the game reads its data files: regular files only, of bounded size, parsed strictly
// (nesting, duplicate keys, numbers past the double range), with errors that name the file and the place.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

// Deeper nesting is refused: loaders walk the values recursively.
constexpr size_t kMaxJsonDepth = 256;
// Data files are small; anything bigger is a mistake (or /dev/zero).
constexpr size_t kMaxDataFileBytes = size_t{64} << 20;

// False and *error when the file is missing, not a regular file, or larger than kMaxDataFileBytes.
bool read_text_file(const std::string& file, std::string& out, std::string* error);
// False and *error ("<source>: broken JSON: <why> at line L, column C (at scenes[0].file)").
bool parse_json_text(std::string_view text, const std::string& source, nlohmann::json& out, std::string* error);
bool read_json_file(const std::string& file, nlohmann::json& out, std::string* error);

// The value as JSON text, cut after about `max` characters, however large or deep it is: for messages.
std::string json_excerpt(const nlohmann::json& j, size_t max = 80);

namespace detail {

// Where a SAX parse is in the document, kept cheaply and spelled out only for an error.
class JsonPlace {
 public:
    // A value starts at the current place (an array element takes the next index).
    void value();
    void open(bool object);
    void close();
    // `k` must outlive the place's use (the readers point into what they built).
    void key(std::string_view k);
    size_t depth() const { return levels_.size(); }
    // "scenes[0].file"; empty at the top.
    std::string text() const;

 private:
    struct Level {
        bool object = false;
        long index = -1;
        std::string_view key;
    };
    std::vector<Level> levels_;
    size_t used_ = 0;
};

// What the game's readers share: a SAX reader that refuses nesting past kMaxJsonDepth, a key twice in
// one object and numbers past the double range, and spells out the error with the file and the place.
// A reader calls `value`/`open`/`close`/`key` of `place` as it goes, and the checks below.
class StrictSax : public nlohmann::json_sax<nlohmann::json> {
 public:
    // Parses `text` into the reader; false and *error ("<source>: broken JSON: ...") on any mistake.
    bool run(std::string_view text, const std::string& source, std::string* error);

    bool binary(binary_t&) override;
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override;

 protected:
    // Back to an empty reader: a text the fast path could not read exactly is read again from the start.
    virtual void restart() = 0;
    // Each returns true after recording the mistake.
    bool too_deep(size_t depth);
    bool bad_number(double v, const std::string& text);
    bool repeated_key(std::string_view key);

    JsonPlace place;
    std::string error;
    size_t error_byte = std::string::npos;
};

}  // namespace detail

}  // namespace qn
