#pragma once
// The per-App cache behind Resources: assets by normalised path, what each asset loaded while it was
// being loaded, and the live instances of each template (see Resources.hpp for what unloading keeps).
#include "platform/engine/Asset.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Service.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qn {

class App;
class Template;

class AssetStore : public Service {
 public:
    // "Sounds/UI/x" from "Sounds/UI/x", "/Sounds/UI/x" or "Sounds/UI/x.json"; "" and *error when the
    // path is empty or climbs out of data/Resources.
    static std::string normalise(std::string_view path, std::string* error);
    // The file behind a normalised path.
    static std::string file_of(const std::string& path);

    // Cached or read from its file; none and *error (no log line: callers report it) on failure.
    Asset* load(std::string_view path, std::string* error);
    // Runs the loader of data's "type" and stores the result under `path`; `file` names it in errors.
    Asset* build(const std::string& path, const Json& data, const std::string& file, bool pinned, std::string* error);
    Asset* add(const std::string& path, std::unique_ptr<Asset> asset);
    bool contains(std::string_view path) const;
    // The first stored asset of that name (copies of objects refer to assets by name).
    Asset* find_by_name(std::string_view name) const;

    void note_instance(const Template* t, GameObject* root);
    // Returns the number of assets unloaded.
    int unload_unused(const App& app);

 private:
    struct Entry {
        std::unique_ptr<Asset> asset;
        bool pinned = false;
        std::vector<std::string> deps;
        std::vector<Ref<GameObject>> instances;
        size_t instances_live_hint = 0;
    };
    struct Loading {
        std::string path;
        std::vector<std::string> deps;
    };
    void note_dependency(const std::string& path);
    // Makes the asset (of kind `type`, for messages) and stores it, keeping what it loaded meanwhile.
    Asset* keep(const std::string& path, const std::string& file, bool pinned, const std::string& type,
                const std::function<std::unique_ptr<Asset>()>& make, std::string* error);

    std::unordered_map<std::string, Entry> entries_;
    std::vector<Loading> loading_;
};

}  // namespace qn
