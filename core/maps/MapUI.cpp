/*
 * Exposes the map parts to the binder by name so that the scene can supply them. The list of
 * registered marks is left out of the binding, so a mark added to MapUI::radar_source is run-time
 * state.
 */
#include "core/maps/MapUI.hpp"

#include "core/maps/Radar_target.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/Template.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"

namespace qn {

void MapUI::bind(RecordBinder<MapUI>& b) {
    b.field("radar_border_dist", &MapUI::radar_border_dist);
    b.field("playerIcon", &MapUI::playerIcon);
    b.field("miniMapView", &MapUI::miniMapView);
    b.field("bigMapView", &MapUI::bigMapView);
    b.field("mapPlane", &MapUI::mapPlane);
    b.field("mini_map_black", &MapUI::mini_map_black);
    b.field("button_show_map", &MapUI::button_show_map);
    b.field("radar_helper", &MapUI::radar_helper);
}

}  // namespace qn
