#pragma once
// Assets by path from data/Resources/<path>.json, cached per App by path. The file's "type" names the
// asset kind, whose loader (AssetKinds) builds it.
//
// Unloading: unload_unused_assets() keeps an asset while
//   - a bound reference field (Ref<T>, also inside lists and records) of a live component points to it
//     (matched by asset name, so two assets sharing a name keep each other: the safe side), or
//   - it is a template with a live instance, or
//   - an asset that is kept loaded it while it was being loaded (a material's texture), or
//   - it was put in by hand with add()/add_from_json().
// Anything else is destroyed: Refs to it read as none, and the next load by path reads the file again.
// References held only in unbound members do not count; keep assets you need in bound fields.
#include "platform/engine/Asset.hpp"
#include "platform/log/Log.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

class Template;

class Resources {
 public:
    // None and an error line when missing, broken or of another kind.
    template <class T>
    static T* load(std::string_view path) {
        Asset* a = load_asset(path);
        if (!a) return nullptr;
        T* t = dynamic_cast<T*>(a);
        if (!t) log_error("Resources: '{}' is not of the kind asked for", path);
        return t;
    }
    static Asset* load_asset(std::string_view path);
    static Template* load_template(std::string_view path);  // "Prefabs/Missions/Taxi"

    // Every asset under data/Resources/<folder>/ (sub-folders too), in path order; broken files are
    // logged and skipped.
    static std::vector<Asset*> load_all(std::string_view folder);
    template <class T>
    static std::vector<T*> load_all(std::string_view folder) {
        std::vector<T*> out;
        for (Asset* a : load_all(folder))
            if (T* t = dynamic_cast<T*>(a)) out.push_back(t);
        return out;
    }

    // Puts an asset in the store under `path` (replacing one there), as if loaded from a file: tests'
    // fake assets, assets made at run time. Kept until the App ends.
    static Asset* add(std::string_view path, std::unique_ptr<Asset> asset);
    // Builds an asset from JSON as its file would hold it ({"type": ..., ...}) and adds it.
    // None, a log line and *error when the data is bad.
    static Asset* add_from_json(std::string_view path, const Json& data, std::string* error = nullptr);

    // Whether `path` is in the cache now (no load).
    static bool is_loaded(std::string_view path);
    static void unload_unused_assets();

    // Resolves {"asset": path} values for asset loaders whose data refers to other assets
    // (Codec<Ref<Texture>>::read(field, json, &Resources::asset_resolver())).
    static RefResolver& asset_resolver();
};

}  // namespace qn
