#include "platform/ui/UiTap.hpp"

#include "platform/engine/App.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiService.hpp"

namespace qn {

bool ui_tap_point(GameObject* widget, Vec2& out) {
    if (!widget) return false;
    auto* r = dynamic_cast<RectTransform*>(widget->transform());
    if (!r) return false;
    Canvas* canvas = r->root_canvas();
    if (!canvas || !canvas->is_screen_space()) return false;
    // Grids place their children each frame; a tap right after building a list sees them placed.
    if (auto* ui = widget->app().find_service<UiService>()) ui->update_layout();
    const Vec3 c = r->transform_point({r->rect().center(), 0});
    out = {c.x, c.y};
    return true;
}

}  // namespace qn
