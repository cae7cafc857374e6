/*
 * Turns scene entries and templates into live objects in two phases. add_object and add_template
 * create objects and components depth first and only queue the field values in pending_; finish()
 * then sets them, so a reference may name an object that is built later in the same load. Mistakes
 * are gathered in errors_ instead of ending the work at the first one. finish() keeps the objects
 * only when there are none, and otherwise rollback() removes what was built. The constructor opens
 * a build on the App, which finish() or rollback() closes.
 */
#include "platform/scene/SceneBuilder.hpp"

#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/AssetStore.hpp"
#include "platform/scene/Layers.hpp"
#include "platform/scene/Template.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace qn {

namespace {

// The first member whose key is not allowed (an empty key "" included), or none.
std::optional<std::string_view> unknown_key(const JsonNode& obj, std::initializer_list<std::string_view> allowed) {
    for (const JsonNode& m : obj)
        if (std::find(allowed.begin(), allowed.end(), m.key()) == allowed.end()) return m.key();
    return std::nullopt;
}

// Needed although JSON has no infinity: 1e39 is a valid double but does not fit a float, where it
// becomes infinite.
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// [x, y, z] straight from the tree; any other form through the binding's codec, for its messages.
Vec3 read_vec3(const JsonNode& j) {
    if (j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number())
        return Vec3(static_cast<float>(j[0].as_number()), static_cast<float>(j[1].as_number()),
                    static_cast<float>(j[2].as_number()));
    Vec3 v;
    Codec<Vec3>::read(v, j.to_json(), nullptr);
    return v;
}

// Three numbers go through euler(); other forms go to the Quat codec. Neither form can hold a
// reference, hence the null resolver.
Quat read_rotation(const JsonNode& j) {
    if (j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number())
        return euler(read_vec3(j));
    Quat q;
    Codec<Quat>::read(q, j.to_json(), nullptr);
    return q;
}

}  // namespace

// --- references -----------------------------------------------------------------------------------

struct SceneBuilder::Resolver : RefResolver {
    SceneBuilder* builder = nullptr;
    // Changed by set_fields for each pending entry, because a './' path depends on the template
    // the entry was written in.
    const Scope* scope = nullptr;

    Object* resolve(const Json& v) override {
        if (!v.is_object()) throw FieldError("expected a reference {\"ref\": path} or {\"asset\": path}, got " + json_excerpt(v));
        if (auto a = v.find("asset"); a != v.end()) {
            if (v.size() != 1 || !a->is_string()) throw FieldError("an asset reference is {\"asset\": \"Path/In/Resources\"}");
            std::string error;
            Asset* asset = builder->store_.load(a->get<std::string>(), &error);
            if (!asset) throw FieldError(error);
            return asset;
        }
        auto r = v.find("ref");
        if (r == v.end() || !r->is_string()) throw FieldError("expected a reference {\"ref\": path}, got " + json_excerpt(v));
        // "component" is let through without being read here: the result is the game object with
        // or without it.
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it.key() != "ref" && it.key() != "component")
                throw FieldError("unknown key '" + it.key() + "' in a reference");
        const std::string& path = r->get_ref<const std::string&>();
        GameObject* target = nullptr;
        if (path == "." || path.starts_with("./")) {
            if (!scope->is_template)
                throw FieldError("'" + path + "': paths from './' are for templates; a scene's start from '/'");
            // build_template_root fills in the root once the template is built. References are
            // resolved in finish(), after that, so null means the root was not made or has been
            // destroyed since.
            GameObject* root = scope->root.get();
            if (!root) throw FieldError("'" + path + "': the template root is gone");
            // "./Body/Wheel" leaves "Body/Wheel", looked up below the root. Both "." and "./"
            // leave nothing, which means the root itself.
            std::string_view rest = std::string_view(path).substr(path.size() > 1 ? 2 : 1);
            Transform* t = rest.empty() ? root->transform() : root->transform()->find(rest);
            target = t ? t->game_object() : nullptr;
        } else if (path.starts_with("/") && path.size() > 1) {
            target = builder->find_from_scene_root(path);
        } else {
            throw FieldError("'" + path +
                             "': a reference path starts with '/' (from the scene root) or './' (from the template root)");
        }
        if (!target) throw FieldError("reference '" + path + "' resolves to no object");
        return target;
    }
};

