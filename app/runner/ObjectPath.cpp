/*
 * Turns the object paths of scripts into a GameObject or a count. A path is "@Type", "@Type.field"
 * for the object a field refers to, a rooted "/A/B", or a bare name. Resolving asks the app's own
 * lookup first and tries indexed steps such as Name[2] only when that finds nothing. Counting
 * visits the objects and compares each, taking brackets as part of the name.
 */
#include "app/runner/ObjectPath.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"

#include <nlohmann/json.hpp>
#include <fmt/format.h>

namespace qn {

namespace {

// Null comes with `error` set in each case, so resolve_object_path can return the result as it is.
GameObject* by_type(App& app, std::string_view path, std::string& error) {
    const size_t dot = path.find('.');
    // Drops the '@' and stops before the dot: "@Door.target" has its dot at 5, so four characters
    // from 1 give "Door".
    const std::string type(path.substr(1, dot == std::string_view::npos ? std::string_view::npos : dot - 1));
    // Only the bare "@MainCamera" means the tagged object; with a field after it, the name is
    // looked up as a component type.
    if (dot == std::string_view::npos && type == "MainCamera") {
        GameObject* go = app.main_camera_object();
        if (!go) error = "no active object is tagged MainCamera";
        return go;
    }
    const ClassInfo* info = ClassRegistry::instance().find(type);
    if (!info) {
        error = fmt::format("no component type is named '{}'", type);
        return nullptr;
    }
    Component* c = app.find_first_component(*info);
    if (!c) {
        error = fmt::format("no active object carries a {}", type);
        return nullptr;
    }
    if (dot == std::string_view::npos) return c->game_object();

    const std::string field(path.substr(dot + 1));
    const FieldInfo* f = info->find_field(field);
    if (!f) {
        error = fmt::format("{} has no field '{}'", type, field);
        return nullptr;
    }
    const Json value = f->get(c);
    if (value.is_null()) {
        error = fmt::format("{}.{} (on /{}) points to nothing", type, field, c->transform()->path());
        return nullptr;
    }
    // A reference arrives as a JSON object whose "ref" is the target's path. Null was handled
    // above, so an unset reference and a field of another kind get different messages.
    if (!value.is_object() || !value.contains("ref") || !value["ref"].is_string()) {
        error = fmt::format("{}.{} is not a reference to an object", type, field);
        return nullptr;
    }
    const std::string target = value["ref"].get<std::string>();
    GameObject* go = app.find_by_path(target);
    if (!go) error = fmt::format("{}.{} points to {}, which is gone", type, field, target);
    return go;
}

// "Name[2]": the name and the index; false for a step without one.
bool indexed_step(std::string_view step, std::string_view& name, int& index) {
    // The shortest step with an index has four characters, such as "A[0]".
    if (step.size() < 4 || step.back() != ']') return false;
    const size_t open = step.rfind('[');
    // Refuses a step with no name before the bracket, and empty brackets: "AB[]" has open = 2, and
    // 4 > 3.
    if (open == std::string_view::npos || open == 0 || open + 2 > step.size() - 1) return false;
    int n = 0;
    for (size_t i = open + 1; i + 1 < step.size(); ++i) {
        // The bound is tested before multiplying, so the largest value reached is 1000000009,
        // which fits an int.
        if (step[i] < '0' || step[i] > '9' || n > 100'000'000) return false;
        n = n * 10 + (step[i] - '0');
    }
    // Written only on success; callers preset the whole step and index 0, and rely on these
    // staying when there is no index.
    name = step.substr(0, open);
    index = n;
    return true;
}

// The step's object among `candidates` (children of one parent, or the roots): by name, or by name and
// index among those of that name.
GameObject* pick(const std::vector<Transform*>& candidates, std::string_view step) {
    std::string_view name = step;
    int index = 0;
    const bool indexed = indexed_step(step, name, index);
    for (Transform* t : candidates) {
        GameObject* go = t->game_object();
        if (go->name() != name) continue;
        // The index counts down over namesakes only: for Name[2] the first two find 2 and 1, and
        // the third finds 0 and is returned. Too few namesakes end in null.
        if (!indexed || index-- == 0) return go;
    }
    return nullptr;
}

// A path with an indexed step ("/A/Name[2]/B"), from the roots (inactive objects too); unrooted, the
// first step is the first active object of that name (Name[2]: the third), and the object found must
// be active.
GameObject* walk_indexed(App& app, std::string_view path) {
    // Reads the first character, so the path must not be empty; resolve_object_path has ruled that
    // out.
    const bool rooted = path[0] == '/';
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view step = path.substr(0, slash);
    GameObject* go = nullptr;
    if (rooted || slash != std::string_view::npos) {
        // An unrooted path with several steps also starts among the roots; only a single step
        // searches the whole scene.
        go = pick(app.roots(), step);
    } else {
        std::string_view name = step;
        int index = 0;
        indexed_step(step, name, index);
        app.visit_objects([&](const GameObject* o) {
            // Once an object is found, the rest are turned away, so a later namesake cannot
            // replace it.
            if (go || !o->active_in_hierarchy()) return false;
            if (o->name() == name && index-- == 0) go = const_cast<GameObject*>(o);
            return !go;
        });
    }
    // Each turn drops the step just used with its slash and picks the next among the children.
    // `slash` is an offset into the shortened path, so it is found anew each time.
    while (go && slash != std::string_view::npos) {
        path.remove_prefix(slash + 1);
        slash = path.find('/');
        go = pick(go->transform()->children(), path.substr(0, slash));
    }
    if (go && !rooted && !go->active_in_hierarchy()) return nullptr;
    return go;
}

}  // namespace

GameObject* resolve_object_path(App& app, std::string_view path, std::string& error) {
    if (path.empty()) {
        error = "empty object path";
        return nullptr;
    }
    if (path[0] == '@') return by_type(app, path, error);
    GameObject* go = nullptr;
    if (path[0] == '/') {
        // A lone "/" names no object and skips the lookup.
        go = path.size() > 1 ? app.find_by_path(path) : nullptr;
    } else {
        go = app.find(path);
    }
    // A name that really ends in [2] is found as written; else [2] picks among namesakes.
    if (!go && path.find(']') != std::string_view::npos) go = walk_indexed(app, path);
    if (!go)
        error = path[0] == '/' ? fmt::format("no object at {}", path) : fmt::format("no active object named {}", path);
    return go;
}

// Returns -1 with `error` set when the question itself is wrong, such as an unknown type, and 0
// when nothing matches.
int count_objects(App& app, std::string_view path, std::string& error) {
    if (path.empty()) {
        error = "empty object path";
        return -1;
    }
    const bool by_type_path = path[0] == '@';
    if (by_type_path && path.find('.') != std::string_view::npos) {
        GameObject* go = by_type(app, path, error);
        // Tells the two apart by how by_type's message begins, so rewording "no component type"
        // there would turn this -1 into 0.
        return go ? 1 : (error.rfind("no component type", 0) == 0 ? -1 : 0);
    }
    const ClassInfo* info = nullptr;
    std::string_view tag;
    if (by_type_path) {
        const std::string type(path.substr(1));
        if (type == "MainCamera") {
            tag = "MainCamera";
        } else if (!(info = ClassRegistry::instance().find(type))) {
            error = fmt::format("no component type is named '{}'", type);
            return -1;
        }
    }
    std::string_view names = path;
    while (!names.empty() && names.front() == '/') names.remove_prefix(1);
    // A leading slash asks for the whole path even with one step: "/Door" counts objects whose
    // path is just Door, while "Door" counts that name at any depth.
    const bool whole_path = names.find('/') != std::string_view::npos || path[0] == '/';
    int n = 0;
    app.visit_objects([&](const GameObject* go) {
        // Inactive objects are not counted, although resolve_object_path can find them by a rooted
        // path with an index.
        if (!go->active_in_hierarchy()) return false;
        bool match = false;
        if (info) match = go->get_component(*info) != nullptr;
        else if (!tag.empty()) match = go->tag() == tag;
        else if (whole_path) match = go->transform()->path() == names;
        else match = go->name() == names;
        if (match) ++n;
        return true;
    });
    return n;
}

}  // namespace qn
