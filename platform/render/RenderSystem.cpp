/*
 * Tracks renderers, cameras and lights, and once per frame works out which renderers came into or
 * left view, then calls the GUI drawers. A renderer starts in the loose list, moves to the grid
 * once still, and goes back when its transform reports a move. Renderers hold their own positions
 * in these lists, so each list change must update them. Changes in visibility are collected first
 * and told to the game objects afterwards, because callbacks may add, remove or destroy what is
 * being walked.
 */
#include "platform/render/RenderSystem.hpp"

#include "platform/engine/App.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/GuiDrawer.hpp"
#include "platform/render/GuiDrawerList.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/Renderer.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {
// A renderer that has not moved for this many frames is filed in the grid.
constexpr long kStillFrames = 30;
// Wider than this across the ground, a renderer stays loose: it would make every column reach far.
constexpr float kFiledWidth = 2 * RenderGrid::kCell;
}  // namespace

// Null without an App or before the system exists, so destructors and settings reads can ask
// without creating one.
RenderSystem* RenderSystem::find() {
    App* app = App::current_or_null();
    return app ? app->find_service<RenderSystem>() : nullptr;
}

RenderSystem& RenderSystem::get() { return App::current().service<RenderSystem>(); }

void RenderSystem::add_renderer(Renderer* r) {
    if (r->system_index_ >= 0) return;
    r->system_index_ = static_cast<int>(renderers_.size());
    renderers_.push_back(r);
    // Counts as moved now, so it stays loose for at least kStillFrames.
    r->moved_frame_ = frame_;
    add_loose(r);
    watch(r);
}

void RenderSystem::watch(Renderer* r) {
    Transform* t = r->transform();
    // One renderer per transform is watched; another on the same object stays loose.
    if (!t || t->render_watcher()) return;
    uint32_t slot;
    // Freed slots are reused and live ones never shift, because the transform holds its slot
    // number.
    if (!free_slots_.empty()) {
        slot = free_slots_.back();
        free_slots_.pop_back();
        watched_[slot] = r;
    } else {
        slot = static_cast<uint32_t>(watched_.size());
        watched_.push_back(r);
    }
    r->watch_slot_ = static_cast<int>(slot);
    t->set_render_watcher(this, slot);
}

void RenderSystem::unwatch(Renderer* r) {
    if (r->watch_slot_ < 0) return;
    const uint32_t slot = static_cast<uint32_t>(r->watch_slot_);
    Transform* t = r->transform();
    // The transform is released only if it still points at this slot; it may be watched for
    // another renderer.
    if (t && t->render_watcher() == this && t->render_slot() == slot) t->set_render_watcher(nullptr);
    if (slot < watched_.size() && watched_[slot] == r) {
        watched_[slot] = nullptr;
        free_slots_.push_back(slot);
    }
    r->watch_slot_ = -1;
}

void RenderSystem::transform_moved(Transform&, uint32_t slot) {
    Renderer* r = slot < watched_.size() ? watched_[slot] : nullptr;
    if (!r) return;
    r->moved_frame_ = frame_;
    // The filed box is out of date after a move, so the renderer goes back to the loose list,
    // where its box is read anew.
    if (r->grid_cell_ >= 0) {
        grid_.remove(r);
        add_loose(r);
    }
}

void RenderSystem::add_loose(Renderer* r) {
    if (r->loose_index_ >= 0) return;
    r->loose_index_ = static_cast<int>(loose_.size());
    loose_.push_back(r);
}

void RenderSystem::remove_loose(Renderer* r) {
    const int i = r->loose_index_;
    if (i < 0 || i >= static_cast<int>(loose_.size()) || loose_[i] != r) return;
    // The order matters when r is last: loose_[i] is then r itself, so its index is written first
    // and cleared at the end.
    loose_[i] = loose_.back();
    loose_[i]->loose_index_ = i;
    loose_.pop_back();
    r->loose_index_ = -1;
}

void RenderSystem::unfile(Renderer* r) {
    if (r->grid_cell_ >= 0) grid_.remove(r);
    remove_loose(r);
}

// Takes r out of the list only; visible_ is left to the caller, and remove_renderer still reads it
// afterwards.
void RenderSystem::drop_visible(Renderer* r) {
    const int i = r->visible_index_;
    if (i < 0 || i >= static_cast<int>(visible_.size()) || visible_[i] != r) return;
    visible_[i] = visible_.back();
    visible_[i]->visible_index_ = i;
    visible_.pop_back();
    r->visible_index_ = -1;
}