// As App::find_by_path, with the roots looked up by name: a scene's references would otherwise walk
// every root for every reference.
GameObject* SceneBuilder::find_from_scene_root(std::string_view path) {
    // The index is a snapshot taken at the first lookup, which comes from finish() when the
    // entries are already built. A root added or renamed after that is not found under its new
    // name.
    if (!roots_indexed_) {
        roots_indexed_ = true;
        for (Transform* r : app_.roots()) roots_by_name_[r->game_object()->name()].push_back(r->game_object());
    }
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // "/City/Bank/Door" splits into first "City" and rest "Bank/Door"; "/City" leaves rest empty
    // and gives the root itself.
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    auto it = roots_by_name_.find(first);
    if (it == roots_by_name_.end()) return nullptr;
    // Roots may share a name, so they are tried in order until one of them has the rest of the
    // path below it.
    for (GameObject* r : it->second)
        if (Transform* t = rest.empty() ? r->transform() : r->transform()->find(rest)) return t->game_object();
    return nullptr;
}

// --- errors -----------------------------------------------------------------------------------------

std::string SceneBuilder::Where::text() const {
    // Writes the outermost place first by recursing through the parents: "objects" with index 4,
    // then "components" with index 2, gives objects[4].components[2]. The text is put together
    // only when an error is recorded, so a load without errors pays just for the small links.
    std::string s = parent ? parent->text() : std::string();
    if (key) {
        if (!s.empty()) s += '.';
        s += key;
    } else {
        // A member name is quoted in brackets because it can be an object path with slashes or
        // dots in it, as in overrides["Body/Wheel"]["Light"].
        s += "[\"";
        s += name;
        s += "\"]";
    }
    if (index >= 0) {
        s += '[';
        s += std::to_string(index);
        s += ']';
    }
    return s;
}

// The returned address is kept as a parent link and in pending_, so wheres_ must not move its
// elements as it grows. A negative index means that the place is no list element.
const SceneBuilder::Where* SceneBuilder::where(const Where* parent, const char* key, long index) {
    wheres_.push_back(Where{parent, key, {}, index});
    return &wheres_.back();
}

// The name stays a view into the JSON tree, so that tree has to outlive the use of this link.
const SceneBuilder::Where* SceneBuilder::where_member(const Where* parent, std::string_view name) {
    wheres_.push_back(Where{parent, nullptr, name, -1});
    return &wheres_.back();
}

std::string SceneBuilder::path_of(const GameObject* go) {
    std::string p = "/";
    if (go) p += go->transform()->path();
    return p;
}

// Names an object that does not exist yet or could not be made: below a parent shown as "/City",
// "Taxi" gives "/City/Taxi", and without a parent "/Taxi".
std::string SceneBuilder::child_path(const Transform* parent, std::string_view name) {
    std::string p = parent ? path_of(parent->game_object()) : std::string();
    p += '/';
    p += name;
    return p;
}

// Records the error and returns, so building goes on and one load reports many mistakes; a single
// entry is enough to make finish() fail. The tail saves callers a link for the last key:
// objects[4] with the tail "name" ends the message with "(at objects[4].name)".
void SceneBuilder::error(const Scope& scope, const std::string& object, std::string_view component,
                         std::string_view field, const std::string& message, const Where* w, std::string_view tail) {
    std::string e = scope.file + ": object '" + object + "'";
    if (!component.empty()) e += ", component '" + std::string(component) + "'";
    if (!field.empty()) e += ", field '" + std::string(field) + "'";
    e += ": " + message;
    std::string at = w ? w->text() : std::string();
    if (!tail.empty()) {
        if (!at.empty()) at += '.';
        at += tail;
    }
    if (!at.empty()) e += " (at " + at + ")";
    errors_.push_back(std::move(e));
}

// A single error stands alone; two give "2 errors:" followed by an indented line for each.
std::string SceneBuilder::error_text() const {
    if (errors_.size() == 1) return errors_[0];
    std::string s = std::to_string(errors_.size()) + " errors:";
    for (const std::string& e : errors_) s += "\n  " + e;
    return s;
}

