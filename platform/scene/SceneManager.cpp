/*
 * Loads scenes by index, by name, or directly from a path or JSON text, and answers which scene is
 * active. Indexed loads look the scene up in index.json and hand the App two callbacks: one parses
 * the document and preloads what it names, the other builds from that same parsed document. Direct
 * loads parse, clear the App's objects and build before they return. Both routes end in
 * build_scene, which drives a SceneBuilder and writes the SceneState that the active-scene queries
 * read. The index is read again for each lookup, so nothing here caches it.
 */
#include "platform/scene/SceneManager.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/JsonFile.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/AssetStore.hpp"
#include "platform/scene/JsonDoc.hpp"
#include "platform/scene/SceneBuilder.hpp"
#include "platform/scene/Template.hpp"

#include <filesystem>
#include <memory>
#include <unordered_set>
#include <vector>

namespace qn {

namespace {

// Which scene is loaded: per App, so that a fresh App starts with none.
struct SceneState : Service {
    // -1 while no scene is loaded, after a failed build, and for scenes loaded directly from a
    // path or text.
    int index = -1;
    std::string name;
};

struct SceneEntry {
    std::string name;
    std::string file;  // relative to data/scenes/
};

std::string scenes_dir() { return Settings::data_dir() + "/scenes"; }

// A scene file named in index.json: a relative path that stays inside data/scenes.
bool plain_scene_file(std::string_view f) {
    if (f.empty() || f.front() == '/' || f.find('\\') != std::string_view::npos || f.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    // The <= matters: for "a/" start reaches 2, equal to the size, and the extra pass sees the
    // empty last segment and refuses the path.
    while (start <= f.size()) {
        size_t end = f.find('/', start);
        if (end == std::string_view::npos) end = f.size();
        const std::string_view part = f.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// Appends the entries in file order, so a position in out is the scene's index. One malformed
// entry fails the whole read, and with it loads of well-formed scenes too. Entries before the bad
// one stay in out, so a caller that needs the full list must test the result. Duplicate names are
// accepted.
bool read_index(std::vector<SceneEntry>& out, std::string* error) {
    const std::string file = scenes_dir() + "/index.json";
    Json j;
    if (!read_json_file(file, j, error)) return false;
    auto fail = [&](const std::string& why) {
        if (error) *error = file + ": " + why;
        return false;
    };
    if (!j.is_object() || !j.contains("scenes") || !j["scenes"].is_array())
        return fail("expected {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "scenes") return fail("unknown key '" + it.key() + "'");
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
        const Json& s = j["scenes"][i];
        const std::string at = "scenes[" + std::to_string(i) + "]";
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("file") ||
            !s["file"].is_string())
            return fail(at + " needs a \"name\" and a \"file\"");
        for (auto it = s.begin(); it != s.end(); ++it)
            if (it.key() != "name" && it.key() != "file") return fail("unknown key '" + it.key() + "' (at " + at + ")");
        const std::string& f = s["file"].get_ref<const std::string&>();
        if (!plain_scene_file(f))
            return fail("'" + f + "' is not a file inside data/scenes (at " + at + ".file)");
        out.push_back({s["name"].get<std::string>(), f});
    }
    return true;
}

// Checks only the outer shape; the entries themselves are left to SceneBuilder. Once this returns
// true, callers may dereference find("objects") without a test. With several unknown keys the last
// one is reported.
bool check_scene_document(const JsonNode& doc, const std::string& source, std::string* error) {
    std::string why;
    const JsonNode* objects = doc.find("objects");
    if (!doc.is_object()) why = "a scene is an object {\"objects\": [...]}";
    else if (!objects || !objects->is_array()) why = "a scene needs a list \"objects\"";
    else
        for (const JsonNode& m : doc)
            if (m.key() != "objects") why = "unknown key '" + std::string(m.key()) + "'";
    if (why.empty()) return true;
    if (error) *error = source + ": " + why;
    return false;
}

// The failure always reaches the log; error may be null.
void report_failure(const std::string& name, const std::string& why, std::string* error) {
    log_error("Scene '{}' failed to load: {}", name, why);
    if (error) *error = why;
}

// Builds the scene into an App whose old objects are already gone.
bool build_scene(App& app, const JsonNode& doc, const std::string& source, const std::string& name, int index,
                 std::string* error) {
    SceneState& state = app.service<SceneState>();
    // Cleared before the first object is made, so the previous scene's identity does not linger
    // while the new one is built.
    state.index = -1;
    state.name.clear();
    SceneBuilder builder(app);
    const JsonNode& objects = *doc.find("objects");
    // The returned pointer can be ignored: a broken entry is recorded in the builder and makes
    // finish() fail.
    for (size_t i = 0; i < objects.size(); ++i) builder.add_object(objects[i], nullptr, source, i);
    // Known before the creation hooks run, which may ask.
    state.index = index;
    state.name = name;
    if (!builder.finish()) {
        // The identity was set ahead of finish(), so a failed build has to take it back.
        state.index = -1;
        state.name.clear();
        report_failure(name, builder.error_text(), error);
        return false;
    }
    log_info("Scene '{}' loaded ({} objects)", name, builder.object_count());
    return true;
}

// Reads and checks the text first: a file that is not a scene at all leaves the old scene in place
// when `replace` (the immediate loads) clears it.
bool load_text(App& app, const std::string& text, const std::string& source, const std::string& name, int index,
               bool replace, std::string* error) {
    JsonDoc doc;
    std::string why;
    if (!doc.parse(text, source, &why) || !check_scene_document(doc.root(), source, &why)) {
        report_failure(name, why, error);
        return false;
    }
    // From here there is no way back: if the build fails, the old objects are gone and no scene is
    // active.
    if (replace) app.destroy_all_objects();
    return build_scene(app, doc.root(), source, name, index, error);
}

bool load_file(App& app, const std::string& file, const std::string& name, int index, bool replace, std::string* error) {
    std::string text, why;
    if (!read_text_file(file, text, &why)) {
        report_failure(name, why, error);
        return false;
    }
    return load_text(app, text, file, name, index, replace, error);
}

App* app_or_log() {
    App* app = App::current_or_null();
    if (!app) log_error("SceneManager: no App is running");
    return app;
}

// Loads every template and asset the document names, so that a broken one is found while the old
// scene still runs. Object entries name templates; {"asset": path} may stand anywhere in fields. A
// failure names the file that named what failed.
bool preload(AssetStore& store, const JsonNode& n, bool entry, const std::string& file,
             std::unordered_set<std::string>& seen, std::string* error) {
    // The entry flag passes through a list unchanged, so the elements of "objects" or "children"
    // each count as object entries.
    if (n.is_array()) {
        for (const JsonNode& v : n)
            if (!preload(store, v, entry, file, seen, error)) return false;
        return true;
    }
    if (!n.is_object()) return true;
    auto load = [&](std::string_view path, bool is_template) {
        // The path is marked before it is loaded, so each is loaded once per request and templates
        // that name each other cannot recurse forever.
        if (!seen.insert(std::string(path)).second) return true;
        Asset* a = store.load(path, error);
        if (!a) {
            if (error) *error += " (named in " + file + ")";
            return false;
        }
        // A template brings its own references, so its tree is walked too, starting as an object
        // entry. Errors below it then name the template's source instead of the outer file.
        if (auto* t = dynamic_cast<Template*>(a))
            return preload(store, t->object(), true, t->source.empty() ? "template " + t->path : t->source, seen,
                           error);
        if (is_template && error) *error = "'" + std::string(path) + "' is not a template (named in " + file + ")";
        // Reached only for assets that are not templates: fine for an "asset" reference, a failure
        // for a "template" key.
        return !is_template;
    };
    // Only an object whose single member is a string "asset" is a reference; with a second member
    // beside it, it is walked as ordinary data.
    if (const JsonNode* a = n.find("asset"); a && a->is_string() && n.size() == 1) return load(a->as_string(), false);
    if (entry)
        if (const JsonNode* t = n.find("template"); t && t->is_string() && !load(t->as_string(), true)) return false;
    for (const JsonNode& m : n) {
        // Only these lists, directly inside an entry, hold further entries. Everywhere else the
        // flag drops to false, so a "template" key within component fields stays plain data.
        const bool entries = entry && (m.key() == "children" || m.key() == "objects");
        if (!preload(store, m, entries, file, seen, error)) return false;
    }
    return true;
}

void request(int index, const SceneEntry& e) {
    App* app = app_or_log();
    if (!app) return;
    // Copies, because e refers into the caller's local list, which the callbacks must not depend
    // on.
    const std::string file = scenes_dir() + "/" + e.file;
    const std::string name = e.name;
    // Shared by both callbacks: ready fills it and the load callback builds from it, so ready has
    // to succeed first.
    auto doc = std::make_shared<JsonDoc>();
    // Everything that can be checked before the old scene goes is checked first: a scene that cannot
    // even be read leaves the player where they were.
    auto ready = [app, file, name, doc] {
        std::string text, why;
        std::unordered_set<std::string> seen;
        // The order is needed: each step uses the result of the one before, and the dereference of
        // find("objects") relies on check_scene_document having passed.
        if (!read_text_file(file, text, &why) || !doc->parse(text, file, &why) ||
            !check_scene_document(doc->root(), file, &why) ||
            !preload(app->service<AssetStore>(), *doc->root().find("objects"), true, file, seen, &why)) {
            log_error("Scene '{}' failed to load: {}; the current scene keeps running", name, why);
            return false;
        }
        return true;
    };
    // No error string is passed, so a build failure here shows only in the log.
    app->request_scene_load([app, file, name, index, doc] { build_scene(*app, doc->root(), file, name, index, nullptr); },
                            ready);
}

}  // namespace

void SceneManager::load_scene(int index) {
    std::vector<SceneEntry> scenes;
    std::string why;
    if (!read_index(scenes, &why)) {
        log_error("Scene {} cannot be loaded: {}", index, why);
        return;
    }
    // With three scenes listed, 0 to 2 pass. The sign is tested before index is used as a
    // subscript.
    if (index < 0 || index >= static_cast<int>(scenes.size())) {
        log_error("Scene index {} is out of range (data/scenes/index.json lists {})", index, scenes.size());
        return;
    }
    request(index, scenes[index]);
}

void SceneManager::load_scene(std::string_view name) {
    std::vector<SceneEntry> scenes;
    std::string why;
    if (!read_index(scenes, &why)) {
        log_error("Scene '{}' cannot be loaded: {}", name, why);
        return;
    }
    // The first match wins; a later scene of the same name can be reached only by its index.
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (scenes[i].name == name) {
            request(static_cast<int>(i), scenes[i]);
            return;
        }
    }
    log_error("Scene '{}' is not listed in data/scenes/index.json", name);
}

// The path is used as given, not looked up under data/scenes, and its stem becomes the scene name:
// "levels/cave.json" is reported as "cave" with index -1.
bool SceneManager::load_scene_file_now(const std::string& path, std::string* error) {
    App* app = app_or_log();
    if (!app) return false;
    return load_file(*app, path, std::filesystem::path(path).stem().string(), -1, true, error);
}

bool SceneManager::load_scene_json_now(const std::string& json_text, const std::string& source, std::string* error) {
    App* app = app_or_log();
    if (!app) return false;
    return load_text(*app, json_text, source, std::filesystem::path(source).stem().string(), -1, true, error);
}

// -1 alone does not mean that nothing is loaded, since direct loads report it too;
// active_scene_name tells them apart.
int SceneManager::active_scene_index() {
    App* app = App::current_or_null();
    SceneState* s = app ? app->find_service<SceneState>() : nullptr;
    return s ? s->index : -1;
}

std::string SceneManager::active_scene_name() {
    App* app = App::current_or_null();
    SceneState* s = app ? app->find_service<SceneState>() : nullptr;
    return s ? s->name : std::string();
}

// An unreadable index is logged and gives 0.
int SceneManager::scene_count() {
    std::vector<SceneEntry> scenes;
    std::string why;
    if (!read_index(scenes, &why)) log_error("Scenes: {}", why);
    return static_cast<int>(scenes.size());
}

// An index out of range gives an empty string without a log line, unlike load_scene.
std::string SceneManager::scene_name(int index) {
    std::vector<SceneEntry> scenes;
    std::string why;
    if (!read_index(scenes, &why)) log_error("Scenes: {}", why);
    return index >= 0 && index < static_cast<int>(scenes.size()) ? scenes[index].name : std::string();
}

}  // namespace qn
