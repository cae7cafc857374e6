#pragma once
// Assets loaded by path from data/Resources/ (templates, materials, sprites, clips, controllers...).
// Each asset kind registers a loader under the "type" its JSON files carry.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace qn {

class Asset : public Object {
 public:
    std::string object_name() const override { return name; }
    std::string name;  // the last part of the path unless the file says otherwise
    std::string path;  // as loaded ("Sounds/UI/Phone_call"); empty for assets made at run time
};

// Builds an asset of one kind from its JSON; throws FieldError (or returns none) on bad data.
using AssetLoader = std::function<std::unique_ptr<Asset>(const Json& data, const std::string& path)>;

struct AssetKinds {
    static void add(std::string_view type, AssetLoader loader);
    static const AssetLoader* find(std::string_view type);
};

}  // namespace qn