// --- building ---------------------------------------------------------------------------------------

SceneBuilder::SceneBuilder(App& app) : app_(app), store_(app.service<AssetStore>()) {
    // Zero or a negative setting falls back to the default; it does not switch the limit off.
    const int limit = Settings::get_int("max_objects_per_load", kDefaultMaxObjects);
    max_objects_ = limit > 0 ? limit : kDefaultMaxObjects;
    const int components = Settings::get_int("max_components_per_object", kDefaultMaxComponents);
    max_components_ = components > 0 ? components : kDefaultMaxComponents;
    app_.begin_build();
}

SceneBuilder::~SceneBuilder() {
    // finish() clears open_ whether it succeeds or fails, so this catches a builder dropped before
    // finish() ended, for instance by an exception.
    if (open_) rollback();
}

GameObject* SceneBuilder::add_object(const JsonNode& entry, Transform* parent, const std::string& file, size_t index) {
    // Entries of one file share a scope while they come in a row. A template built in between
    // leaves its own scope last, and that one must not be reused: its flag and root decide how
    // './' paths are read.
    if (scopes_.empty() || scopes_.back().file != file || scopes_.back().is_template) scopes_.push_back(Scope{file, false, {}});
    GameObject* go = build_entry(entry, parent, scopes_.back(), where(nullptr, "objects", static_cast<long>(index)));
    // Only the top object is remembered. Its descendants go with it when rollback() removes it.
    if (go) tops_.emplace_back(go);
    return go;
}

GameObject* SceneBuilder::add_template(const Template* t, Transform* parent, const std::string& name) {
    // Passed as an override, the name wins over one that the template's root gives itself.
    RootOverride ov;
    ov.name = name;
    GameObject* go = build_template_root(t, parent, ov);
    if (go) tops_.emplace_back(go);
    return go;
}

GameObject* SceneBuilder::build_entry(const JsonNode& e, Transform* parent, const Scope& scope, const Where* w) {
    if (!e.is_object()) {
        error(scope, child_path(parent, "?"), "", "", "an object entry is a JSON object, got " + e.dump(60), w);
        return nullptr;
    }
    // The "template" key alone decides the kind of entry. The two kinds allow different keys: an
    // instance takes "overrides" but not "components" or "children".
    if (e.find("template")) return build_instance(e, parent, scope, w, nullptr);
    return build_plain(e, parent, scope, w, nullptr);
}

