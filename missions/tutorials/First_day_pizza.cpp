/*
 * Runs the evening as a state machine on cur_step. Start hangs the hint hands on the HUD and sets
 * the clock; from then on Update watches the HUD and picks the next step, Steps does what a step
 * needs on entry, and paused supplies the delays, some of which lead on to a step themselves.
 * Steps that can be entered again set message_manager.cur_id_text just before they speak, so that
 * the same words come back. Step 19 calls Finish, which moves the saved story on and destroys the
 * object.
 */
#include "missions/tutorials/First_day_pizza.hpp"

#include "core/aims/Objectives_manager.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/maps/Map_manager.hpp"
#include "core/maps/Radar_target.hpp"
#include "core/phone/App_SMS.hpp"
#include "core/shared/Shown.hpp"
#include "missions/tutorials/HotelLink.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Text.hpp"
#include "player/cameras/VehicleCamera.hpp"

namespace qn {

void First_day_pizza::bind(Binder<First_day_pizza>& b) {
    b.field("point_player", &First_day_pizza::point_player);
    b.field("cur_step", &First_day_pizza::cur_step);
    b.field("camera_manager", &First_day_pizza::camera_manager);
    b.field("message_manager", &First_day_pizza::message_manager);
    b.field("scr_Objectives_manager", &First_day_pizza::scr_Objectives_manager);
    b.field("scr_VehicleCamera", &First_day_pizza::scr_VehicleCamera);
    b.field("scr_GameUI", &First_day_pizza::scr_GameUI);
    b.field("isCall_to_sleep", &First_day_pizza::isCall_to_sleep);
    b.field("temp_money", &First_day_pizza::temp_money);
    b.field("tut_hands", &First_day_pizza::tut_hands);
    b.field("pos_tut_radar", &First_day_pizza::pos_tut_radar);
    b.op("Skip_talk", &First_day_pizza::Skip_talk);
    b.op("Finish", &First_day_pizza::Finish);
    b.op("Steps", &First_day_pizza::Steps);
    b.op("paused", &First_day_pizza::paused);
}

namespace {

const int kMessageHotel = 1;
const int kMessageWorks = 2;

}  // namespace

void First_day_pizza::Start() {
    // Has to come first, because the hub, the HUD and the player are read off camera_manager
    // further down.
    camera_manager.Initialization(nullptr, this);
    UI_element* hub = camera_manager.scr_UI_element.get();
    for (size_t i = 0; i < tut_hands.size(); ++i) {
        GameObject* hand = tut_hands[i].get();
        if (!hand) continue;
        Transform* anchor = hub && i < hub->tut_radar_objects.size() ? hub->tut_radar_objects[i].get() : nullptr;
        // The hands belong to this object but are shown on the HUD, each under the anchor with its
        // own index. Finish takes them back before the object is destroyed.
        if (anchor) hand->transform()->set_parent(anchor, false);
        else log_error("First_day_pizza: no HUD anchor for hint hand {}", i);
        if (i < pos_tut_radar.size()) hand->transform()->set_local_position(pos_tut_radar[i]);
        hand->set_active(false);
    }
    const GameUI* ui_kit = camera_manager.scr_GameUI.get();
    GameObject* mini = ui_kit ? ui_kit->panels.miniMap.get() : nullptr;
    // The true argument includes inactive children, so the aims are found even while their part of
    // the minimap is hidden.
    if (mini) scr_Objectives_manager = mini->get_component_in_children<Objectives_manager>(true);
    if (Objectives_manager* aims = scr_Objectives_manager.get()) aims->SetNeeds(0.8f);
    else log_error("First_day_pizza: no aims under the minimap panel; the needs stay as they are");
    if (GameObject* cam = game_object()->app().main_camera_object()) {
        scr_GameUI = cam->get_component<GameUI>();
        scr_VehicleCamera = cam->get_component<VehicleCamera>();
    }
    App_SMS::Deactive_SMS(kMessageHotel);
    App_SMS::Deactive_SMS(kMessageWorks);
    if (hub && !hub->warps.empty())
        if (Radar_target* door = hub->warps[0].get()) {
            door->game_object()->set_active(true);
            if (Transform* icon = door->radar_source.radar_icon.get()) icon->game_object()->set_active(true);
        }
    // 20:59 already passes the hour test for step -1, so the first Update moves on to step 0. The
    // other way out of step 0, at 22:00, is then about an hour away on the game clock.
    UI_element::time_world_h = 20;
    UI_element::time_world_m = 59;
    // Only a city reached within 10 s of the program's start puts the player at this point; later
    // the player keeps the place they have.
    if (Time::realtime_since_startup() < 10)
        if (const Transform* at = point_player.get(); at && camera_manager.player.get())
            camera_manager.player->set_position_and_rotation(at->position(), at->rotation());
    // Sets the waiting state only, since Steps has no entry actions for -1.
    Steps(-1);
}

void First_day_pizza::show_hand(size_t i, bool on) {
    if (i < tut_hands.size()) set_shown(tut_hands[i], on);
}

void First_day_pizza::hide_hands() {
    for (const Ref<GameObject>& h : tut_hands) set_shown(h, false);
}

void First_day_pizza::say(bool isTalk) { message_manager.SendMessage_text(false, this, 0, isTalk); }

void First_day_pizza::skip_button(bool on) { set_shown(message_manager.button_skip, on); }

void First_day_pizza::hide_controls(bool on) {
    if (GameUI* ui = scr_GameUI.get()) ui->isHide_Controls = on;
}

bool First_day_pizza::popup_showing() const {
    const UI_element* hub = camera_manager.scr_UI_element.get();
    const GameObject* panel = hub ? hub->congratulation_panel() : nullptr;
    return panel && panel->active_self();
}

bool First_day_pizza::phone_open() const {
    const GameUI* ui = scr_GameUI.get();
    return ui && shown(ui->panels.bigMap.get());
}

bool First_day_pizza::icon_screen_open() const {
    const GameUI* ui = scr_GameUI.get();
    const Animator* icons = ui ? ui->panels.phone_icons.get() : nullptr;
    return icons && icons->game_object()->active_self();
}

bool First_day_pizza::app_open(const Ref<GameObject>& app) const { return shown(app.get()); }

bool First_day_pizza::in_room() const {
    const UI_element* hub = camera_manager.scr_UI_element.get();
    return hub && hub->temp_room.get();
}

// Narrower than in_room, which accepts whatever interior the hub holds: here the interior must
// also carry a HotelLink.
bool First_day_pizza::in_hotel() const {
    const UI_element* hub = camera_manager.scr_UI_element.get();
    const GameObject* room = hub ? hub->temp_room.get() : nullptr;
    return room && room->get_component<HotelLink>();
}

// A missing hub counts as free, so the 22:00 way out stays open without one.
bool First_day_pizza::free_of_jobs() const {
    const UI_element* hub = camera_manager.scr_UI_element.get();
    return !(hub && hub->isMission);
}

// The blocks are tested in rising order against the live cur_step, so a move forward such as 3 to
// 4 can be acted on in the same frame, while a move back such as 4 to 3 waits for the next. Within
// a block a later test can overrule an earlier one: in step 6 a closed phone (5) is tested after
// the marked hotel (7) and wins, and the player gets back to 7 by way of 4 and 6.
void First_day_pizza::Update() {
    if (finished_) return;
    const float hour = UI_element::time_world_h;
    const GameUI* ui = scr_GameUI.get();
    if (cur_step == -1 && hour >= 20) Steps(0);
    if (cur_step == 0) {
        // A popup that was up on entry has to disappear first; that frame only clears the flag.
        // The next popup leads to step 1, and its closing to step 2.
        if (popup_before_) popup_before_ = popup_showing();
        else if (popup_showing()) Steps(1);
        if (free_of_jobs() && hour >= 22) Steps(2);
    }
    if (cur_step == 1) {
        if (!popup_showing()) Steps(2);
        if (free_of_jobs() && hour >= 22) Steps(2);
    }
    // Parking matches no block here, so the routine is started once and not again on every frame
    // while the status stays 2. paused(0) leaves the parked state through Steps(3).
    if (cur_step == 2 && App_SMS::Check_sms_status(kMessageHotel) == 2) {
        cur_step = kParked;
        start_routine(paused(0));
    }
    if (cur_step == 3) {
        if (icon_screen_open()) Steps(4);
        if (!phone_open()) Steps(5);
    }
    if (cur_step == 4) {
        // Hand 2 goes away while the icon animator is in phone_load_0 and comes back only when
        // step 4 is entered again.
        if (GameObject* hand2 = tut_hands.size() > 2 ? tut_hands[2].get() : nullptr; hand2 && hand2->active_self())
            if (const Animator* icons = ui ? ui->panels.phone_icons.get() : nullptr;
                icons && icons->GetCurrentAnimatorStateInfo(0).IsName("phone_load_0"))
                hand2->set_active(false);
        if (ui && app_open(ui->panels.phone_map)) Steps(6);
        else if (!icon_screen_open()) Steps(3);
        if (!phone_open()) Steps(5);
    }
    // Reopening goes straight to step 4. If the icon screen is not up by the next frame, step 4
    // itself falls back to 3 and its hand.
    if (cur_step == 5 && phone_open()) Steps(4);
    if (cur_step == 6) {
        if (Prefs::get_int("map_status_4") == 1) Steps(7);
        if (!phone_open()) Steps(5);
        if (icon_screen_open()) Steps(4);
    }
    if (cur_step == 7) {
        // Taking the mark off again before closing the phone leads back to step 6, so the walk
        // starts only with the hotel marked.
        if (Prefs::get_int("map_status_4") != 1) Steps(6);
        if (!phone_open()) Steps(8);
    }
    if (cur_step == 8 && in_hotel()) Steps(9);
    // The rent is recognised by the shown money falling below the amount noted on entry: with 120
    // noted, 70 leads to step 11. Leaving leads to 10, and coming back enters 9 again with a fresh
    // amount, so money spent outside is not taken for rent.
    if (cur_step == 9) {
        const UI_element* hub = camera_manager.scr_UI_element.get();
        if (!in_room()) Steps(10);
        else if (hub && hub->player_money_temp < static_cast<float>(temp_money)) Steps(11);
    }
    if (cur_step == 10 && in_hotel()) Steps(9);
    // Step 11 has no entry actions; it only waits until the HUD controls are no longer hidden.
    // Step 12 then has no block here, because paused(1) moves on to 13 by itself.
    if (cur_step == 11 && ui && !ui->isHide_Controls) Steps(12);
    if (cur_step == 13 && App_SMS::Check_sms_status(kMessageWorks) == 2) {
        cur_step = kParked;
        start_routine(paused(2));
    }
    if (cur_step == 14) {
        if (icon_screen_open()) Steps(15);
        if (!phone_open()) Steps(18);
    }
    if (cur_step == 15) {
        if (ui && app_open(ui->panels.phone_works)) Steps(16);
        else if (!phone_open()) Steps(18);
        else if (!icon_screen_open()) Steps(14);
    }
    if (cur_step == 16) {
        // Active in the hierarchy means that the parents are on too, so the text counts only while
        // the panel around it is up.
        const Text* promo = ui ? ui->phone_work_info_source_demands.text_promo_needed.get() : nullptr;
        if (promo && promo->game_object()->active_in_hierarchy()) Steps(17);
        if (!phone_open()) Steps(18);
        if (icon_screen_open()) Steps(15);
    }
    // After the demands have been seen, closing the phone ends the tutorial. Closing it in steps
    // 14 to 16 leads to 18 instead, which waits for the phone to open and resumes at 15.
    if (cur_step == 17 && !phone_open()) Steps(19);
    if (cur_step == 18 && phone_open()) Steps(15);
}

void First_day_pizza::Steps(int n) {
    cur_step = n;
    // These steps begin with every hand hidden, so that the pointer of the step before does not
    // linger. Steps 9 to 13 show no hand and rely on step 8 having cleared them.
    if ((n >= 3 && n <= 8) || (n >= 14 && n <= 19)) hide_hands();
    switch (n) {
        case 0:
            popup_before_ = popup_showing();
            // Slot 0 may already hold this aim, in which case it is not taken a second time.
            if (Objectives_manager* aims = scr_Objectives_manager.get(); aims && aims->id_aim[0] != "0101")
                aims->Take_aim(0, 1, 1);
            break;
        case 2:
            // Whichever way step 0 or 1 ended, the clock is put at 22:05: a reward at 21:20 skips
            // 45 minutes of game time.
            UI_element::Set_World_Time(22, 5);
            App_SMS::Active_SMS(kMessageHotel);
            hide_controls(true);
            // Takes the hotel's entry off the map border, since marking the hotel is what the
            // player is about to be taught.
            if (const GameUI* ui = scr_GameUI.get())
                if (Map_manager* legend = ui->scr_Map_manager.get()) legend->UnPlace_in_border(kHotelLegend);
            break;
        case 3: show_hand(0, true); break;
        case 4: show_hand(2, true); break;
        case 5: show_hand(1, true); break;
        case 6:
            show_hand(3, true);
            message_manager.cur_id_text = 1;
            say(true);
            skip_button(false);
            break;
        case 7:
            show_hand(1, true);
            message_manager.Hide_Talking();
            break;
        case 8:
            // Runs beside the steps, because the player may reach the hotel before its 15 s are
            // over. Step 8 is reached only from 7 and the later steps do not lead back to it, so
            // both aims are asked for once.
            start_routine(paused(5));
            skip_button(true);
            say(true);
            break;
        case 9:
            // Every arrival in the hotel says what to do there, a re-entry too.
            message_manager.cur_id_text = 0;
            say(false);
            // The amount that step 9 compares the shown money with.
            temp_money = Prefs::get_int("player_money");
            break;
        case 10:
            // Step 9 sets the index to 0 and speaks, so 1 here means that its message is still the
            // latest one. Only then is the index wound back to -1, the message sent again and the
            // failure reported.
            if (message_manager.cur_id_text == 1) {
                message_manager.cur_id_text = -1;
                say(false);
                message_manager.SendMessage_text_fail();
            }
            break;
        case 12: start_routine(paused(1)); break;
        case 14:
            // Steps 14 and 15 use the same line index, so moving between the home screen and the
            // icons changes the hand but not the words.
            show_hand(0, true);
            message_manager.cur_id_text = 3;
            say(true);
            break;
        case 15:
            show_hand(4, true);
            message_manager.cur_id_text = 3;
            say(true);
            break;
        case 16:
            message_manager.cur_id_text = 4;
            say(true);
            start_routine(paused(3));
            break;
        case 17:
            message_manager.cur_id_text = 5;
            skip_button(true);
            say(true);
            start_routine(paused(4));
            break;
        case 18: show_hand(1, true); break;
        case 19:
            message_manager.Hide_Talking();
            // The controls were hidden again before the works message, so they are given back
            // before the object goes.
            hide_controls(false);
            Finish();
            break;
        default: break;
    }
}

// Pauses 0, 1 and 2 end by entering the next step, so the story stands still until they are
// through. Pauses 3, 4 and 5 only add a hand, a line or an aim and leave cur_step alone. An id
// outside 0 to 5 is logged and does nothing.
Routine First_day_pizza::paused(int id_pause) {
    switch (id_pause) {
        case 0:
            co_await wait_realtime(2.2f);
            message_manager.cur_id_text = 1;
            say(true);
            skip_button(false);
            Steps(3);
            break;
        case 1:
            co_await wait_realtime(3);
            hide_controls(true);
            App_SMS::Active_SMS(kMessageWorks);
            Steps(13);
            break;
        case 2:
            co_await wait_realtime(2.2f);
            message_manager.cur_id_text = 3;
            say(true);
            skip_button(false);
            Steps(14);
            break;
        case 3:
            co_await wait_realtime(2.2f);
            show_hand(5, true);
            message_manager.cur_id_text = 4;
            say(true);
            break;
        case 4:
            co_await wait_realtime(10);
            show_hand(1, true);
            break;
        case 5:
            co_await wait_realtime(10);
            if (Objectives_manager* aims = scr_Objectives_manager.get()) aims->Take_aim(1, 0, 2);
            // Counts from the end of the first wait, so the second aim comes 15 s after step 8
            // began.
            co_await wait_realtime(5);
            if (Objectives_manager* aims = scr_Objectives_manager.get()) aims->Take_aim(0, 2, 4);
            break;
        default: log_error("First_day_pizza: there is no pause {}", id_pause); break;
    }
}

// Only steps 8, 17 and 19 react. In step 8 the skip also gives back the controls hidden since step
// 2, which the walk to the hotel needs, and sends the message from index -1 without the talk flag.
void First_day_pizza::Skip_talk() {
    if (cur_step == 8) {
        message_manager.Hide_Talking();
        message_manager.cur_id_text = -1;
        say(false);
        hide_controls(false);
    } else if (cur_step == 17 || cur_step == 19) {
        message_manager.Hide_Talking();
    }
}

void First_day_pizza::Finish() {
    if (finished_) return;
    // Set before anything else, so that a second call cannot move the story on twice and Update
    // stops choosing steps.
    finished_ = true;
    // Back under this object, the hands are destroyed together with it; left on the HUD they would
    // outlive the tutorial.
    for (const Ref<GameObject>& h : tut_hands)
        if (GameObject* hand = h.get()) hand->transform()->set_parent(transform(), false);
    message_manager.Hide_Message();
    // Same order as in story_step::advance: the new number has to be saved before Load_Mission
    // reads it.
    Prefs::set_int("Story_mission", Prefs::get_int("Story_mission") + 1);
    if (UI_element* hub = camera_manager.scr_UI_element.get()) hub->game_object()->send_message("Load_Mission");
    log_info("Tutorial: the first evening is over");
    destroy(game_object());
}

}  // namespace qn
