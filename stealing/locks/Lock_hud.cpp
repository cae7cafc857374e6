/*
 * Finds the HUD through components on the main camera's object and attaches lock panels to it. The
 * lookups return null when a link in the chain is missing, and the functions that change something
 * check for that.
 */
#include "stealing/locks/Lock_hud.hpp"

#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

namespace qn::lock_hud {

UI_element* hub() {
    GameObject* cam = App::current().main_camera_object();
    return cam ? cam->get_component<UI_element>() : nullptr;
}

GameUI* game_ui() {
    GameObject* cam = App::current().main_camera_object();
    return cam ? cam->get_component<GameUI>() : nullptr;
}

// The HUD area has no reference of its own here; it is taken to be the parent of the money text,
// and the canvas the parent of that.
Transform* hud_area() {
    UI_element* h = hub();
    return h && h->text_player_money ? h->text_player_money->transform()->parent() : nullptr;
}

Transform* hud_canvas() {
    Transform* area = hud_area();
    return area ? area->parent() : nullptr;
}

void dock(GameObject* panel, Transform* parent, int sibling, float scale, const char* who) {
    if (!panel || !parent) {
        log_error("{}: {} missing; the panel stays where it is", who, panel ? "the HUD" : "the panel");
        return;
    }
    Transform* t = panel->transform();
    // Parenting comes first because the sibling order counts among the new parent's children.
    // Position, scale and size are then overwritten, so nothing of the old placement remains in
    // them.
    t->set_parent(parent, false);
    if (sibling < 0) t->set_as_last_sibling();
    else t->set_sibling_index(sibling);
    t->set_local_scale({scale, scale, scale});
    t->set_local_position({0, 0, 0});
    if (auto* rect = dynamic_cast<RectTransform*>(t)) {
        rect->set_anchored_position({0, 0});
        rect->set_size_delta({0, 0});
    }
    panel->set_active(true);
}

void undock(GameObject* panel, Transform* owner) {
    if (!panel) return;
    panel->set_active(false);
    // Without an owner the panel is still hidden but keeps its present parent.
    if (owner) panel->transform()->set_parent(owner, false);
}

void hide_controls(bool on) {
    if (GameUI* ui = game_ui()) ui->isHide_Controls = on;
}

}  // namespace qn::lock_hud