GameObject* SceneBuilder::build_plain(const JsonNode& e, Transform* parent, const Scope& scope, const Where* w,
                                      const RootOverride* ov) {
    std::string name = "GameObject";
    if (const JsonNode* n = e.find("name")) {
        if (n->is_string()) name = std::string(n->as_string());
        else error(scope, child_path(parent, "?"), "", "", "\"name\" must be a string", w, "name");
    }
    if (ov && ov->name) name = *ov->name;
    // Tested before the object is created: with a limit of 1000, the 1000th object is still made
    // and the next is refused. Returning here also skips the refused entry's children, which is
    // what ends the multiplying.
    if (objects_built_ >= max_objects_) {
        // Nested instances multiply: stop before memory runs out, and say so once.
        if (!over_limit_)
            error(scope, child_path(parent, name), "", "",
                  "the load makes more than " + std::to_string(max_objects_) +
                      " objects (setting max_objects_per_load); do nested templates multiply?",
                  w);
        over_limit_ = true;
        return nullptr;
    }
    GameObject* go = app_.create_object(std::move(name), parent);
    ++objects_built_;

    if (auto k = unknown_key(e, {"name", "tag", "layer", "active", "transform", "components", "children"}))
        error(scope, path_of(go), "", "", "unknown key '" + std::string(*k) + "'", w);

    std::optional<bool> active;
    if (const JsonNode* a = e.find("active")) {
        if (a->is_bool()) active = a->as_bool();
        else error(scope, path_of(go), "", "", "\"active\" must be true or false", w, "active");
    }
    // Replaces the entry's own value in both directions, so an instance can also switch on a
    // template whose root says false.
    if (ov && ov->active) active = ov->active;
    // Before any component, so that nothing below an inactive object wakes.
    if (active && !*active) go->set_active(false);

    if (const JsonNode* t = e.find("tag")) {
        if (t->is_string() && !t->as_string().empty()) go->set_tag(std::string(t->as_string()));
        else error(scope, path_of(go), "", "", "\"tag\" must be a non-empty string", w, "tag");
    }
    if (const JsonNode* l = e.find("layer")) {
        int layer = -1;
        // The range is tested on the 64-bit value before the cast; 4294967296 would otherwise
        // narrow to 0 and pass as the first layer.
        if (l->is_int()) layer = l->as_int() >= 0 && l->as_int() < 32 ? static_cast<int>(l->as_int()) : -1;
        else if (l->is_string()) layer = detail::find_layer(l->as_string());
        if (layer >= 0) go->set_layer(layer);
        else error(scope, path_of(go), "", "", "\"layer\" must be 0 to 31 or a layer name, got " + l->dump(), w, "layer");
    }
    if (const JsonNode* t = e.find("transform")) apply_transform(go, *t, scope, where(w, "transform"));
    // The entry's own transform is applied first, then the overrides from the innermost instance
    // to the outermost. Each writes just the keys it has: an outer {"position"} keeps the
    // template's rotation and scale. Each pose brings its own scope, so an error names the file it
    // was written in.
    if (ov)
        for (const auto& pose : ov->transforms) apply_transform(go, *pose.json, *pose.scope, pose.where);

    if (const JsonNode* cs = e.find("components")) {
        if (!cs->is_array()) {
            error(scope, path_of(go), "", "", "\"components\" must be a list", w, "components");
        } else {
            // The limit below compares the components the object holds, not i, so an entry that
            // only configures the existing transform uses up none of it.
            for (size_t i = 0; i < cs->size(); ++i) {
                // Each component costs every frame; far more than any object needs is broken data.
                if (go->components().size() >= static_cast<size_t>(max_components_)) {
                    error(scope, path_of(go), "", "",
                          fmt::format("the object lists {} components, more than the {} an object may have (setting "
                                      "max_components_per_object); the rest are not added",
                                      cs->size(), max_components_),
                          w, "components");
                    break;
                }
                add_component(go, (*cs)[i], scope, where(w, "components", static_cast<long>(i)));
            }
        }
    }
    if (const JsonNode* ch = e.find("children")) {
        if (!ch->is_array()) {
            error(scope, path_of(go), "", "", "\"children\" must be a list", w, "children");
        } else {
            // The result is not needed: a child that fails has recorded its error, and its
            // siblings are still built and checked.
            for (size_t i = 0; i < ch->size(); ++i)
                build_entry((*ch)[i], go->transform(), scope, where(w, "children", static_cast<long>(i)));
        }
    }
    return go;
}

void SceneBuilder::apply_transform(GameObject* go, const JsonNode& j, const Scope& scope, const Where* w) {
    if (!j.is_object()) {
        error(scope, path_of(go), "Transform", "", "\"transform\" must be an object {\"position\", \"rotation\", \"scale\"}", w);
        return;
    }
    // error() leaves out an empty field, so the key "" is shown as a pair of quotes.
    if (auto k = unknown_key(j, {"position", "rotation", "scale"}))
        error(scope, path_of(go), "Transform", k->empty() ? "\"\"" : *k, "unknown key", w);
    Transform* t = go->transform();
    // The first bad value ends this transform: after a bad position, rotation and scale are not
    // read, so their mistakes show up only once the position is right.
    try {
        if (const JsonNode* p = j.find("position")) {
            Vec3 v = read_vec3(*p);
            if (!finite(v)) throw FieldError("position is not finite");
            t->set_local_position(v);
        }
        if (const JsonNode* r = j.find("rotation")) {
            Quat q = read_rotation(*r);
            if (!std::isfinite(q.w) || !std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z))
                throw FieldError("rotation is not finite");
            t->set_local_rotation(q);
        }
        if (const JsonNode* s = j.find("scale")) {
            Vec3 v = read_vec3(*s);
            if (!finite(v)) throw FieldError("scale is not finite");
            t->set_local_scale(v);
        }
    } catch (const FieldError& e) {
        error(scope, path_of(go), "Transform", "", e.what(), w);
    }
}

