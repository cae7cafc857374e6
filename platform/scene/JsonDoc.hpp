#pragma once
// A read-only JSON tree held in a few large blocks: what scene files are read into. A scene of ten
// thousand objects makes a quarter of a million values, and a tree of individually allocated values
// costs more to build and to free than the scene itself. Field values are handed to the binding as
// ordinary Json (to_json), one small value at a time.
#include "platform/engine/JsonFile.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

class JsonDoc;

class JsonNode {
 public:
    enum class Kind : uint8_t { Null, Bool, Int, Float, String, Array, Object };

    Kind kind() const { return kind_; }
    bool is_null() const { return kind_ == Kind::Null; }
    bool is_bool() const { return kind_ == Kind::Bool; }
    bool is_int() const { return kind_ == Kind::Int; }
    bool is_number() const { return kind_ == Kind::Int || kind_ == Kind::Float; }
    bool is_string() const { return kind_ == Kind::String; }
    bool is_array() const { return kind_ == Kind::Array; }
    bool is_object() const { return kind_ == Kind::Object; }

    bool as_bool() const { return b_; }
    int64_t as_int() const { return i_; }
    double as_number() const { return kind_ == Kind::Int ? static_cast<double>(i_) : d_; }
    std::string_view as_string() const { return {str_, str_len_}; }

    // Elements of an array, members of an object (each with its key), in file order.
    size_t size() const { return count_; }
    const JsonNode* begin() const { return kids_; }
    const JsonNode* end() const { return kids_ + count_; }
    const JsonNode& operator[](size_t i) const { return kids_[i]; }
    std::string_view key() const { return {key_, key_len_}; }
    // The member of that key, or none (a parsed document holds no key twice).
    const JsonNode* find(std::string_view key) const;

    nlohmann::json to_json() const;
    // For messages: the value as JSON text, cut to `max` characters (without converting all of it).
    std::string dump(size_t max = 80) const;
    // At most `budget` values of this one, as Json.
    nlohmann::json to_json_cut(size_t& budget) const;

 private:
    friend class JsonDoc;
    friend struct JsonDocBuilder;
    Kind kind_ = Kind::Null;
    bool b_ = false;
    uint32_t key_len_ = 0;
    uint32_t str_len_ = 0;
    uint32_t count_ = 0;
    uint32_t first_ = 0;  // index of the first child while parsing
    const char* key_ = nullptr;
    const char* str_ = nullptr;
    const JsonNode* kids_ = nullptr;
    union {
        int64_t i_ = 0;
        double d_;
    };
};

class JsonDoc {
 public:
    static constexpr size_t kMaxDepth = kMaxJsonDepth;

    // False and *error ("<source>: broken JSON: ..."), as parse_json_text: nesting past kMaxDepth, a key
    // twice in one object and numbers past the double range are refused.
    bool parse(std::string_view text, const std::string& source, std::string* error);
    // Values nested deeper than kMaxDepth become null (the template loader refuses such data first).
    void assign(const nlohmann::json& j);
    const JsonNode& root() const { return root_; }

 private:
    friend struct JsonDocBuilder;
    const char* store(std::string_view s);
    void finish();

    std::vector<JsonNode> nodes_;
    JsonNode root_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t block_used_ = 0;
    size_t block_size_ = 0;
};

}  // namespace qn