void RenderSystem::set_tracks_visibility(bool on) {
    if (on == tracking_) return;
    tracking_ = on;
    if (on) return;
    // What was seen leaves the view quietly: nothing is told while tracking is off.
    for (Renderer* r : visible_) r->visible_ = false, r->visible_index_ = -1;
    visible_.clear();
}

void RenderSystem::settle() {
    // Backwards, because remove_loose moves the last entry into slot i, and that entry has been
    // looked at already.
    for (size_t i = loose_.size(); i-- > 0;) {
        Renderer* r = loose_[i];
        // Reading the box also works out the world pose, so that the next move is heard again.
        const Bounds b = r->bounds();
        // Without a watch slot no move would be heard, so such a renderer is never filed. One that
        // moved at frame 100 is filed at 130 at the earliest.
        if (r->watch_slot_ < 0 || frame_ - r->moved_frame_ < kStillFrames) continue;
        const Vec3 e = b.extents();
        // A half-width of 33 makes 66, over the limit of 64, so that box stays loose.
        if (2 * e.x > kFiledWidth || 2 * e.z > kFiledWidth || !std::isfinite(e.x + e.y + e.z)) continue;
        remove_loose(r);
        grid_.insert(r, b);
    }
}

void RenderSystem::remove_renderer(Renderer* r) {
    const int i = r->system_index_;
    if (i < 0 || i >= static_cast<int>(renderers_.size()) || renderers_[i] != r) return;
    renderers_[i] = renderers_.back();
    renderers_[i]->system_index_ = i;
    renderers_.pop_back();
    r->system_index_ = -1;
    unfile(r);
    unwatch(r);
    drop_visible(r);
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
    // Erased in place to keep the cameras in order; those behind it move down by one and are
    // renumbered.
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

// Visibility goes first, so OnBecameVisible and OnBecameInvisible run before the OnGUI calls of
// the same frame.
void RenderSystem::render() {
    update_visibility();
    call_drawers();
}

namespace {

// Six planes, with d taken from the eye: a point is inside when n.d + k >= 0 for each. In
// perspective the side normals lean forward by the tangent of the half angle: at 90 degrees and
// aspect 1, th is 1, and a point 10 ahead and 10 to the left gives -10 + 10 = 0, right on the
// edge. These normals are not of unit length, which does no harm as only the sign is used.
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
        // Keeps the tangent finite and positive; view_box must clamp in the same way, or its box
        // would not match these planes.
        const float fov = std::isfinite(cam.fieldOfView) ? std::fmin(std::fmax(cam.fieldOfView, 1e-3f), 179.9f) : 60.0f;
        const float tv = std::tan(fov * 0.5f * kDeg2Rad), th = tv * aspect;
        v.n[2] = r + f * th, v.k[2] = 0;
        v.n[3] = -r + f * th, v.k[3] = 0;
        v.n[4] = u + f * tv, v.k[4] = 0;
        v.n[5] = -u + f * tv, v.k[5] = 0;
    }
    return v;
}

// A box is out when it lies wholly behind one plane. Looking along an axis with far = 100 and a
// half-depth of 5, a box centred 103 ahead gives -103 + 100 + 5 = 2 and passes the far plane; at
// 106 it gives -1 and fails. A box off a corner of the view can still pass, so this errs towards
// seen.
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

// The world box around a camera's view out to its far plane.
Bounds view_box(const Camera& cam) {
    const Transform* t = cam.transform();
    const Quat q = t->rotation();
    const Vec3 f = forward_of(q), r = right_of(q), u = up_of(q), eye = t->position();
    const float n = std::fmax(cam.nearClipPlane, 0.0f), far = std::fmax(cam.farClipPlane, n);
    float hw_n, hh_n, hw_f, hh_f;
    if (cam.orthographic) {
        hh_n = hh_f = std::fabs(cam.orthographicSize);
        hw_n = hw_f = hh_n * cam.aspect();
    } else {
        const float fov = std::isfinite(cam.fieldOfView) ? std::fmin(std::fmax(cam.fieldOfView, 1e-3f), 179.9f) : 60.0f;
        const float tv = std::tan(fov * 0.5f * kDeg2Rad);
        hh_n = tv * n, hw_n = hh_n * cam.aspect();
        hh_f = tv * far, hw_f = hh_f * cam.aspect();
    }
    Vec3 lo(INFINITY), hi(-INFINITY);
    for (int k = 0; k < 8; ++k) {
        // Bit 0 picks left or right, bit 1 down or up, bit 2 near or far: 5 is the far, lower
        // right corner.
        const bool at_far = k & 4;
        const float d = at_far ? far : n, hw = at_far ? hw_f : hw_n, hh = at_far ? hh_f : hh_n;
        const Vec3 p = eye + f * d + r * (k & 1 ? hw : -hw) + u * (k & 2 ? hh : -hh);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Bounds::from_min_max(lo, hi);
}

bool usable(const Camera& c) {
    const Rect r = c.pixel_rect();
    return r.width > 0 && r.height > 0;
}

}  // namespace

