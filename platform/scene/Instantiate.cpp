/*
 * Makes objects from a template through SceneBuilder, or copies a live object tree. A copy takes
 * three passes between begin_build() and end_build(): copy_tree() creates all objects and
 * components, then field values are carried over as JSON, then local poses are set. The order
 * matters because CopyResolver can redirect a reference into the copy only when the copies map is
 * complete. The public functions check the pose and pass it on by pointer, null meaning that the
 * source's own pose is kept.
 */
#include "platform/scene/Instantiate.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/JsonFile.hpp"
#include "platform/log/Log.hpp"
#include "platform/scene/AssetStore.hpp"
#include "platform/scene/SceneBuilder.hpp"
#include "platform/scene/Template.hpp"

#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace qn {

std::string clone_name(std::string_view name) { return std::string(name) + "(Clone)"; }
std::string instance_name(std::string_view name) { return std::string(name) + " (Instance)"; }

namespace {

// A single NaN or infinity in any of the seven numbers rejects the whole pose.
bool finite_pose(Vec3 p, Quat q) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(q.w) &&
           std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
}

// position and rotation come as a pair, both null or both set, since only position is tested
// before both are read.
GameObject* instantiate_template(Template* t, Transform* parent, const Vec3* position, const Quat* rotation) {
    if (!t) {
        log_error("Instantiate: the template is none");
        return nullptr;
    }
    App* app = App::current_or_null();
    if (!app) {
        log_error("Instantiate: no App is running");
        return nullptr;
    }
    SceneBuilder builder(*app);
    GameObject* go = builder.add_template(t, parent, clone_name(t->name));
    if (go && position) go->transform()->set_position_and_rotation(*position, *rotation);
    // Success is judged here, not by go, which add_template() may already have returned.
    if (!builder.finish()) {
        log_error("Template '{}' could not be instantiated: {}", t->path.empty() ? t->name : t->path,
                  builder.error_text());
        return nullptr;
    }
    return go;
}

// Field values travel as JSON, where references are object paths and asset names; this maps them back,
// to the copy's own objects where they pointed into the copied tree.
struct CopyResolver : RefResolver {
    App* app = nullptr;
    // Borrowed from copy_object(), which outlives the resolver's use of it.
    const std::unordered_map<const GameObject*, GameObject*>* copies = nullptr;
    std::unordered_map<std::string, Asset*> assets_by_name;
    bool assets_indexed = false;

    // A reference to a child of the original gives that child's copy; one to an object outside the
    // tree gives the same object. What cannot be resolved throws, and copy_object() then skips
    // that field with a warning.
    Object* resolve(const Json& v) override {
        if (auto r = v.find("ref"); r != v.end() && r->is_string()) {
            GameObject* target = app->find_by_path(r->get<std::string>());
            if (!target) throw FieldError("reference '" + r->get<std::string>() + "' resolves to no object");
            auto it = copies->find(target);
            return it == copies->end() ? target : it->second;
        }
        if (auto a = v.find("asset"); a != v.end() && a->is_string()) {
            const std::string& name = a->get_ref<const std::string&>();
            if (Asset* s = app->service<AssetStore>().find_by_name(name)) return s;
            // Assets made at run time and kept outside the store (a material instance, say).
            if (!assets_indexed) {
                // Walking every live object is costly, so it is done once per copy and only after
                // a name was missing from the store. Of several assets with one name, emplace
                // keeps the first met.
                assets_indexed = true;
                for (const detail::ObjectSlot& slot : detail::object_slots())
                    if (auto* asset = dynamic_cast<Asset*>(slot.ptr)) assets_by_name.emplace(asset->name, asset);
            }
            if (auto it = assets_by_name.find(name); it != assets_by_name.end()) return it->second;
            throw FieldError("asset '" + name + "' is gone");
        }
        throw FieldError("cannot copy the reference " + json_excerpt(v));
    }
};