void SceneBuilder::add_component(GameObject* go, const JsonNode& c, const Scope& scope, const Where* w) {
    if (!c.is_object()) {
        error(scope, path_of(go), "", "", "a component entry is {\"type\", \"enabled\", \"fields\"}", w);
        return;
    }
    const JsonNode* type = c.find("type");
    if (!type || !type->is_string()) {
        error(scope, path_of(go), "", "", "a component entry needs \"type\"", w);
        return;
    }
    const std::string_view type_name = type->as_string();
    if (auto k = unknown_key(c, {"type", "enabled", "fields"}))
        error(scope, path_of(go), type_name, "", "unknown key '" + std::string(*k) + "'", w);
    const ClassInfo* info = ClassRegistry::instance().find(type_name);
    if (!info) {
        error(scope, path_of(go), type_name, "", "unknown component type '" + std::string(type_name) + "'", w, "type");
        return;
    }
    const JsonNode* fields = c.find("fields");
    if (fields && !fields->is_object()) {
        error(scope, path_of(go), type_name, "", "\"fields\" must be an object of field names", w, "fields");
        // The component is still added, so its "enabled" is checked too and overrides aimed at it
        // do not report a missing component.
        fields = nullptr;
    }
    Component* comp = nullptr;
    // An entry of the object's own transform class (or a base of it) configures that transform; a
    // specialised transform class takes its place.
    if (info->is_instance(go->transform())) {
        comp = go->transform();
    } else if (!info->create) {
        error(scope, path_of(go), type_name, "", "the class cannot be created", w, "type");
        return;
    } else {
        // A specialised transform added here replaces the current one. Fields queued for the old
        // one stay in pending_, but their Ref then reads null and set_fields skips them.
        comp = go->add_component(*info);
        if (!comp) {
            error(scope, path_of(go), type_name, "", "could not be added", w);
            return;
        }
    }
    // For a transform, true is accepted and changes nothing; false is an error.
    if (const JsonNode* en = c.find("enabled")) {
        if (!en->is_bool()) {
            error(scope, path_of(go), type_name, "", "\"enabled\" must be true or false", w, "enabled");
        } else if (comp == go->transform()) {
            if (!en->as_bool()) error(scope, path_of(go), type_name, "", "a transform cannot be disabled", w, "enabled");
        } else {
            comp->set_enabled(en->as_bool());
        }
    }
    // Queued, not set, since a reference among the fields may name an object that is not built
    // yet. The fields node, the scope and the place are kept by pointer and must stay valid until
    // finish().
    if (fields && fields->size() > 0) pending_.push_back({Ref<Component>(comp), fields, &scope, where(w, "fields")});
}

