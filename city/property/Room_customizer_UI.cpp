/*
 * Shows a catalogue entry's price and, when pressed, passes its template path, price and material
 * to the room editor if the saved money covers the price.
 */
#include "city/property/Room_customizer_UI.hpp"

#include "city/property/Room_customizer.hpp"
#include "core/hub/UI_element.hpp"
#include "platform/engine/App.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void Room_customizer_UI::bind(Binder<Room_customizer_UI>& b) {
    b.field("path", &Room_customizer_UI::path);
    b.field("cost", &Room_customizer_UI::cost);
    b.field("text_cost", &Room_customizer_UI::text_cost);
    b.field("path_name_material", &Room_customizer_UI::path_name_material);
    b.op("Event_click", &Room_customizer_UI::Event_click);
}

void Room_customizer_UI::Start() {
    if (Text* t = text_cost.get()) t->text = std::to_string(cost) + "$";
}

void Room_customizer_UI::Event_click() {
    // This is only a check and takes no money; having exactly the cost is enough, and too little
    // shows the HUD's notice instead.
    if (Prefs::get_int("player_money") < cost) {
        GameObject* cam = main_camera_object();
        if (UI_element* hub = cam ? cam->get_component<UI_element>() : nullptr) hub->Not_enough_player_money();
        return;
    }
    Room_customizer::Load_object_from_resources(path, cost, path_name_material);
}

}  // namespace qn
