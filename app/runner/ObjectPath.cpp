#include "app/runner/ObjectPath.hpp"

#include "platform/engine/App.hpp"

#include <nlohmann/json.hpp>
#include <fmt/format.h>

namespace qn {

namespace {

GameObject* by_type(App& app, std::string_view path, std::string& error) {
    const size_t dot = path.find('.');
    const std::string type(path.substr(1, dot == std::string_view::npos ? std::string_view::npos : dot - 1));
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
    if (!value.is_object() || !value.contains("ref") || !value["ref"].is_string()) {
        error = fmt::format("{}.{} is not a reference to an object", type, field);
        return nullptr;
    }
    const std::string target = value["ref"].get<std::string>();
    GameObject* go = app.find_by_path(target);
    if (!go) error = fmt::format("{}.{} points to {}, which is gone", type, field, target);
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
        go = path.size() > 1 ? app.find_by_path(path) : nullptr;
        if (!go) error = fmt::format("no object at {}", path);
    } else {
        go = app.find(path);
        if (!go) error = fmt::format("no active object named {}", path);
    }
    return go;
}

int count_objects(App& app, std::string_view path, std::string& error) {
    if (path.empty()) {
        error = "empty object path";
        return -1;
    }
    const bool by_type_path = path[0] == '@';
    if (by_type_path && path.find('.') != std::string_view::npos) {
        GameObject* go = by_type(app, path, error);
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
    const bool whole_path = names.find('/') != std::string_view::npos || path[0] == '/';
    int n = 0;
    app.visit_objects([&](const GameObject* go) {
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
