#include "player/forklift/Storage_place_trigger.hpp"

#include "core/hub/UI_element.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/prefs/Prefs.hpp"
#include "player/forklift/Forklift_obj.hpp"
#include "player/forklift/Storage_mission.hpp"

#include <limits>

namespace qn {

void Storage_place_trigger::bind(Binder<Storage_place_trigger>& b) {
    b.field("scr_Storage_mission", &Storage_place_trigger::scr_Storage_mission);
    b.field("place", &Storage_place_trigger::place);
    b.field("reward", &Storage_place_trigger::reward);
}

void Storage_place_trigger::OnTriggerStay(Collider* other) {
    if (!other || !place) return;
    Forklift_obj* load = other->transform()->root()->game_object()->get_component<Forklift_obj>();
    // Filled means set down here: still on the fork it only passes by.
    if (!load || load == reported_.get() || !load->isStart_destroy) return;
    // A trailer made from a template knows no job of its own: the load names the job that sent it.
    Storage_mission* job = scr_Storage_mission ? scr_Storage_mission.get() : load->scr_Storage_mission.get();
    if (!job || load->scr_Storage_mission.get() != job || job->place_marker(*load) != place->game_object()) return;
    reported_ = load;
    job->game_object()->send_message("Take_message", Arg("Place"));
    if (reward <= 0) return;
    const int money = Prefs::get_int("player_money");
    Prefs::set_int("player_money", money > std::numeric_limits<int>::max() - reward ? money : money + reward);
    GameObject* cam = main_camera_object();
    if (UI_element* hub = cam ? cam->get_component<UI_element>() : nullptr) hub->Congratulation(3, reward, 0);
}

}  // namespace qn
