/*
 * Keeps a canvas's scale and rectangle in step with the screen. The work is in refresh, which
 * tells apart a nested canvas, a root in world space and a root in screen space; only the last has
 * its rectangle driven. OnEnable registers with the UI service and refreshes at once, and
 * OnDisable takes both back.
 */
#include "platform/ui/Canvas.hpp"

#include "platform/engine/App.hpp"
#include "platform/ui/CanvasScaler.hpp"
#include "platform/ui/PointerDispatcher.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiService.hpp"

namespace qn {

void Canvas::bind(Binder<Canvas>& b) {
    b.field("renderMode", &Canvas::render_mode);
    b.field("sortingOrder", &Canvas::sorting_order);
    b.property("scaleFactor", &Canvas::scale_factor);
}

void Canvas::Awake() {
    if (!dynamic_cast<RectTransform*>(transform())) game_object()->add_component<RectTransform>();
}

void Canvas::OnEnable() {
    App& app = game_object()->app();
    app.service<PointerDispatcher>();  // a canvas takes the pointer from its first frame
    app.service<UiService>().add_canvas(this);
    refresh();
}

void Canvas::OnDisable() {
    if (auto* ui = game_object()->app().find_service<UiService>()) ui->remove_canvas(this);
    if (auto* r = dynamic_cast<RectTransform*>(transform())) r->release_drive();
}

// Starts at the parent, so the canvas itself does not count; disabled canvases above are passed
// over.
bool Canvas::is_root() const {
    for (const Transform* t = transform()->parent(); t; t = t->parent())
        for (const auto& c : t->game_object()->components())
            if (auto* cv = dynamic_cast<const Canvas*>(c.get()); cv && cv->enabled()) return false;
    return true;
}

Canvas* Canvas::root_canvas() const {
    if (auto* r = dynamic_cast<RectTransform*>(transform())) return r->root_canvas();
    return const_cast<Canvas*>(this);
}

void Canvas::refresh() {
    auto* r = dynamic_cast<RectTransform*>(transform());
    if (!r || !is_active_and_enabled()) return;
    if (!is_root()) {
        // It may have been driven as a root in screen space before.
        if (r->driven()) r->release_drive();
        Canvas* root = root_canvas();
        // This is the root's scale as of its own last refresh.
        scale_ = root && root != this ? root->scale_factor() : 1;
        return;
    }
    if (!is_screen_space()) {
        if (r->driven()) r->release_drive();
        scale_ = 1;
        return;
    }
    const Vec2 screen = game_object()->app().service<UiService>().screen_size();
    float s = 1;
    if (auto* scaler = game_object()->get_component<CanvasScaler>(); scaler && scaler->enabled()) s = scaler->scale_for(screen);
    scale_ = s;
    // A 1920 by 1080 screen at scale 2 gives a rectangle of 960 by 540.
    r->drive_as_screen(screen, s);
}

}  // namespace qn
