/*
 * Helpers for story steps: the hand-over to the next step, a scripted taxi, and access to a few
 * HUD and scene pieces. A lookup that fails gives null or does nothing, so a missing scene piece
 * costs one effect and not the whole step. In advance and make_taxi the text passed as who only
 * names the caller in the log.
 */
#include "missions/story/StoryStep.hpp"

#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/maps/Radar_target.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/vehicles/CarController.hpp"
#include "player/vehicles/CarComponents.hpp"

namespace qn::story_step {

void advance(const char* who) {
    const int next = Prefs::get_int("Story_mission") + 1;
    // Saved before the message goes out, since Load_Mission reads the number back: from 4, 5 is
    // stored and step 5 is loaded. In the other order step 4 would be created again.
    Prefs::set_int("Story_mission", next);
    log_info("Story: {} is over; the story moves on to step {}", who, next);
    if (GameObject* cam = main_camera_object()) cam->send_message("Load_Mission");
    else log_error("Story: {} found no main camera to hand over to", who);
}

// Null comes back when the template, the place or the car controller is missing, so callers must
// check the result.
CarController* make_taxi(const Transform* at, const char* who) {
    Template* t = Resources::load_template("Prefabs/Vehicles/car_2_taxi_for_tut");
    if (!t || !at) {
        log_error("Story: {} has no taxi (template or place missing)", who);
        return nullptr;
    }
    GameObject* taxi = instantiate(t, at->position(), at->rotation());
    if (!taxi) return nullptr;
    auto* car = taxi->get_component<CarController>();
    if (car) car->isAI_control = true;
    if (auto* rig = taxi->get_component<CarComponents>()) {
        rig->isTaxi = true;
        rig->fuel_data.isInfinityFuel = true;
    }
    if (auto* mark = taxi->get_component<Radar_target>()) {
        mark->Add_Remove_Target(false);
        mark->set_enabled(false);
    }
    if (!car) log_error("Story: {}'s taxi has no car controller", who);
    return car;
}

GameObject* movement_joystick() {
    GameObject* cam = main_camera_object();
    const GameUI* ui = cam ? cam->get_component<GameUI>() : nullptr;
    GameObject* panel = ui ? ui->panels.playerControl.get() : nullptr;
    if (!panel) return nullptr;
    // The child may go by either of two names, so the plain one is tried only when the longer one
    // is not found.
    Transform* j = panel->transform()->find("Joystick (Movement)");
    if (!j) j = panel->transform()->find("Joystick");
    return j ? j->game_object() : nullptr;
}

void fade(UI_element* hub, const char* state) {
    if (hub)
        if (Animator* a = hub->anim_image_warp.get()) a->Play(state);
}

void put_at(Transform* who, const Transform* where) {
    if (who && where) who->set_position_and_rotation(where->position(), where->rotation());
}

}  // namespace qn::story_step
