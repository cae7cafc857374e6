#pragma once
// The minimap's and the big map's parts, set in the scene, and the registry of map marks.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <vector>

namespace qn {

class Button;
class Camera;
class GameObject;
class Image;
class Radar_target;
class Template;
class Transform;

struct MapUI {
    // The minimap's radius in world units: tracked marks farther away sit on its rim.
    float radar_border_dist = 40;
    Ref<Template> playerIcon;
    Ref<Camera> miniMapView;
    Ref<Camera> bigMapView;
    // Carries the big map's panning component.
    Ref<Transform> mapPlane;
    // The room cover over the minimap, shown inside interiors and while the phone is open.
    Ref<Image> mini_map_black;
    Ref<Button> button_show_map;
    // Made at start, a child of the player.
    Ref<Transform> radar_helper;
    // The registered marks; a mark's id is its position here. Each entry reaches the mark's own record.
    std::vector<Ref<Radar_target>> radar_source;

    static void bind(RecordBinder<MapUI>& b);
};

}  // namespace qn
