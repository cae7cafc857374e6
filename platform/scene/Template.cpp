/*
 * Turns the data of a template file into a Template that keeps its object tree alive. Both loaders
 * accept the same shape, an "object" that is itself an object with at most "type" beside it, and
 * throw FieldError otherwise. from_json copies the subtree into a JsonDoc of its own, while
 * from_doc shares the tree it is given and points into it.
 */
#include "platform/scene/Template.hpp"

#include "platform/scene/JsonDoc.hpp"

namespace qn {

namespace {
bool deeper_than(const Json& j, size_t limit) {
    // Scalars add no level: with limit 1, [1] passes and [[1]] is too deep.
    if (!j.is_array() && !j.is_object()) return false;
    if (limit == 0) return true;
    for (const Json& v : j)
        if (deeper_than(v, limit - 1)) return true;
    return false;
}
}  // namespace

std::unique_ptr<Asset> Template::from_json(const Json& data, const std::string& /*path*/) {
    for (auto it = data.begin(); it != data.end(); ++it)
        if (it.key() != "type" && it.key() != "object") throw FieldError("unknown key in a template file", it.key());
    auto o = data.find("object");
    if (o == data.end() || !o->is_object())
        throw FieldError("a template file holds its object tree under \"object\": {\"name\", \"components\", ...}");
    // The file's outer braces take one level of the limit, hence the 1 subtracted.
    if (deeper_than(*o, JsonDoc::kMaxDepth - 1))
        throw FieldError("the object tree is nested deeper than " + std::to_string(JsonDoc::kMaxDepth) + " levels");
    auto t = std::make_unique<Template>();
    auto doc = std::make_shared<JsonDoc>();
    doc->assign(*o);
    t->object_ = &doc->root();
    t->tree_ = std::move(doc);
    return t;
}

std::unique_ptr<Asset> Template::from_doc(std::shared_ptr<const JsonDoc> file) {
    // The reader refuses nesting past the limit, so the object's tree is never deeper than it.
    const JsonNode& data = file->root();
    for (const JsonNode& m : data)
        if (m.key() != "type" && m.key() != "object")
            throw FieldError("unknown key in a template file", std::string(m.key()));
    const JsonNode* o = data.find("object");
    if (!o || !o->is_object())
        throw FieldError("a template file holds its object tree under \"object\": {\"name\", \"components\", ...}");
    auto t = std::make_unique<Template>();
    t->object_ = o;
    t->tree_ = std::move(file);
    return t;
}

}  // namespace qn
