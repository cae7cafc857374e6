#pragma once
// An object tree loaded from data/Resources/<path>.json: {"type": "Template", "object": {...}}, where
// "object" is one object entry in the scene file format. Instantiating it builds a fresh copy.
#include "platform/engine/Asset.hpp"

#include <memory>
#include <string>

namespace qn {

class JsonDoc;
class JsonNode;

class Template : public Asset {
 public:
    std::string source;  // the file it came from, for error messages

    // The root object entry, in the form instances are built from, and the tree that holds it (keep it
    // while the entry is used).
    const JsonNode& object() const { return *object_; }
    std::shared_ptr<const JsonDoc> tree() const { return tree_; }

    // The "Template" asset kind's loader. Throws FieldError on data that is not a template file; the
    // entries themselves are checked when it is instantiated.
    static std::unique_ptr<Asset> from_json(const Json& data, const std::string& path);
    // The same from a template file read whole into a tree, which the template then keeps.
    static std::unique_ptr<Asset> from_doc(std::shared_ptr<const JsonDoc> file);

 private:
    std::shared_ptr<const JsonDoc> tree_;
    const JsonNode* object_ = nullptr;
};

}  // namespace qn