// Creates the bare tree, parents before children, and records what the later passes need: original
// to copy in copies, matching components in components, and the originals in order. No field value
// is read here, as it might refer to an object not yet copied.
void copy_tree(App& app, GameObject* original, Transform* parent, const std::string& name,
               std::unordered_map<const GameObject*, GameObject*>& copies,
               std::vector<std::pair<Component*, Component*>>& components, std::vector<GameObject*>& order) {
    // The transform comes into being with its object, so a specialised class has to be chosen now.
    const ClassInfo* tclass = original->transform()->class_info();
    GameObject* copy = tclass ? app.create_object_with_transform(name, *tclass, parent) : app.create_object(name, parent);
    copies.emplace(original, copy);
    order.push_back(original);
    copy->set_tag(original->tag());
    copy->set_layer(original->layer());
    if (!original->active_self()) copy->set_active(false);
    // The transform is paired here and skipped in the loop, which would otherwise add a second
    // one.
    components.emplace_back(original->transform(), copy->transform());
    for (const auto& c : original->components()) {
        if (c.get() == original->transform()) continue;
        const ClassInfo* info = c->class_info();
        Component* nc = info && info->create ? copy->add_component(*info) : nullptr;
        // The rest of the object is still copied; without a pair, the field pass passes this
        // component over.
        if (!nc) {
            log_warning("Instantiate: '{}' of '{}' cannot be copied", info ? info->name : "?", original->name());
            continue;
        }
        nc->set_enabled(c->enabled());
        components.emplace_back(c.get(), nc);
    }
    // Copy the list first: a parent inside the original would otherwise see the copy among its children.
    const std::vector<Transform*> children = original->transform()->children();
    for (Transform* ch : children)
        copy_tree(app, ch->game_object(), copy->transform(), ch->game_object()->name(), copies, components, order);
}

// As in instantiate_template(), position and rotation are both null or both set.
GameObject* copy_object(GameObject* original, Transform* parent, const Vec3* position, const Quat* rotation) {
    if (!original) {
        log_error("Instantiate: the original is none");
        return nullptr;
    }
    App& app = original->app();
    std::unordered_map<const GameObject*, GameObject*> copies;
    std::vector<std::pair<Component*, Component*>> components;
    std::vector<GameObject*> order;
    app.begin_build();
    // Only the root's name gets "(Clone)"; children keep theirs.
    copy_tree(app, original, parent, clone_name(original->name()), copies, components, order);

    // The pose is copied as local values below; a specialised transform's own fields are copied here.
    std::unordered_set<std::string> pose_fields;
    // Gathers the names of the fields that Transform itself binds. On a transform these are
    // skipped below, while fields added by a derived class are copied.
    for (const FieldInfo& f : ClassRegistry::of<Transform>().fields) pose_fields.insert(f.name);
    CopyResolver resolver;
    resolver.app = &app;
    resolver.copies = &copies;
    for (auto [from, to] : components) {
        const ClassInfo* info = from->class_info();
        if (!info) continue;
        const bool is_transform = from == from->game_object()->transform();
        for (const FieldInfo& f : info->fields) {
            if (is_transform && pose_fields.count(f.name)) continue;
            if (!f.write || !f.set) continue;
            try {
                f.set(to, f.get(static_cast<const Component*>(from)), &resolver);
            } catch (const FieldError& e) {
                // A read-only field is expected and passes without a warning. It is told apart by
                // the message text, so the two must stay alike.
                if (std::string_view(e.what()) == "field is read-only") continue;
                // One field that fails keeps the value it has in the copy, and the others are
                // still copied.
                log_warning("Instantiate: {}.{} of '{}' not copied: {}", info->name, f.name, from->game_object()->name(),
                            e.what());
            } catch (const std::exception& e) {
                log_warning("Instantiate: {}.{} of '{}' not copied: {}", info->name, f.name, from->game_object()->name(),
                            e.what());
            }
        }
    }
    // Local values are used so that the tree keeps its shape wherever the new parent stands.
    for (GameObject* o : order) {
        Transform* from = o->transform();
        Transform* to = copies[o]->transform();
        to->set_local_position(from->local_position());
        to->set_local_rotation(from->local_rotation());
        to->set_local_scale(from->local_scale());
    }
    GameObject* root = copies[original];
    // Comes after the local poses, which would overwrite it. The copied scale stays.
    if (position) root->transform()->set_position_and_rotation(*position, *rotation);
    app.end_build();
    return root;
}

}  // namespace

GameObject* instantiate(Template* t, Transform* parent) { return instantiate_template(t, parent, nullptr, nullptr); }

GameObject* instantiate(Template* t, Vec3 position, Quat rotation, Transform* parent) {
    // A bad pose does not cancel the call: the object is still made, with its own pose.
    if (!finite_pose(position, rotation)) {
        log_error("Instantiate: pose is not finite; the template's own pose is used");
        return instantiate_template(t, parent, nullptr, nullptr);
    }
    return instantiate_template(t, parent, &position, &rotation);
}

GameObject* instantiate(GameObject* original, Transform* parent) { return copy_object(original, parent, nullptr, nullptr); }

GameObject* instantiate(GameObject* original, Vec3 position, Quat rotation, Transform* parent) {
    // Here too the copy is made, keeping the original's local pose under parent.
    if (!finite_pose(position, rotation)) {
        log_error("Instantiate: pose is not finite; the original's local pose is used");
        return copy_object(original, parent, nullptr, nullptr);
    }
    return copy_object(original, parent, &position, &rotation);
}

}  // namespace qn
