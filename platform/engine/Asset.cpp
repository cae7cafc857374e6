/*
 * Keeps one table of asset loaders keyed by type name, which add fills and find searches.
 */
#include "platform/engine/Asset.hpp"

#include <unordered_map>

namespace qn {

namespace {
// Built on first use, so static initialisers may call add.
std::unordered_map<std::string, AssetLoader>& kinds() {
    static std::unordered_map<std::string, AssetLoader> k;
    return k;
}
}  // namespace

void AssetKinds::add(std::string_view type, AssetLoader loader) { kinds()[std::string(type)] = std::move(loader); }

const AssetLoader* AssetKinds::find(std::string_view type) {
    auto it = kinds().find(std::string(type));
    return it == kinds().end() ? nullptr : &it->second;
}

}  // namespace qn
