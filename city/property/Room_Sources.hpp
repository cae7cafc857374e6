#pragma once
// A room tab of the room editor (bedroom, bathroom or kitchen): its caption and icon, the floor marker
// and catalogue panel shown while it is current, the turn given to new pieces and the point the editor
// camera travels to and pivots on. Placed pieces of its room are children of its object.
#include "city/property/Type_apartment_room.hpp"
#include "platform/engine/GameObject.hpp"

#include <string>

namespace qn {

class Image;
class Sprite;
class Text;

class Room_Sources : public Component {
 public:
    static void bind(Binder<Room_Sources>& b);

    Type_apartment_room type_room = Type_apartment_room::bedroom;
    std::string name_room;
    std::string key_localization;
    Ref<Text> text_name_room;
    Ref<GameObject> flor;
    Ref<GameObject> panel_object;
    Ref<Image> icon_room;
    Ref<Sprite> sprite_room;
    Ref<Transform> instance_place;
    Ref<Transform> camera_rot_place;

    void Start() override;
    void Button_event(int id_button);
    // Floor marker and catalogue together.
    void show(bool on);
};

}  // namespace qn
