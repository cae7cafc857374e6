#pragma once
// An object tree loaded from data/Resources/<path>.json: {"type": "Template", "object": {...}}, where
// "object" is one object entry in the scene file format. Instantiating it builds a fresh copy.
#include "platform/engine/Asset.hpp"

#include <nlohmann/json.hpp>
#include <memory>
#include <string>

namespace qn {

class JsonDoc;

class Template : public Asset {
 public:
    Json root;           // the root object entry
    std::string source;  // the file it came from, for error messages

    // The form instances are built from, made from `root` when first asked for.
    std::shared_ptr<const JsonDoc> tree() const;

    // The "Template" asset kind's loader. Throws FieldError on data that is not a template file; the
    // entries themselves are checked when it is instantiated.
    static std::unique_ptr<Asset> from_json(const Json& data, const std::string& path);

 private:
    mutable std::shared_ptr<const JsonDoc> tree_;
};

}  // namespace qn