// The callbacks may destroy components of the object, or the object itself.
void RenderSystem::tell(GameObject* go, bool visible) {
    if (!go || !go->active_in_hierarchy()) return;
    // Refs are gathered first: one whose component a callback destroyed reads null, and go is not
    // used again once the callbacks start.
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

// No layer or plane test is made here: out is a rough set, in no useful order, for the caller to
// narrow down.
void RenderSystem::candidates(const Camera& cam, std::vector<Renderer*>& out) const {
    candidates_in(view_box(cam), out);
}

void RenderSystem::candidates_in(const Bounds& area, std::vector<Renderer*>& out) const {
    out.clear();
    const auto take = [&](const Bounds&, const std::vector<Renderer*>& members) {
        out.insert(out.end(), members.begin(), members.end());
    };
    // An unbounded view would give no usable column range. The huge box is clamped to columns -1e9
    // to 1e9, far more than are filed, so visit walks the filed columns instead of the range.
    if (std::isfinite(area.size.x + area.size.y + area.size.z)) grid_.visit(area, take);
    else grid_.visit(Bounds{{0, 0, 0}, {1e30f, 1e30f, 1e30f}}, take);
    out.insert(out.end(), loose_.begin(), loose_.end());
}

// Asks the cameras directly, whether or not tracking is on; the planes are worked out again at
// each call.
bool RenderSystem::seen_by_a_camera(const Renderer& r) const {
    const int layer = r.game_object()->layer();
    for (const Camera* c : cameras_) {
        if (!usable(*c) || !c->sees_layer(layer)) continue;
        if (box_in_view(planes_of(*c), c->far_for_layer(layer), r.bounds())) return true;
    }
    return false;
}

void RenderSystem::update_visibility() {
    // Raised first, so last frame's seen_frame_ stamps no longer match.
    ++frame_;
    // Work out every change first: the callbacks may switch renderers and cameras on and off.
    auto held = change_walk_.empty();
    std::vector<std::pair<Ref<Renderer>, bool>>& changes = held.items();
    for (auto& ref : left_while_visible_)
        if (Renderer* r = ref.get(); r && !r->visible_) changes.emplace_back(ref, false);
    // Cleared before any callback runs: renderers removed by one are kept for the next frame.
    left_while_visible_.clear();

    if (tracking_) {
        // Filing comes before the grid and the loose list are walked below, as it changes both.
        settle();
        // Each camera's view, mask and distances once per frame (its pixel size reads the settings).
        std::vector<View>& views = views_;
        views.clear();
        for (const Camera* c : cameras_)
            if (usable(*c)) views.push_back({planes_of(*c), c});

        for (const View& v : views) {
            const Camera* c = v.cam;
            auto test = [&](Renderer* r) {
                // One camera is enough; the others skip a stamped renderer.
                if (r->seen_frame_ == frame_) return;
                const int layer = r->game_object()->layer();
                if (!c->sees_layer(layer) || !box_in_view(v.planes, c->far_for_layer(layer), r->bounds())) return;
                r->seen_frame_ = frame_;
                if (r->visible_) return;
                r->visible_ = true;
                r->visible_index_ = static_cast<int>(visible_.size());
                visible_.push_back(r);
                changes.emplace_back(r, true);
            };
            const Bounds area = view_box(*c);
            const float far = c->farClipPlane;
            auto column = [&](const Bounds& box, const std::vector<Renderer*>& members) {
                if (!box_in_view(v.planes, far, box)) return;
                for (Renderer* r : members) test(r);
            };
            if (std::isfinite(area.size.x + area.size.y + area.size.z)) grid_.visit(area, column);
            else grid_.visit(Bounds{{0, 0, 0}, {1e30f, 1e30f, 1e30f}}, column);
            for (Renderer* r : loose_) test(r);
        }
        // Not stamped this frame means no camera saw it. Backwards again, as drop_visible fills
        // the gap from the end.
        for (size_t i = visible_.size(); i-- > 0;) {
            Renderer* r = visible_[i];
            if (r->seen_frame_ == frame_) continue;
            r->visible_ = false;
            drop_visible(r);
            changes.emplace_back(r, false);
        }
    }
    // The lists are no longer being walked, so callbacks may change them; a renderer destroyed by
    // an earlier one reads null.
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
        // An earlier OnGUI may have destroyed or disabled this one.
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
