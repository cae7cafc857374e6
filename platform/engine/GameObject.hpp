#pragma once
#include "platform/engine/Component.hpp"
#include "platform/engine/Transform.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

class App;

class GameObject : public Object {
 public:
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void set_name(std::string n) { name_ = std::move(n); }
    std::string object_name() const override { return name_; }

    const std::string& tag() const { return tag_; }
    void set_tag(std::string t);
    bool compare_tag(std::string_view t) const { return tag_ == t; }

    int layer() const { return layer_; }
    void set_layer(int l);

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    // Takes effect at once: enable, disable and first-activation hooks run inside the call.
    void set_active(bool on);

    Transform* transform() const { return transform_; }
    App& app() const { return *app_; }
    // Asked to be destroyed (still here until the end of the frame).
    bool is_destroying() const { return destroying_; }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* add_component() {
        ClassInfo& info = ClassRegistry::of<T>();
        auto c = std::make_unique<T>();
        T* raw = c.get();
        attach(std::move(c), &info);
        return raw;
    }
    // A component of a registered class by its info; none for abstract classes.
    Component* add_component(const ClassInfo& info);

    template <class T>
    T* get_component() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    Component* get_component(const ClassInfo& info) const;
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        return out;
    }
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const {
        T* found = nullptr;
        visit_depth_first([&](const GameObject* go) {
            if (found) return false;
            if (!include_inactive && !go->active_in_hierarchy_) return false;
            found = go->get_component<T>();
            return !found;
        });
        return found;
    }
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const {
        std::vector<T*> out;
        get_components_in_children(out, include_inactive);
        return out;
    }
    // Fills `out` (emptied first): a caller that keeps the vector allocates only while it grows.
    template <class T>
    void get_components_in_children(std::vector<T*>& out, bool include_inactive = false) const {
        out.clear();
        visit_depth_first([&](const GameObject* go) {
            if (!include_inactive && !go->active_in_hierarchy_) return false;
            for (const auto& c : go->components_)
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
            return true;
        });
    }
    template <class T>
    T* get_component_in_parent() const {
        for (const Transform* t = transform_; t; t = t->parent()) {
            if (T* c = t->game_object()->get_component<T>()) return c;
        }
        return nullptr;
    }

    // Delivered at once, in component order, to every component (enabled or not) that binds `name`;
    // not delivered to an inactive object. Required: "SendMessage <name> has no receiver!" when none
    // answered. Returns the number of receivers.
    int send_message(std::string_view name, const Arg& arg = {}, SendMode mode = SendMode::Required);
    int send_message(MessageId id, const Arg& arg = {}, SendMode mode = SendMode::Required);
    int send_message(const MessageName& name, const Arg& arg = {}, SendMode mode = SendMode::Required) {
        return send_message(name.id, arg, mode);
    }

    // Depth first from this object, parents before children; `f` returns false to skip a subtree.
    template <class F>
    void visit_depth_first(F&& f) const {
        if (!f(this)) return;
        for (Transform* c : transform_->children()) c->game_object()->visit_depth_first(f);
    }

 private:
    friend class App;
    friend class Transform;
    friend class Component;
    GameObject(App& app, std::string name);
    void attach(std::unique_ptr<Component> c, ClassInfo* info);

    App* app_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool destroying_ = false;
    bool destroyed_ = false;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    size_t index_in_app_ = 0;
};

template <class T>
T* Component::get_component() const { return game_object_->get_component<T>(); }
template <class T>
T* Component::get_component_in_children(bool include_inactive) const {
    return game_object_->get_component_in_children<T>(include_inactive);
}
template <class T>
T* Component::get_component_in_parent() const { return game_object_->get_component_in_parent<T>(); }
template <class T>
std::vector<T*> Component::get_components() const { return game_object_->get_components<T>(); }
template <class T>
std::vector<T*> Component::get_components_in_children(bool include_inactive) const {
    return game_object_->get_components_in_children<T>(include_inactive);
}

}  // namespace qn
