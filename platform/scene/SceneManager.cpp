#include "platform/scene/SceneManager.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/JsonDoc.hpp"
#include "platform/scene/JsonFile.hpp"
#include "platform/scene/SceneBuilder.hpp"

#include <filesystem>
#include <vector>

namespace qn {

namespace {

// Which scene is loaded: per App, so that a fresh App starts with none.
struct SceneState : Service {
    int index = -1;
    std::string name;
};

struct SceneEntry {
    std::string name;
    std::string file;  // relative to data/scenes/
};

std::string scenes_dir() { return Settings::data_dir() + "/scenes"; }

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
    for (size_t i = 0; i < j["scenes"].size(); ++i) {
        const Json& s = j["scenes"][i];
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string() || !s.contains("file") ||
            !s["file"].is_string())
            return fail("scenes[" + std::to_string(i) + "] needs a \"name\" and a \"file\"");
        out.push_back({s["name"].get<std::string>(), s["file"].get<std::string>()});
    }
    return true;
}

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

void report_failure(const std::string& name, const std::string& why, std::string* error) {
    log_error("Scene '{}' failed to load: {}", name, why);
    if (error) *error = why;
}

// Builds the scene into an App whose old objects are already gone.
bool build_scene(App& app, const JsonNode& doc, const std::string& source, const std::string& name, int index,
                 std::string* error) {
    SceneState& state = app.service<SceneState>();
    state.index = -1;
    state.name.clear();
    SceneBuilder builder(app);
    const JsonNode& objects = *doc.find("objects");
    for (size_t i = 0; i < objects.size(); ++i) builder.add_object(objects[i], nullptr, source, i);
    // Known before the creation hooks run, which may ask.
    state.index = index;
    state.name = name;
    if (!builder.finish()) {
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

void request(int index, const SceneEntry& e) {
    App* app = app_or_log();
    if (!app) return;
    const std::string file = scenes_dir() + "/" + e.file;
    const std::string name = e.name;
    // The engine clears the old scene just before it calls this.
    app->request_scene_load([app, file, name, index] { load_file(*app, file, name, index, false, nullptr); });
}

}  // namespace

void SceneManager::load_scene(int index) {
    std::vector<SceneEntry> scenes;
    std::string why;
    if (!read_index(scenes, &why)) {
        log_error("Scene {} cannot be loaded: {}", index, why);
        return;
    }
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
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (scenes[i].name == name) {
            request(static_cast<int>(i), scenes[i]);
            return;
        }
    }
    log_error("Scene '{}' is not listed in data/scenes/index.json", name);
}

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

int SceneManager::scene_count() {
    std::vector<SceneEntry> scenes;
    std::string why;
    if (!read_index(scenes, &why)) log_error("Scenes: {}", why);
    return static_cast<int>(scenes.size());
}

std::string SceneManager::scene_name(int index) {
    std::vector<SceneEntry> scenes;
    std::string why;
    if (!read_index(scenes, &why)) log_error("Scenes: {}", why);
    return index >= 0 && index < static_cast<int>(scenes.size()) ? scenes[index].name : std::string();
}

}  // namespace qn
