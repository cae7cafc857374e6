/*
 * Loads assets from JSON files once, caches them by normalised path and drops the ones nothing
 * uses. load() answers from entries_ or reads the file and goes through keep(), which runs the
 * kind's loader while a record on the loading_ stack collects the assets that loader asks for.
 * Those records become each entry's deps. unload_unused() starts from pinned assets, names found
 * in live components and templates with live instances, follows deps from there and erases the
 * rest.
 */
#include "platform/scene/AssetStore.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/JsonFile.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/JsonDoc.hpp"
#include "platform/scene/Template.hpp"

#include <filesystem>
#include <unordered_set>

namespace qn {

// Strips outer slashes, then one ".json", then checks each part, so that one asset has one key
// however it is spelled.
std::string AssetStore::normalise(std::string_view path, std::string* error) {
    std::string p(path);
    while (!p.empty() && p.front() == '/') p.erase(p.begin());
    while (!p.empty() && p.back() == '/') p.pop_back();
    if (p.size() > 5 && p.compare(p.size() - 5, 5, ".json") == 0) p.resize(p.size() - 5);
    if (p.empty()) {
        if (error) *error = "empty asset path";
        return {};
    }
    size_t start = 0;
    // The bound includes p.size() so that an empty last part is seen: "a/.json" has become "a/",
    // whose second part starts at 2, the end, and is refused.
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos) end = p.size();
        std::string_view part(p.data() + start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string_view::npos) {
            if (error) *error = "bad asset path '" + std::string(path) + "'";
            return {};
        }
        start = end + 1;
    }
    return p;
}

std::string AssetStore::file_of(const std::string& path) {
    return Settings::data_dir() + "/Resources/" + path + ".json";
}

// Only the innermost load is charged. If A loads B and B loads C, B gets C and A gets B; unloading
// reaches C through that chain. A path may be listed more than once.
void AssetStore::note_dependency(const std::string& path) {
    if (!loading_.empty() && loading_.back().path != path) loading_.back().deps.push_back(path);
}

Asset* AssetStore::load(std::string_view raw_path, std::string* error) {
    std::string path = normalise(raw_path, error);
    if (path.empty()) return nullptr;
    if (auto it = entries_.find(path); it != entries_.end()) {
        // A cached asset is needed by the asset being loaded just as much as a fresh one.
        note_dependency(path);
        return it->second.asset.get();
    }
    // An asset enters entries_ only after its loader returns, so without this check A loading B
    // loading A would recurse without end.
    for (const Loading& l : loading_) {
        if (l.path == path) {
            if (error) *error = "'" + path + "' refers to itself while loading";
            return nullptr;
        }
    }
    const std::string file = file_of(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        if (error) *error = "no asset at '" + path + "' (" + file + ")";
        return nullptr;
    }
    std::string text;
    if (!read_text_file(file, text, error)) return nullptr;
    // Templates, most of what is loaded, go straight into the tree their instances are built from;
    // the other kinds' loaders take Json.
    auto doc = std::make_shared<JsonDoc>();
    if (!doc->parse(text, file, error)) return nullptr;
    const JsonNode* type = doc->root().find("type");
    Asset* a = nullptr;
    // With no "Template" kind registered the file takes the other branch, where build() reports
    // the type as unknown.
    if (type && type->is_string() && type->as_string() == "Template" && AssetKinds::find("Template")) {
        a = keep(
            path, file, false, "Template", [&doc] { return Template::from_doc(std::move(doc)); }, error);
    } else {
        doc.reset();
        Json data;
        if (!parse_json_text(text, file, data, error)) return nullptr;
        a = build(path, data, file, false, error);
    }
    // Comes after keep() has popped this asset's own record, so the top of loading_ is now the
    // asset that asked for it.
    if (a) note_dependency(path);
    return a;
}

Asset* AssetStore::build(const std::string& path, const Json& data, const std::string& file, bool pinned,
                         std::string* error) {
    auto fail = [&](const std::string& why) -> Asset* {
        if (error) *error = file + ": " + why;
        return nullptr;
    };
    if (!data.is_object()) return fail("an asset file is an object with a \"type\"");
    auto type_it = data.find("type");
    if (type_it == data.end() || !type_it->is_string()) return fail("missing \"type\" (the asset kind)");
    const std::string type = type_it->get<std::string>();
    const AssetLoader* loader = AssetKinds::find(type);
    if (!loader) return fail("unknown asset type '" + type + "'");
    return keep(
        path, file, pinned, type, [&] { return (*loader)(data, path); }, error);
}