// Loads the template, gathers what the entry changes on its root into a RootOverride and builds
// the root with it. outer is given only when this entry is itself the root of another template.
GameObject* SceneBuilder::build_instance(const JsonNode& e, Transform* parent, const Scope& scope, const Where* w,
                                         const RootOverride* outer) {
    const JsonNode* tp = e.find("template");
    // Errors may come before the object exists, so they need a name to show: the entry's own, or
    // else the last part of the template path. "Prefabs/Missions/Taxi" gives "Taxi"; without a
    // slash, npos + 1 wraps to 0 and the whole path is shown.
    std::string_view shown_name = "?";
    if (const JsonNode* n = e.find("name"); n && n->is_string()) shown_name = n->as_string();
    else if (tp->is_string()) shown_name = tp->as_string().substr(tp->as_string().rfind('/') + 1);
    const std::string shown = child_path(parent, shown_name);
    if (!tp->is_string()) {
        error(scope, shown, "", "", "\"template\" must be a path like \"Prefabs/Name\"", w, "template");
        return nullptr;
    }
    if (auto k = unknown_key(e, {"template", "name", "transform", "active", "overrides"}))
        error(scope, shown, "", "", "unknown key '" + std::string(*k) + "' in a template instance", w);
    std::string why;
    Asset* a = store_.load(tp->as_string(), &why);
    // Null both when nothing was loaded and when the asset is of another kind; the message below
    // tells the two apart by a.
    const Template* t = dynamic_cast<const Template*>(a);
    if (!t) {
        error(scope, shown, "", "", a ? "'" + std::string(tp->as_string()) + "' is not a template" : why, w, "template");
        return nullptr;
    }
    // The stack holds only the templates being built around this entry. A template may therefore
    // hold two instances of another one, while A inside B inside A is refused before it recurses
    // without end.
    if (std::find(template_stack_.begin(), template_stack_.end(), t) != template_stack_.end()) {
        error(scope, shown, "", "", "template '" + t->path + "' contains itself", w, "template");
        return nullptr;
    }

    RootOverride ov;
    if (const JsonNode* n = e.find("name")) {
        if (n->is_string()) ov.name = std::string(n->as_string());
        else error(scope, shown, "", "", "\"name\" must be a string", w, "name");
    }
    if (const JsonNode* ac = e.find("active")) {
        if (ac->is_bool()) ov.active = ac->as_bool();
        else error(scope, shown, "", "", "\"active\" must be true or false", w, "active");
    }
    if (const JsonNode* tr = e.find("transform")) ov.transforms.push_back({tr, where(w, "transform"), &scope});
    if (outer) {
        // A template whose root is itself an instance: the outer entry has the last word.
        if (outer->name) ov.name = outer->name;
        if (outer->active) ov.active = outer->active;
        for (const auto& tr : outer->transforms) ov.transforms.push_back(tr);
    }
    GameObject* go = build_template_root(t, parent, ov);
    if (!go) return nullptr;
    // Comes after the build, because the paths are looked up among the finished objects. It also
    // queues these fields behind those of the template, so for a field set by both the override is
    // written last and wins. With nested instances the outermost override is queued last.
    if (const JsonNode* o = e.find("overrides")) add_overrides(go, *o, scope, where(w, "overrides"));
    return go;
}

GameObject* SceneBuilder::build_template_root(const Template* t, Transform* parent, const RootOverride& ov) {
    scopes_.push_back(Scope{t->source.empty() ? "template '" + t->path + "'" : t->source, true, {}});
    // This reference is used again after nested builds have pushed more scopes, and pending_ keeps
    // its address, so scopes_ must not move its elements as it grows.
    Scope& scope = scopes_.back();
    std::shared_ptr<const JsonDoc> tree = t->tree();
    // Keeps the tree alive with the builder, since the entries in pending_ point at nodes inside
    // it.
    trees_.push_back(tree);
    const JsonNode& root = t->object();
    const Where* w = where(nullptr, "object");
    if (!root.is_object()) {
        error(scope, child_path(parent, t->name), "", "", "a template holds one object entry under \"object\"", w);
        return nullptr;
    }
    template_stack_.push_back(t);
    RootOverride named = ov;
    // The name comes from the override first, then from the root entry, then from the template
    // itself. A root that is an instance without a name thus gets this template's name, not that
    // of the inner one.
    if (!named.name && !root.find("name")) named.name = t->name;
    GameObject* go = root.find("template") ? build_instance(root, parent, scope, w, &named)
                                           : build_plain(root, parent, scope, w, &named);
    // Popped for a failed build as well; a template left on the stack would make its next use look
    // like one that contains itself.
    template_stack_.pop_back();
    scope.root = go;
    // An object whose root entry is an instance is listed once for the inner template and once for
    // this one, so both are noted as in use.
    if (go) instances_.emplace_back(t, go);
    return go;
}

