/*
 * Hangs a service's panel in the layer that holds the hub's money text, behind that layer's other
 * children in sibling order, and leaves the panel untouched when the hub, text, layer or panel is
 * missing.
 */
#include "city/services/HudPanel.hpp"

#include "core/hub/UI_element.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

bool put_on_hud_layer(const UI_element* hub, GameObject* panel, const char* owner) {
    Transform* layer = hub && hub->text_player_money ? hub->text_player_money->transform()->parent() : nullptr;
    if (!layer || !panel) {
        log_error("{}: no HUD layer for its panel", owner);
        return false;
    }
    Transform* t = panel->transform();
    t->set_parent(layer, false);
    t->set_as_first_sibling();
    t->set_local_scale({1, 1, 1});
    return true;
}

}  // namespace qn
