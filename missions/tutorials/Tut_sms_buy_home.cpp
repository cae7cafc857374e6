/*
 * Drives one text message from delay to delivery to reading, with `state` passing control between
 * two coroutines and Update(). pause() waits 30 real seconds and sets state 1; Update() then waits
 * for a moment without mission or popup and starts pause_sms(), which sends the message and sets
 * state 2. From there Update() polls until the message is read. done_ makes sure the story number
 * rises only once.
 */
#include "missions/tutorials/Tut_sms_buy_home.hpp"

#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/maps/Map_manager.hpp"
#include "core/phone/App_SMS.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"

namespace qn {

void Tut_sms_buy_home::bind(Binder<Tut_sms_buy_home>& b) {
    b.field("scr_UI_element", &Tut_sms_buy_home::scr_UI_element);
    b.field("scr_Map_manager", &Tut_sms_buy_home::scr_Map_manager);
    b.field("state", &Tut_sms_buy_home::state);
}

void Tut_sms_buy_home::advance_story() {
    if (done_) return;
    // Set first, so a second call before the object is gone cannot raise Story_mission again.
    done_ = true;
    Prefs::set_int("Story_mission", Prefs::get_int("Story_mission") + 1);
    if (GameObject* cam = game_object()->app().main_camera_object()) cam->send_message("Load_Mission");
    destroy(game_object());
}

bool Tut_sms_buy_home::popup_showing() const {
    const UI_element* hub = scr_UI_element.get();
    const GameObject* panel = hub ? hub->congratulation_panel() : nullptr;
    return panel && panel->active_self();
}

void Tut_sms_buy_home::Start() {
    if (Prefs::get_int("b_home") != 0) {
        log_info("Tutorial: a home is owned; the home offer is skipped");
        advance_story();
        return;
    }
    if (GameObject* cam = game_object()->app().main_camera_object()) {
        scr_UI_element = cam->get_component<UI_element>();
        if (const GameUI* ui = cam->get_component<GameUI>()) scr_Map_manager = ui->scr_Map_manager;
    }
    // A status other than 0 skips the delays and the sending, and goes straight to waiting for the
    // reading.
    if (App_SMS::Check_sms_status(kMessage) == 0) start_routine(pause());
    else state = 2;
}

Routine Tut_sms_buy_home::pause() {
    co_await wait_realtime(30);
    state = 1;
}

Routine Tut_sms_buy_home::pause_sms() {
    co_await wait_realtime(3);
    // Checked again because a home may have been bought since Start().
    if (Prefs::get_int("b_home") != 0) {
        advance_story();
        co_return;
    }
    App_SMS::Active_SMS(kMessage);
    state = 2;
}

void Tut_sms_buy_home::Update() {
    if (done_) return;
    if (state == 1) {
        const UI_element* hub = scr_UI_element.get();
        // A missing hub counts as no mission and no popup, so it does not hold the message back.
        if (!(hub && hub->isMission) && !popup_showing()) {
            start_routine(pause_sms());
            // Keeps the next frame from starting a second pause_sms(); that routine sets state 2
            // only after its three-second wait.
            state = 0;
        }
    }
    if (state == 2 && App_SMS::Check_sms_status(kMessage) == 2) {
        done_ = true;
        Prefs::set_int("Story_mission", Prefs::get_int("Story_mission") + 1);
        if (GameObject* cam = game_object()->app().main_camera_object()) cam->send_message("Load_Mission");
        if (Map_manager* legend = scr_Map_manager.get()) {
            legend->Place_in_border(2);
            legend->Place_in_border(3);
        } else {
            log_error("Tut_sms_buy_home: no map legend to mark the homes on");
        }
        destroy(game_object());
    }
}

}  // namespace qn
