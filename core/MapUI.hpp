#pragma once
// The minimap's and the big map's parts, set in the scene. Only the parts the phone touches exist so
// far; the minimap, its marks and their registry come with the maps.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

namespace qn {

class Button;
class Camera;
class GameObject;
class Image;
class Template;
class Transform;

struct MapUI {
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

    static void bind(RecordBinder<MapUI>& b);
};

}  // namespace qn
