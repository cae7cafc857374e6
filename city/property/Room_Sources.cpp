/*
 * Fills in a room tab's caption and icon at start, and passes a press on the tab to
 * Room_customizer. The customizer makes the tab current and calls show() back on it, so the tab
 * never switches its own floor marker or catalogue.
 */
#include "city/property/Room_Sources.hpp"

#include "city/property/Room_customizer.hpp"
#include "core/shared/Shown.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void Room_Sources::bind(Binder<Room_Sources>& b) {
    b.field("type_room", &Room_Sources::type_room);
    b.field("name_room", &Room_Sources::name_room);
    b.field("key_localization", &Room_Sources::key_localization);
    b.field("text_name_room", &Room_Sources::text_name_room);
    b.field("flor", &Room_Sources::flor);
    b.field("panel_object", &Room_Sources::panel_object);
    b.field("icon_room", &Room_Sources::icon_room);
    b.field("sprite_room", &Room_Sources::sprite_room);
    b.field("instance_place", &Room_Sources::instance_place);
    b.field("camera_rot_place", &Room_Sources::camera_rot_place);
    b.op("Button_event", &Room_Sources::Button_event);
}

void Room_Sources::Start() {
    // A localization key takes precedence over the name set in the scene, which is kept when there
    // is no key.
    if (!key_localization.empty()) name_room = LocalizationService::get(key_localization);
    if (Text* t = text_name_room.get()) t->text = name_room;
    if (Image* i = icon_room.get()) i->sprite = sprite_room;
}

void Room_Sources::Button_event(int id_button) {
    // Other button ids are ignored. The call needs no editor instance, because the current tab is
    // shared by all of them.
    if (id_button == 1) Room_customizer::Add_Room_Sources(this);
}

void Room_Sources::show(bool on) {
    set_shown(flor, on);
    set_shown(panel_object, on);
}

}  // namespace qn
