#include "platform/render/RenderSystem.hpp"

#include "platform/engine/App.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/GuiDrawer.hpp"
#include "platform/render/GuiDrawerList.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/Renderer.hpp"

#include <cmath>

namespace qn {

RenderSystem* RenderSystem::find() {
    App* app = App::current_or_null();
    return app ? app->find_service<RenderSystem>() : nullptr;
}

RenderSystem& RenderSystem::get() { return App::current().service<RenderSystem>(); }

void RenderSystem::add_renderer(Renderer* r) {
    if (r->system_index_ >= 0) return;
    r->system_index_ = static_cast<int>(renderers_.size());
    renderers_.push_back(r);
}

void RenderSystem::remove_renderer(Renderer* r) {
    const int i = r->system_index_;
    if (i < 0 || i >= static_cast<int>(renderers_.size()) || renderers_[i] != r) return;
    renderers_[i] = renderers_.back();
    renderers_[i]->system_index_ = i;
    renderers_.pop_back();
    r->system_index_ = -1;
    // Leaving while seen counts as leaving the view: told at the next render phase, if its object is
    // still active then (a switched-off renderer on a live object).
    if (r->visible_) {
        r->visible_ = false;
        left_while_visible_.emplace_back(r);
    }
}

void RenderSystem::add_camera(Camera* c) {
    if (c->system_index_ >= 0) return;
    c->system_index_ = static_cast<int>(cameras_.size());
    cameras_.push_back(c);
}

void RenderSystem::remove_camera(Camera* c) {
    const int i = c->system_index_;
    if (i < 0 || i >= static_cast<int>(cameras_.size()) || cameras_[i] != c) return;
    cameras_.erase(cameras_.begin() + i);
    for (size_t k = i; k < cameras_.size(); ++k) cameras_[k]->system_index_ = static_cast<int>(k);
    c->system_index_ = -1;
}

void RenderSystem::add_light(Light* l) {
    if (l->system_index_ >= 0) return;
    l->system_index_ = static_cast<int>(lights_.size());
    lights_.push_back(l);
}

void RenderSystem::remove_light(Light* l) {
    const int i = l->system_index_;
    if (i < 0 || i >= static_cast<int>(lights_.size()) || lights_[i] != l) return;
    lights_[i] = lights_.back();
    lights_[i]->system_index_ = i;
    lights_.pop_back();
    l->system_index_ = -1;
}

void RenderSystem::begin_frame() {
    draws.clear();
    gui_matrix = Mat4(1.0f);
}

void RenderSystem::render() {
    update_visibility();
    call_drawers();
}

namespace {

ViewPlanes planes_of(const Camera& cam) {
    ViewPlanes v;
    const Transform* t = cam.transform();
    const Quat q = t->rotation();
    const Vec3 f = forward_of(q), r = right_of(q), u = up_of(q);
    v.eye = t->position();
    v.n[0] = f;
    v.k[0] = -cam.nearClipPlane;
    v.n[1] = -f;
    v.k[1] = cam.farClipPlane;  // replaced per layer
    const float aspect = cam.aspect();
    if (cam.orthographic) {
        const float hh = std::fabs(cam.orthographicSize), hw = hh * aspect;
        v.n[2] = r, v.k[2] = hw;
        v.n[3] = -r, v.k[3] = hw;
        v.n[4] = u, v.k[4] = hh;
        v.n[5] = -u, v.k[5] = hh;
    } else {
        const float fov = std::isfinite(cam.fieldOfView) ? std::fmin(std::fmax(cam.fieldOfView, 1e-3f), 179.9f) : 60.0f;
        const float tv = std::tan(fov * 0.5f * kDeg2Rad), th = tv * aspect;
        v.n[2] = r + f * th, v.k[2] = 0;
        v.n[3] = -r + f * th, v.k[3] = 0;
        v.n[4] = u + f * tv, v.k[4] = 0;
        v.n[5] = -u + f * tv, v.k[5] = 0;
    }
    return v;
}

bool box_in_view(const ViewPlanes& v, float far, const Bounds& box) {
    const Vec3 d = box.center - v.eye;
    const Vec3 e = box.extents();
    for (int i = 0; i < 6; ++i) {
        const Vec3& n = v.n[i];
        const float k = i == 1 ? far : v.k[i];
        const float reach = std::fabs(n.x) * e.x + std::fabs(n.y) * e.y + std::fabs(n.z) * e.z;
        if (n.x * d.x + n.y * d.y + n.z * d.z + k + reach < 0) return false;
    }
    return true;
}

bool usable(const Camera& c) {
    const Rect r = c.pixel_rect();
    return r.width > 0 && r.height > 0;
}

}  // namespace

// The callbacks may destroy components of the object, or the object itself.
void RenderSystem::tell(GameObject* go, bool visible) {
    if (!go || !go->active_in_hierarchy()) return;
    auto comps = component_walk_.empty();
    for (const auto& c : go->components()) comps.items().emplace_back(c.get());
    for (const auto& ref : comps) {
        Component* c = ref.get();
        if (!c) continue;
        if (visible)
            c->OnBecameVisible();
        else
            c->OnBecameInvisible();
    }
}

void RenderSystem::update_visibility() {
    // Each camera's view, mask and distances once per frame (its pixel size reads the settings).
    std::vector<View>& views = views_;
    views.clear();
    for (const Camera* c : cameras_)
        if (usable(*c)) views.push_back({planes_of(*c), c});

    // Work out every change first: the callbacks may switch renderers and cameras on and off.
    auto held = change_walk_.empty();
    std::vector<std::pair<Ref<Renderer>, bool>>& changes = held.items();
    for (auto& ref : left_while_visible_)
        if (Renderer* r = ref.get(); r && !r->visible_) changes.emplace_back(ref, false);
    left_while_visible_.clear();

    for (Renderer* r : renderers_) {
        const int layer = r->game_object()->layer();
        bool seen = false;
        bool have_box = false;
        Bounds box;
        for (size_t i = 0; i < views.size() && !seen; ++i) {
            const Camera* c = views[i].cam;
            if (!c->sees_layer(layer)) continue;
            if (!have_box) box = r->bounds(), have_box = true;
            seen = box_in_view(views[i].planes, c->far_for_layer(layer), box);
        }
        if (seen != r->visible_) {
            r->visible_ = seen;
            changes.emplace_back(r, seen);
        }
    }
    for (auto& [ref, visible] : changes)
        if (Renderer* r = ref.get()) tell(r->game_object(), visible);
}

void RenderSystem::call_drawers() {
    App& app = App::current();
    auto todo = component_walk_.empty();
    for (GuiDrawer* d : gui_drawers()) {
        auto* c = dynamic_cast<Component*>(d);
        if (c && c->game_object() && &c->game_object()->app() == &app && c->is_active_and_enabled())
            todo.items().emplace_back(c);
    }
    Event& ev = Event::current();
    for (const auto& ref : todo) {
        Component* c = ref.get();
        if (!c || !c->is_active_and_enabled()) continue;
        gui_matrix = Mat4(1.0f);
        ev.type = EventType::Repaint;
        dynamic_cast<GuiDrawer*>(c)->OnGUI();
    }
    ev.type = EventType::Layout;
    gui_matrix = Mat4(1.0f);
}

}  // namespace qn
