/*
 * Turns JSON text or a Json value into a tree of JsonNode whose nodes lie in one array. parse()
 * feeds JsonDocBuilder with parser events and assign() walks a Json value into the same builder.
 * Keys and strings are copied into blocks the document owns, and each closing container appends
 * its children to nodes_, noting only their index and count. finish() then turns the indexes into
 * pointers, so children can be reached only after it. Parsing or assigning again clears the nodes,
 * and pointers to old ones must not be kept.
 */
#include "platform/scene/JsonDoc.hpp"

#include "platform/engine/JsonFile.hpp"

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace qn {

using Json = nlohmann::json;

// Searches from the back, so the last of equal keys would win, as it does in to_json(). The cost
// grows with the number of members.
const JsonNode* JsonNode::find(std::string_view key) const {
    if (kind_ != Kind::Object) return nullptr;
    for (size_t i = count_; i-- > 0;)
        if (kids_[i].key() == key) return &kids_[i];
    return nullptr;
}

Json JsonNode::to_json() const {
    switch (kind_) {
        case Kind::Null: return nullptr;
        case Kind::Bool: return b_;
        case Kind::Int: return i_;
        case Kind::Float: return d_;
        case Kind::String: return std::string(as_string());
        case Kind::Array: {
            Json a = Json::array();
            a.get_ref<Json::array_t&>().reserve(count_);
            for (const JsonNode& n : *this) a.push_back(n.to_json());
            return a;
        }
        case Kind::Object: {
            Json o = Json::object();
            for (const JsonNode& n : *this) o[std::string(n.key())] = n.to_json();
            return o;
        }
    }
    return nullptr;
}

// Converts at most budget nodes, shared by the whole tree through the reference. With 10, an array
// of 1000 numbers spends 1 on itself and 9 on elements, then stops.
Json JsonNode::to_json_cut(size_t& budget) const {
    if (budget == 0) return nullptr;
    --budget;
    switch (kind_) {
        // The + 1 gives back the unit just spent: a string met with 5 left keeps up to 5 bytes.
        case Kind::String: return std::string(as_string().substr(0, budget + 1));
        case Kind::Array: {
            Json a = Json::array();
            for (const JsonNode& n : *this) {
                if (budget == 0) break;
                a.push_back(n.to_json_cut(budget));
            }
            return a;
        }
        case Kind::Object: {
            Json o = Json::object();
            for (const JsonNode& n : *this) {
                if (budget == 0) break;
                o[std::string(n.key())] = n.to_json_cut(budget);
            }
            return o;
        }
        default: return to_json();
    }
}

// Each node prints as at least one character, so max nodes are enough for max characters, and a
// huge value is not converted in full for a short message.
std::string JsonNode::dump(size_t max) const {
    size_t budget = max;
    return json_excerpt(to_json_cut(budget), max);
}

// Containers close after their contents, so each one's children are gathered on a stack and laid down
// together when it closes: every node's children end up side by side.
struct JsonDocBuilder : detail::StrictSax {
    JsonDoc& doc;
    // levels[d] gathers the finished children of the container open at depth d. The vectors stay
    // for reuse when a container closes.
    std::vector<std::vector<JsonNode>> levels;
    // The open containers from the outside in; the first depth entries are valid.
    std::vector<JsonNode> open;
    size_t depth = 0;
    // The key of the member about to be read. Nested objects overwrite it, so it is copied into a
    // node as soon as the member's value starts.
    const char* pending_key = nullptr;
    uint32_t pending_key_len = 0;
    std::vector<std::unordered_set<std::string_view>> key_sets;  // for objects of many members

    explicit JsonDocBuilder(JsonDoc& d) : doc(d) {}

    // The per-depth vectors may keep old contents, because begin() resets the slot it takes.
    void restart() override {
        doc.nodes_.clear();
        doc.root_ = JsonNode{};
        depth = 0;
        pending_key = nullptr;
        pending_key_len = 0;
    }

    void add(JsonNode n) {
        place.value();
        if (depth == 0) {
            doc.root_ = n;
            return;
        }
        if (open[depth - 1].kind_ == JsonNode::Kind::Object) {
            n.key_ = pending_key;
            n.key_len_ = pending_key_len;
        }
        levels[depth - 1].push_back(n);
    }
    void begin(JsonNode::Kind k) {
        place.value();
        place.open(k == JsonNode::Kind::Object);
        JsonNode n;
        n.kind_ = k;
        // Taken now and not in close(): by then the members inside have replaced pending_key.
        if (depth > 0 && open[depth - 1].kind_ == JsonNode::Kind::Object) {
            n.key_ = pending_key;
            n.key_len_ = pending_key_len;
        }
        if (open.size() <= depth) open.resize(depth + 1);
        if (levels.size() <= depth) levels.resize(depth + 1);
        if (key_sets.size() <= depth) key_sets.resize(depth + 1);
        open[depth] = n;
        levels[depth].clear();
        key_sets[depth].clear();
        ++depth;
    }
    void close() {
        place.close();
        --depth;
        JsonNode n = open[depth];
        std::vector<JsonNode>& kids = levels[depth];
        // For {"a": [1, 2], "b": 3} the array closes first and puts 1 and 2 at indexes 0 and 1
        // (first 0, count 2); the object then adds "a" and "b" at 2 and 3 (first 2, count 2). An
        // index is stored because nodes_ may still move as it grows.
        n.first_ = static_cast<uint32_t>(doc.nodes_.size());
        n.count_ = static_cast<uint32_t>(kids.size());
        doc.nodes_.insert(doc.nodes_.end(), kids.begin(), kids.end());
        kids.clear();
        // Its key was taken when it opened.
        if (depth == 0) doc.root_ = n;
        else levels[depth - 1].push_back(n);
    }
    void string_value(std::string_view s) {
        JsonNode n;
        n.kind_ = JsonNode::Kind::String;
        n.str_ = doc.store(s);
        n.str_len_ = static_cast<uint32_t>(s.size());
        add(n);
    }
    // False on a key the object already has.
    bool key_value(std::string_view s) {
        place.key({});
        const std::vector<JsonNode>& kids = levels[depth - 1];
        bool repeated = false;
        // Few keys are compared one by one; from 16 on a set avoids a cost that grows with the
        // square of the member count.
        if (kids.size() < 16) {
            for (const JsonNode& k : kids) repeated = repeated || k.key() == s;
        } else {
            // Filled late: the first call with 16 members inserts all of them, later calls the
            // newest one. Since the keys are distinct, the set's size is also the index of the
            // next member to insert. Its views point to stored text, which does not move.
            std::unordered_set<std::string_view>& seen = key_sets[depth - 1];
            while (seen.size() < kids.size()) seen.insert(kids[seen.size()].key());
            repeated = seen.count(s) > 0;
        }
        if (repeated) return !repeated_key(s);
        pending_key = doc.store(s);
        pending_key_len = static_cast<uint32_t>(s.size());
        place.key({pending_key, pending_key_len});
        return true;
    }

    bool null() override {
        add(JsonNode{});
        return true;
    }
    bool boolean(bool v) override {
        JsonNode n;
        n.kind_ = JsonNode::Kind::Bool;
        n.b_ = v;
        add(n);
        return true;
    }
    bool number_integer(number_integer_t v) override {
        JsonNode n;
        n.kind_ = JsonNode::Kind::Int;
        n.i_ = v;
        add(n);
        return true;
    }
    bool number_unsigned(number_unsigned_t v) override {
        JsonNode n;
        // The parser reports non-negative integers here, so 5 becomes an Int. Only values above
        // 9223372036854775807 turn into Float, and may lose their last digits.
        if (v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
            n.kind_ = JsonNode::Kind::Int;
            n.i_ = static_cast<int64_t>(v);
        } else {
            n.kind_ = JsonNode::Kind::Float;
            n.d_ = static_cast<double>(v);
        }
        add(n);
        return true;
    }
    bool number_float(number_float_t v, const string_t& text) override {
        if (bad_number(v, text)) return false;
        JsonNode n;
        n.kind_ = JsonNode::Kind::Float;
        n.d_ = v;
        add(n);
        return true;
    }
    bool string(string_t& s) override {
        string_value(s);
        return true;
    }
    bool start_object(std::size_t) override {
        if (too_deep(depth)) return false;
        begin(JsonNode::Kind::Object);
        return true;
    }
    bool key(string_t& s) override { return key_value(s); }
    bool end_object() override {
        close();
        return true;
    }
    bool start_array(std::size_t) override {
        if (too_deep(depth)) return false;
        begin(JsonNode::Kind::Array);
        return true;
    }
    bool end_array() override {
        close();
        return true;
    }
    void walk(const Json& j) {
        // assign() has no way to report an error, so a container nested deeper than kMaxDepth
        // becomes null, which also bounds the recursion.
        if ((j.is_array() || j.is_object()) && depth >= JsonDoc::kMaxDepth) {
            null();
            return;
        }
        switch (j.type()) {
            case Json::value_t::null:
            case Json::value_t::discarded: null(); break;
            case Json::value_t::boolean: boolean(j.get<bool>()); break;
            case Json::value_t::number_integer: number_integer(j.get<int64_t>()); break;
            case Json::value_t::number_unsigned: number_unsigned(j.get<uint64_t>()); break;
            case Json::value_t::number_float: {
                // Built directly, since a Json value has no source text to give to number_float()
                // for its check.
                JsonNode n;
                n.kind_ = JsonNode::Kind::Float;
                n.d_ = j.get<double>();
                add(n);
                break;
            }
            case Json::value_t::string: string_value(j.get_ref<const std::string&>()); break;
            case Json::value_t::binary: null(); break;
            case Json::value_t::array:
                begin(JsonNode::Kind::Array);
                for (const Json& v : j) walk(v);
                close();
                break;
            case Json::value_t::object:
                begin(JsonNode::Kind::Object);
                for (auto it = j.begin(); it != j.end(); ++it) {
                    // The result can be ignored: the keys of a Json object are already distinct.
                    key_value(it.key());
                    walk(it.value());
                }
                close();
                break;
        }
    }
};

// Copies s without a terminating zero, so callers keep the length. The pointer stays valid as
// blocks are added, because only the list of blocks moves, not their contents.
const char* JsonDoc::store(std::string_view s) {
    if (s.empty()) return "";
    // A string is never split: if the rest of the block is too short, it stays unused. 100 bytes
    // then open a block of 65536, and 100000 bytes get one of exactly that size.
    if (block_size_ - block_used_ < s.size()) {
        block_size_ = std::max<size_t>(64 * 1024, s.size());
        blocks_.push_back(std::make_unique<char[]>(block_size_));
        block_used_ = 0;
    }
    char* p = blocks_.back().get() + block_used_;
    std::memcpy(p, s.data(), s.size());
    block_used_ += s.size();
    return p;
}

// Must run once nodes_ has its final size, since any growth would leave the child pointers
// dangling. The root is stored outside nodes_ and needs its own step.
void JsonDoc::finish() {
    JsonNode* base = nodes_.data();
    for (JsonNode& n : nodes_)
        if (n.kind_ == JsonNode::Kind::Array || n.kind_ == JsonNode::Kind::Object) n.kids_ = base + n.first_;
    if (root_.kind_ == JsonNode::Kind::Array || root_.kind_ == JsonNode::Kind::Object) root_.kids_ = base + root_.first_;
}

bool JsonDoc::parse(std::string_view text, const std::string& source, std::string* error) {
    nodes_.clear();
    nodes_.reserve(text.size() / 8);
    root_ = JsonNode{};
    JsonDocBuilder b(*this);
    // A failed parse leaves a null root, not a partial tree whose child pointers were never set.
    if (!b.run(text, source, error)) {
        nodes_.clear();
        root_ = JsonNode{};
        return false;
    }
    finish();
    return true;
}

void JsonDoc::assign(const Json& j) {
    nodes_.clear();
    root_ = JsonNode{};
    JsonDocBuilder b(*this);
    b.walk(j);
    finish();
}

}  // namespace qn
