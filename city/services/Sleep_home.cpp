/*
 * Opens the home bed's panel in exchange for the edit button and turns a choice into hours, clock
 * speed and energy without touching the money. Button 0 swaps the two back and returns the
 * controls, and wake_up takes the same way.
 */
#include "city/services/Sleep_home.hpp"

#include "city/interiors/Warp_Room.hpp"
#include "core/shared/Shown.hpp"
#include "platform/log/Log.hpp"
#include "player/cameras/PlayerCamera.hpp"

namespace qn {

void Sleep_home::bind(Binder<Sleep_home>& b) {
    b.inherit<SleepPlace>();
    b.field("button_edit", &Sleep_home::button_edit);
    b.op("Take_message_sleep", &Sleep_home::Take_message_sleep);
}

void Sleep_home::Start() {
    set_up();
    set_up_shot(get_component_in_children<Warp_Room>());
}

void Sleep_home::Take_message_sleep(int id_message) {
    if (id_message != 0) return;
    set_shown(button_edit, false);
    set_shown(panel_sleep, true);
    open_common();
}

bool Sleep_home::choose(int id) {
    if (id < 0 || id > 2) {
        log_error("Sleep_home on '{}': no sleep option {}", object_name(), id);
        return false;
    }
    if (id == 2) {
        timer_sleep = 7;
        set_hub_speed(kFastClockSevenHours);
        // Seven hours at one fourteenth each make this flat 0.5.
        add_energy(0.5f);
    } else {
        // The price fields are plain hours here: at 22:00 choice 0 sleeps 9 hours and gives about
        // 0.64 energy.
        timer_sleep = id == 0 ? price_7am : price_7pm;
        set_hub_speed(kFastClock);
        add_energy(timer_sleep * kEnergyPerHour);
    }
    time_sleep = static_cast<float>(id + 1);
    if (PlayerCamera* pc = scr_PlayerCamera.get()) pc->set_enabled(false);
    set_shown(panel_sleep, false);
    Sleep_action(id);
    return true;
}

void Sleep_home::Button_menu(int id_button) {
    if (id_button != 0) return;
    set_shown(button_edit, true);
    set_shown(panel_sleep, false);
    hide_controls(false);
}

}  // namespace qn