// Reports failure through *error rather than by exception: what the loader throws as a
// std::exception is caught here, a FieldError with the field it names. On failure nothing is
// stored under path.
Asset* AssetStore::keep(const std::string& path, const std::string& file, bool pinned, const std::string& type,
                        const std::function<std::unique_ptr<Asset>()>& make, std::string* error) {
    auto fail = [&](const std::string& why) -> Asset* {
        if (error) *error = file + ": " + why;
        return nullptr;
    };
    // Pushed before make() so that nested loads find it, both to add their paths and to detect a
    // cycle.
    loading_.push_back({path, {}});
    std::unique_ptr<Asset> asset;
    std::string why;
    try {
        asset = make();
        if (!asset) why = "the '" + type + "' loader rejected the data";
    } catch (const FieldError& e) {
        why = e.where.empty() ? std::string(e.what()) : e.where + ": " + e.what();
    } catch (const std::exception& e) {
        why = e.what();
    }
    // Popped on success and failure alike, or later loads would be charged to this one or taken
    // for a cycle.
    Loading done = std::move(loading_.back());
    loading_.pop_back();
    if (!asset) return fail(why);

    if (asset->name.empty()) {
        size_t slash = path.rfind('/');
        asset->name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    asset->path = path;
    if (auto* t = dynamic_cast<Template*>(asset.get()); t && t->source.empty()) t->source = file;
    Entry& e = entries_[path];
    // Clears what an earlier asset at this path left behind: its dependencies, instances and pin.
    e = Entry{};
    e.asset = std::move(asset);
    e.pinned = pinned;
    e.deps = std::move(done.deps);
    return e.asset.get();
}

// Stores an asset made by code and pins it, so unload_unused() keeps it. The path becomes the key
// as given and must already be normalised, since load() and contains() look up normalised paths.
Asset* AssetStore::add(const std::string& path, std::unique_ptr<Asset> asset) {
    if (!asset) return nullptr;
    if (asset->name.empty()) {
        size_t slash = path.rfind('/');
        asset->name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
    asset->path = path;
    Entry& e = entries_[path];
    e = Entry{};
    e.asset = std::move(asset);
    e.pinned = true;
    return e.asset.get();
}

bool AssetStore::contains(std::string_view raw_path) const {
    std::string path = normalise(raw_path, nullptr);
    return !path.empty() && entries_.count(path) > 0;
}

// Walks the whole map, whose order is unspecified, so with equal names either asset may be
// returned.
Asset* AssetStore::find_by_name(std::string_view name) const {
    for (const auto& [path, e] : entries_)
        if (e.asset->name == name) return e.asset.get();
    return nullptr;
}

void AssetStore::note_instance(const Template* t, GameObject* root) {
    if (!t || !root) return;
    auto it = entries_.find(t->path);
    // A template that is not the one stored under its path is not tracked.
    if (it == entries_.end() || it->second.asset.get() != t) return;
    Entry& e = it->second;
    // Drop the dead handles now and then, so that a template instantiated all game long stays small.
    if (e.instances.size() >= 2 * e.instances_live_hint + 16) {
        // With 10 handles left alive the hint is 10, and the next sweep waits until 2 * 10 + 16 =
        // 36 are held, which keeps the cost per instance low.
        std::erase_if(e.instances, [](const Ref<GameObject>& r) { return !r; });
        e.instances_live_hint = e.instances.size();
    }
    e.instances.emplace_back(root);
}

namespace {
struct NameSet : AssetNames {
    std::unordered_set<std::string> names;
    void add(const std::string& name) override { names.insert(name); }
};

// Judges by the text of the type name. A field type with neither word in it is not searched, and
// an asset held only there would be unloaded.
bool may_hold_asset(const FieldInfo& f) {
    return f.type_name.find("reference") != std::string::npos || f.type_name.find("record") != std::string::npos;
}
}  // namespace

int AssetStore::unload_unused(const App& app) {
    // Read through the fields' own walks where they have one: writing a streamer's thousands of records
    // out as text only to find no asset in them made this the slowest call of a frame.
    NameSet found;
    app.visit_objects([&](const GameObject* go) {
        for (const auto& c : go->components()) {
            const ClassInfo* ci = c->class_info();
            if (!ci) continue;
            for (const FieldInfo& f : ci->fields) {
                if (!may_hold_asset(f) || !f.write) continue;
                const Component* owner = c.get();
                try {
                    // Such a field may have no walk at all, and then nothing is read from it.
                    if (f.assets_known) {
                        if (f.asset_names) f.asset_names(owner, found);
                    } else {
                        detail::written_asset_names([&](Json& j) { f.write(owner, j); }, found);
                    }
                } catch (const std::exception& e) {
                    // One unreadable field does not stop the search; names it gave before failing
                    // still count.
                    log_warning("Resources: reading {}.{} while unloading failed: {}", ci->name, f.name, e.what());
                }
            }
        }
        return true;
    });

    std::vector<const std::string*> work;
    std::unordered_set<std::string> kept;
    for (auto& [path, e] : entries_) {
        // Fields give names, not paths, so all stored assets sharing a found name are kept.
        bool keep = e.pinned || found.names.count(e.asset->name) > 0;
        if (!keep) {
            for (const Ref<GameObject>& r : e.instances)
                if (r) keep = true;
        }
        if (keep && kept.insert(path).second) work.push_back(&path);
    }
    // Follows dependencies. A path is queued only when first added to kept, so assets that depend
    // on each other do not loop. The queued pointers are to map keys, which stay put because
    // nothing is erased until the walk is over.
    while (!work.empty()) {
        const std::string* p = work.back();
        work.pop_back();
        auto it = entries_.find(*p);
        if (it == entries_.end()) continue;
        for (const std::string& d : it->second.deps)
            if (entries_.count(d) && kept.insert(d).second) work.push_back(&entries_.find(d)->first);
    }
    int dropped = 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (kept.count(it->first)) {
            ++it;
        } else {
            it = entries_.erase(it);
            ++dropped;
        }
    }
    return dropped;
}

}  // namespace qn
