#pragma once
// Scenes from data/scenes/: index.json lists them ({"scenes": [{"name": "Menu", "file": "Menu.json"},
// ...]}; index 0 the menu, 1 the city "QuennelTouch"). A load replaces every object of the old scene
// (their OnDisable/OnDestroy run); the save store, services and game time carry over.
#include <string>
#include <string_view>

namespace qn {

class SceneManager {
 public:
    // At the end of this frame. An unknown index or name logs an error and loads nothing.
    static void load_scene(int index);
    static void load_scene(std::string_view name);
    // Loads a scene file from any path now, replacing the current scene (call between frames: scripts,
    // tests). A file that cannot be read or parsed keeps the old scene; a scene whose data is wrong
    // leaves an empty one. False and *error (every mistake, one per line) on failure.
    static bool load_scene_file_now(const std::string& path, std::string* error = nullptr);
    // Builds a scene from JSON text now (tests); `source` names it in errors.
    static bool load_scene_json_now(const std::string& json_text, const std::string& source,
                                    std::string* error = nullptr);

    static int active_scene_index();  // -1 for a file loaded by path (or none loaded)
    static std::string active_scene_name();

    // The scenes of index.json in order ("" for an index out of range).
    static int scene_count();
    static std::string scene_name(int index);
};

}  // namespace qn
