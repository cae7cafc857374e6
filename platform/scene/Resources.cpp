/*
 * Serves assets by path through the AssetStore of the current App. The loading and adding calls
 * turn a failure into a log line and a null or shorter result, while the resolver throws
 * FieldError so that the code reading the field can report it. is_loaded and unload_unused_assets
 * look the store up with find_service and treat a missing App or store as nothing loaded.
 */
#include "platform/scene/Resources.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/JsonFile.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/scene/AssetStore.hpp"
#include "platform/scene/Template.hpp"

#include <algorithm>
#include <filesystem>

namespace qn {

namespace {
// Null, after a log line, when no App is current, so callers test the result before using it.
AssetStore* store() {
    App* app = App::current_or_null();
    if (!app) {
        log_error("Resources: no App is running");
        return nullptr;
    }
    return &app->service<AssetStore>();
}

struct AssetOnlyResolver : RefResolver {
    Object* resolve(const Json& value) override {
        auto a = value.find("asset");
        if (value.contains("ref") || a == value.end() || !a->is_string())
            throw FieldError("only asset references {\"asset\": path} are allowed here, got " + json_excerpt(value));
        // As strict as a scene's: a key of no meaning is a mistake to be told of, not skipped.
        if (value.size() != 1)
            throw FieldError("an asset reference is {\"asset\": \"Path/In/Resources\"}, got " + json_excerpt(value));
        // Without an App, error stays empty, and the throw below then gives its own reason instead
        // of a blank message.
        AssetStore* s = store();
        std::string error;
        Asset* asset = s ? s->load(a->get<std::string>(), &error) : nullptr;
        if (!asset) throw FieldError(error.empty() ? "no App is running" : error);
        return asset;
    }
};
}  // namespace

Asset* Resources::load_asset(std::string_view path) {
    AssetStore* s = store();
    if (!s) return nullptr;
    std::string error;
    Asset* a = s->load(path, &error);
    if (!a) log_error("Resources: {}", error);
    return a;
}

Template* Resources::load_template(std::string_view path) { return load<Template>(path); }

std::vector<Asset*> Resources::load_all(std::string_view folder) {
    std::vector<Asset*> out;
    AssetStore* s = store();
    if (!s) return out;
    std::string error;
    std::string dir = AssetStore::normalise(folder, &error);
    // An empty folder means all of data/Resources.
    const std::string root = Settings::data_dir() + "/Resources";
    const std::string base = dir.empty() ? root : root + "/" + dir;
    // An empty dir is right only for "" and "/". For another folder it means normalise refused the
    // path, and going on would load everything under the root.
    if (dir.empty() && !folder.empty() && folder != "/") {
        log_error("Resources: {}", error);
        return out;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(base, ec)) {
        log_error("Resources: no folder '{}' ({})", folder, base);
        return out;
    }
    std::vector<std::string> paths;
    for (auto it = std::filesystem::recursive_directory_iterator(base, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().extension() != ".json") continue;
        std::string rel = std::filesystem::relative(it->path(), root, ec).generic_string();
        // Drops the five characters of ".json": "Prefabs/Taxi.json" becomes "Prefabs/Taxi", the
        // form load_asset takes.
        if (!ec) paths.push_back(rel.substr(0, rel.size() - 5));
    }
    // Directory iteration has no specified order; sorting gives the path order that callers are
    // promised.
    std::sort(paths.begin(), paths.end());
    for (const std::string& p : paths)
        if (Asset* a = load_asset(p)) out.push_back(a);
    return out;
}

Asset* Resources::add(std::string_view path, std::unique_ptr<Asset> asset) {
    AssetStore* s = store();
    if (!s) return nullptr;
    std::string error;
    std::string p = AssetStore::normalise(path, &error);
    if (p.empty() || !asset) {
        log_error("Resources: cannot add an asset: {}", asset ? error : "none given");
        return nullptr;
    }
    return s->add(p, std::move(asset));
}

Asset* Resources::add_from_json(std::string_view path, const Json& data, std::string* error) {
    AssetStore* s = store();
    if (!s) return nullptr;
    std::string why;
    std::string p = AssetStore::normalise(path, &why);
    // why holds the reason of whichever step failed: a refused path leaves normalise's message
    // there and build is not called.
    Asset* a = p.empty() ? nullptr : s->build(p, data, "asset '" + p + "'", true, &why);
    if (!a) {
        log_error("Resources: {}", why);
        if (error) *error = why;
    }
    return a;
}

bool Resources::is_loaded(std::string_view path) {
    App* app = App::current_or_null();
    AssetStore* s = app ? app->find_service<AssetStore>() : nullptr;
    return s && s->contains(path);
}

void Resources::unload_unused_assets() {
    App* app = App::current_or_null();
    AssetStore* s = app ? app->find_service<AssetStore>() : nullptr;
    if (!s) return;
    const int n = s->unload_unused(*app);
    if (n > 0) log_info("Resources: unloaded {} unused assets", n);
}

RefResolver& Resources::asset_resolver() {
    // One instance can serve all callers, as it holds no state and looks up the current App at
    // each resolve.
    static AssetOnlyResolver r;
    return r;
}

}  // namespace qn
