/*
 * Runs a sleep from choice to waking for the beds that derive from it. sleep_time hands the choice
 * to the virtual choose, the bed sets its hours and energy there and goes on to Sleep_action, and
 * a non-zero time_sleep then makes Update count timer_sleep down until wake_up. The clock speed
 * that waking restores is the one set_up read from the hub, so set_up has to run before the first
 * sleep. What differs between beds goes through the virtual hooks and Button_menu.
 */
#include "city/services/SleepPlace.hpp"

#include "city/interiors/Warp_Room.hpp"
#include "core/ads/AdsBuild.hpp"
#include "core/aims/Objectives_manager.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Camera.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/walking/ThirdPersonUserControl.hpp"

namespace qn {

void SleepPlace::bind(Binder<SleepPlace>& b) {
    b.field("panel_sleep", &SleepPlace::panel_sleep);
    b.field("player_house", &SleepPlace::player_house);
    b.field("speed_time", &SleepPlace::speed_time);
    b.field("price_7am", &SleepPlace::price_7am);
    b.field("price_7pm", &SleepPlace::price_7pm);
    b.field("price_7clock", &SleepPlace::price_7clock);
    b.field("timer_sleep", &SleepPlace::timer_sleep);
    b.field("timer_sleep_temp", &SleepPlace::timer_sleep_temp);
    b.field("time_sleep", &SleepPlace::time_sleep);
    b.field("calc_price", &SleepPlace::calc_price);
    b.field("UI_element_scr", &SleepPlace::UI_element_scr);
    b.field("main_cam", &SleepPlace::main_cam);
    b.field("camera_manager", &SleepPlace::camera_manager);
    b.field("localization_module", &SleepPlace::localization_module);
    b.field("scr_warp_room", &SleepPlace::scr_warp_room);
    b.field("scr_PlayerCamera", &SleepPlace::scr_PlayerCamera);
    b.op("sleep_time", &SleepPlace::sleep_time);
    b.op("Sleep_action", &SleepPlace::Sleep_action);
    b.op("Button_menu", &SleepPlace::Button_menu);
    b.op("ChecAds", &SleepPlace::ChecAds);
}

void SleepPlace::set_up() {
    for (Localization_module& m : localization_module) m.Initialization();
    camera_manager.Initialization(nullptr, this);
    if (GameObject* cam = game_object()->app().main_camera_object()) {
        UI_element_scr = cam->get_component<UI_element>();
        scr_PlayerCamera = cam->get_component<PlayerCamera>();
        main_cam = cam->get_component<Camera>();
    }
    // wake_up puts this speed back, so it must be read before choose switches the hub to a fast
    // clock.
    if (const UI_element* hub = UI_element_scr.get()) speed_time = hub->speed_time;
    else log_error("{} on '{}': no hub on the main camera", class_info()->name, object_name());
}

// Points into the vector of shots, so the result must not be kept across a change of that vector.
Cameras* SleepPlace::shot0() { return camera_manager.cameras.empty() ? nullptr : &camera_manager.cameras[0]; }

void SleepPlace::set_up_shot(Warp_Room* door) {
    scr_warp_room = door;
    if (!door) {
        log_error("{} on '{}': no door in its interior; the sleep has no camera shot", class_info()->name,
                  object_name());
        return;
    }
    Cameras* shot = shot0();
    if (!shot) {
        log_error("{} on '{}': no camera shot 0", class_info()->name, object_name());
        return;
    }
    shot->isBlack_in_Start = true;
    shot->isBlack_in_Finish = true;
    shot->speed_camera = 0.2f;
    shot->close_dist = 0.0001f;
    const GameObject* outside = door->Point2.get();
    const Transform* at = outside ? outside->transform() : nullptr;
    // Children 1 and 2 are read below, so the place needs at least three; with fewer, the shot
    // keeps the points it already had.
    if (!at || at->child_count() < 3) {
        log_error("{} on '{}': the door's outside place has no camera points 1 and 2", class_info()->name,
                  object_name());
        return;
    }
    if (shot->transforms.size() < 2) shot->transforms.resize(2);
    shot->transforms[0] = at->get_child(1);
    shot->transforms[1] = at->get_child(2);
}

void SleepPlace::hide_controls(bool hide) {
    if (GameObject* cam = game_object()->app().main_camera_object())
        if (auto* ui = cam->get_component<GameUI>()) ui->isHide_Controls = hide;
}

void SleepPlace::fill_stamina() {
    const PlayerCamera* pc = scr_PlayerCamera.get();
    Transform* player = pc ? pc->target.get() : nullptr;
    if (auto* walk = player ? player->game_object()->get_component<ThirdPersonUserControl>() : nullptr)
        walk->Restore_fatigue_value(0);
}

void SleepPlace::open_common() {
    calc_price = false;
    timer_sleep_temp = 0;
    time_sleep = 0;
    hide_controls(true);
    fill_stamina();
}

// Both values are hours from now to the next 7:00 and 19:00. At 22 they are 24 - 22 + 7 = 9 and 24
// - 22 + 19 = 21; at 3 they are 4 and 16. At exactly 7 the first is a full 24, not 0.
void SleepPlace::compute_prices() {
    const float h = UI_element::time_world_h;
    price_7am = (h < 7 ? 0.0f : 24.0f) - h + 7;
    price_7pm = (h < 19 ? 0.0f : 24.0f) - h + 19;
}

void SleepPlace::Update() {
    camera_manager.Comparison();
    // open_common clears the flag, so the hours are worked out once for each opening and stay
    // fixed while the panel is up.
    if (!calc_price) {
        compute_prices();
        calc_price = true;
    }
    if (time_sleep == 0) return;
    const UI_element* hub = UI_element_scr.get();
    // A clock without a speed would make every frame an endless number of minutes.
    const float speed = hub && hub->speed_time > 0 ? hub->speed_time : 1.0f;
    // The speed is the seconds a game minute takes. At 0.01 a frame of 0.02 s adds 2 minutes, so
    // an hour passes in about 30 frames; at speed 1 it takes 60 s.
    timer_sleep_temp += Time::delta_time() / speed;
    if (timer_sleep_temp >= 60) {
        // Minutes beyond 60 are not carried over, and a frame takes off one hour at most, however
        // long it was.
        timer_sleep_temp = 0;
        timer_sleep -= 1;
    }
    if (timer_sleep <= 0) wake_up();
}

void SleepPlace::add_energy(float v) {
    const UI_element* hub = UI_element_scr.get();
    Objectives_manager* needs = hub ? hub->scr_Objectives_manager.get() : nullptr;
    // The scene is searched only when the hub holds no needs object.
    if (!needs) needs = game_object()->app().find_object_of_type<Objectives_manager>();
    if (needs) needs->Add_energy(v);
    else log_error("{} on '{}': no needs to give energy to", class_info()->name, object_name());
}

void SleepPlace::set_hub_speed(float s) {
    if (UI_element* hub = UI_element_scr.get()) hub->speed_time = s;
}

void SleepPlace::sleep_time(int id_time_sleep) {
    start_routine(ChecAds());
    // The beds' choose calls Sleep_action itself once it accepts the choice, so its result needs
    // no handling here.
    choose(id_time_sleep);
}

void SleepPlace::Sleep_action(int id_time_sleep) {
    // Choice 0 must be non-zero too, because Update reads 0 as awake. timer_sleep has to be set
    // before this, or the next Update would wake the player at once.
    time_sleep = static_cast<float>(id_time_sleep + 1);
    if (PlayerCamera* pc = scr_PlayerCamera.get()) pc->set_enabled(false);
    if (GameObject* panel = panel_sleep.get()) panel->set_active(false);
    camera_manager.Start_Lerp_Camera(0);
    Prefs::set_string("id_complete_aim", "0002");
    on_asleep();
    log_info("{}: asleep for {} hours", class_info()->name, timer_sleep);
}

void SleepPlace::fade(const char* state) {
    if (UI_element* hub = UI_element_scr.get())
        if (Animator* a = hub->anim_image_warp.get()) a->Play(state);
}

void SleepPlace::wake_up() {
    set_hub_speed(speed_time);
    UI_element::time_world_m = 0;
    time_sleep = 0;
    camera_manager.Stop_Lerp_Camera(0);
    // The shot goes back to its first camera, so the next sleep does not begin where this one
    // stopped.
    if (Cameras* shot = shot0()) {
        shot->cur_camera = 0;
        shot->is_rec_cam_pos = false;
    }
    fade("Locate_Disable");
    wake_place_player();
    if (PlayerCamera* pc = scr_PlayerCamera.get()) pc->Look_camera_forward();
    wake_light_and_door();
    // Waking ends as the panel's closing does: the bed's own Button_menu gives back the controls
    // that open_common hid.
    Button_menu(0);
    log_info("{}: awake at {}:00", class_info()->name, static_cast<int>(UI_element::time_world_h));
}

// Asks for the ad 0.1 s after the choice and shows it 2 s later, which leaves it that long to
// load; the sleep itself does not wait for either.
Routine SleepPlace::ChecAds() {
    co_await wait_seconds(0.1f);
    AdsBuild::RequestInterstitial();
    co_await wait_seconds(2);
    AdsBuild::ShowInterstitial();
}

}  // namespace qn