// Queues fields for components the instance already has; it adds neither objects nor components.
// The scope is that of the entry holding the overrides, so './' in a value starts at the template
// around that entry, not at the instance.
void SceneBuilder::add_overrides(GameObject* root, const JsonNode& o, const Scope& scope, const Where* w) {
    if (!o.is_object()) {
        error(scope, path_of(root), "", "", "\"overrides\" maps object paths below the instance to {\"Component\": {fields}}", w);
        return;
    }
    for (const JsonNode& target : o) {
        const std::string_view rel = target.key();
        const Where* tw = where_member(w, rel);
        // "" and "." both mean the instance's root; "Body/Wheel" is looked up below it.
        Transform* t = rel.empty() || rel == "." ? root->transform() : root->transform()->find(rel);
        if (!t) {
            error(scope, child_path(root->transform(), rel), "", "", "no such object in the instance", tw);
            continue;
        }
        if (!target.is_object()) {
            error(scope, path_of(t->game_object()), "", "", "an override is {\"Component\": {fields}}", tw);
            continue;
        }
        for (const JsonNode& fields : target) {
            const Where* cw = where_member(tw, fields.key());
            const ClassInfo* info = ClassRegistry::instance().find(fields.key());
            Component* comp = info ? t->game_object()->get_component(*info) : nullptr;
            if (!comp) {
                error(scope, path_of(t->game_object()), fields.key(), "",
                      info ? "the object has no such component" : "unknown component type '" + std::string(fields.key()) + "'",
                      cw);
                continue;
            }
            if (!fields.is_object()) {
                error(scope, path_of(t->game_object()), fields.key(), "", "the fields of an override are an object", cw);
                continue;
            }
            pending_.push_back({Ref<Component>(comp), &fields, &scope, cw});
        }
    }
}

void SceneBuilder::set_fields(const Pending& p, Resolver& resolver) {
    Component* comp = p.component.get();
    if (!comp) return;  // a transform replaced by a specialised one later in the entry
    // The component's own class is used, not the type the entry named: an entry naming a base of
    // the transform's class can still set the fields of the actual class.
    const ClassInfo* info = comp->class_info();
    resolver.scope = p.scope;
    for (const JsonNode& value : *p.fields) {
        const std::string_view key = value.key();
        const FieldInfo* f = info->find_field(key);
        if (!f) {
            error(*p.scope, path_of(comp->game_object()), info->name, key, "unknown field", p.where, key);
            continue;
        }
        try {
            f->set(comp, value.to_json(), &resolver);
        } catch (const FieldError& e) {
            std::string field(key);
            // Joins the place inside the value to the field: "points" with "[2]" gives points[2],
            // and "light" with "color" gives light.color. A place equal to the key is left out,
            // which avoids "speed.speed".
            if (!e.where.empty() && e.where != key) field += (e.where[0] == '[' ? "" : ".") + e.where;
            error(*p.scope, path_of(comp->game_object()), info->name, field, e.what(), p.where, field);
        } catch (const std::exception& e) {
            // Other exceptions from a setter are recorded in the same way, so one bad value does
            // not hide the errors of the fields after it.
            error(*p.scope, path_of(comp->game_object()), info->name, key, e.what(), p.where, key);
        }
    }
}

bool SceneBuilder::finish() {
    // A repeated call does no work and only tells again whether the load succeeded.
    if (!open_) return errors_.empty();
    Resolver resolver;
    resolver.builder = this;
    // A setter may add more (a field that builds parts of its object); take them as they come.
    for (size_t i = 0; i < pending_.size(); ++i) set_fields(pending_[i], resolver);
    pending_.clear();
    if (!errors_.empty()) {
        rollback();
        return false;
    }
    // From here on the objects stay: the destructor no longer rolls them back.
    open_ = false;
    // Noted only for a load that succeeded, so one that was rolled back leaves no instances with
    // the store. The test skips an instance that was destroyed while fields were being set.
    for (auto& [t, go] : instances_)
        if (go) store_.note_instance(t, go.get());
    // Closing the build comes after the setters, so the objects wake with their field values in
    // place.
    app_.end_build();
    return true;
}

void SceneBuilder::rollback() {
    // Cleared first, so that the destructor does not roll back a second time.
    open_ = false;
    pending_.clear();
    // Inactive first, so that closing the build wakes none of them; then remove them.
    for (const Ref<GameObject>& r : tops_)
        if (GameObject* go = r.get()) go->set_active(false);
    app_.end_build();
    // Inside someone else's open build, its list still holds our objects: they go at the end of the frame.
    const bool deferred = app_.build_open();
    for (const Ref<GameObject>& r : tops_) {
        GameObject* go = r.get();
        // The Ref reads null when the object is already gone, and there is nothing left to remove.
        if (!go) continue;
        if (deferred) app_.destroy(go);
        else app_.destroy_immediate(go);
    }
    tops_.clear();
}

}  // namespace qn
