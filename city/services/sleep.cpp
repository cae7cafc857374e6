/*
 * Sells sleep at an interior's bed. Start moves the panel onto the HUD, the trigger opens it and
 * sets the view, and choose either takes the money or, in an owned house, skips payment and the
 * fast clock. After that the base class counts the hours and calls back here to light the
 * interior, place the player and bring the door back. A price and a length of sleep are the same
 * number, so changing one changes the other.
 */
#include "city/services/sleep.hpp"

#include "city/services/HudPanel.hpp"
#include "city/interiors/Warp_Room.hpp"
#include "core/hub/UI_element.hpp"
#include "core/shared/Shown.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/math/NumberText.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "player/cameras/PlayerCamera.hpp"

namespace qn {

void sleep::bind(Binder<sleep>& b) {
    b.inherit<SleepPlace>();
    b.field("point_camera", &sleep::point_camera);
    b.field("text_price_7am", &sleep::text_price_7am);
    b.field("text_price_7pm", &sleep::text_price_7pm);
    b.field("text_price_7clock", &sleep::text_price_7clock);
    b.field("camera_pos", &sleep::camera_pos);
}

namespace {

void put_at(Transform* who, const GameObject* where) {
    if (who && where) who->set_position_and_rotation(where->transform()->position(), where->transform()->rotation());
}

}  // namespace

void sleep::Start() {
    set_up();
    if (GameObject* panel = panel_sleep.get()) {
        put_on_hud_layer(UI_element_scr.get(), panel, "sleep");
        panel->transform()->set_local_position({1, 1, 1});
        if (auto* rect = dynamic_cast<RectTransform*>(panel->transform())) {
            rect->set_anchored_position({0, 0});
            rect->set_size_delta({0, 0});
        }
    }
    // An owned house's bed keeps whatever shot and door its scene data holds.
    if (player_house) return;
    // The door is looked for from the parent down, since it stands beside the bed and not under
    // it.
    const Transform* parent = transform()->parent();
    set_up_shot(parent ? parent->game_object()->get_component_in_children<Warp_Room>() : nullptr);
}

void sleep::OnDisable() {
    GameObject* panel = panel_sleep.get();
    // The panel comes back under the bed only while the bed's object is still active, as when the
    // component alone is switched off.
    if (panel && game_object()->active_in_hierarchy()) panel->transform()->set_parent(transform(), false);
}

void sleep::camera_render_mask(int id) {
    if (UI_element* hub = UI_element_scr.get()) hub->Camera_render_mask(id);
}

void sleep::OnTriggerEnter(Collider* other) {
    if (!other || !other->game_object()->compare_tag("Player")) return;
    set_shown(panel_sleep, true);
    open_common();
    if (const GameObject* at = camera_pos.get()) {
        // The follow camera goes off before the view is moved, so that it does not pull the view
        // away from the bed's point; Button_menu turns it on again.
        if (PlayerCamera* pc = scr_PlayerCamera.get()) pc->set_enabled(false);
        if (Camera* cam = main_cam.get()) put_at(cam->transform(), at);
    }
    camera_render_mask(1);
    if (player_house)
        for (const Ref<Text>& t : {text_price_7am, text_price_7pm, text_price_7clock}) set_shown(t, false);
}

void sleep::compute_prices() {
    // The base class fills the hours first; the labels only print them. price_7clock is not
    // computed, it keeps its field value.
    SleepPlace::compute_prices();
    if (Text* t = text_price_7am.get()) t->text = to_text(price_7am) + "$";
    if (Text* t = text_price_7pm.get()) t->text = to_text(price_7pm) + "$";
    if (Text* t = text_price_7clock.get()) t->text = to_text(price_7clock) + "$";
}

bool sleep::choose(int id) {
    if (id < 0 || id > 2) {
        log_error("sleep on '{}': no sleep option {}", object_name(), id);
        return false;
    }
    const float hours = id == 2 ? price_7clock : id == 1 ? price_7pm : price_7am;
    if (player_house) {
        timer_sleep = hours;
        // The third choice gives half the energy whatever price_7clock holds; the others give a
        // fourteenth for each hour, so 9 hours give about 0.64.
        add_energy(id == 2 ? 0.5f : hours / 14);
        time_sleep = static_cast<float>(id + 1);
        if (Camera* cam = main_cam.get()) put_at(cam->transform(), point_camera.get());
        Sleep_action(id);
        return true;
    }
    const int money = Prefs::get_int("player_money");
    const int price = round_to_int(hours);
    // Money is whole, so an amount not below the hours covers them rounded up as well, and the
    // balance cannot go under zero. With 9 hours and 9 in money the sleep is sold and 0 is left.
    if (static_cast<float>(money) < hours) {
        if (UI_element* hub = UI_element_scr.get()) hub->Not_enough_player_money();
        // Nothing has been changed yet at this point, so the panel stays open for another choice.
        return false;
    }
    timer_sleep = hours;
    Prefs::set_int("player_money", money - price);
    set_hub_speed(id == 2 ? kFastClockSevenHours : kFastClock);
    add_energy(hours / 14);
    Sleep_action(id);
    return true;
}

void sleep::on_asleep() {
    if (UI_element* hub = UI_element_scr.get()) hub->Enable_change_light(true);
}

void sleep::wake_place_player() {
    const Cameras* shot = shot0();
    Transform* after = shot ? shot->player_pos_after.get() : nullptr;
    // Without both the player and the end point, the player wakes where they were.
    if (Transform* player = camera_manager.player.get(); player && after)
        player->set_position_and_rotation(after->position(), after->rotation());
}

void sleep::wake_light_and_door() {
    if (UI_element* hub = UI_element_scr.get()) hub->Enable_change_light(false);
    // The light is given back before this check, so a bed without a door gets its daylight too.
    Warp_Room* door = scr_warp_room.get();
    if (!door) return;
    door->game_object()->set_active(true);
    if (Transform* circle = door->transform()->find("Enter_Circle"))
        if (auto* r = circle->game_object()->get_component<MeshRenderer>()) r->set_enabled(true);
}

// Undoes what the trigger and Sleep_action did to the view: the render mask, the follow camera and
// the hidden controls. wake_up relies on it for that.
void sleep::Button_menu(int id_button) {
    if (id_button != 0) return;
    camera_render_mask(0);
    if (PlayerCamera* pc = scr_PlayerCamera.get()) pc->set_enabled(true);
    hide_controls(false);
}

}  // namespace qn
