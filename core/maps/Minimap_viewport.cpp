/*
 * Turns the frame's screen rectangle into fractions of the window each late update and gives it to
 * the camera on the same object; without a frame, camera or non-zero screen the last viewport
 * stays.
 */
#include "core/maps/Minimap_viewport.hpp"

#include "platform/input/Screen.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/RectTransform.hpp"

namespace qn {

void Minimap_viewport::bind(Binder<Minimap_viewport>& b) { b.field("frame", &Minimap_viewport::frame); }

void Minimap_viewport::LateUpdate() {
    RectTransform* f = frame.get();
    Camera* c = get_component<Camera>();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    if (!f || !c || !(w > 0) || !(h > 0)) return;
    const Rect r = f->screen_rect();
    c->rect = Rect{r.x / w, r.y / h, r.width / w, r.height / h};
}

}  // namespace qn
