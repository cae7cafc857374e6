/*
 * Runs one story mission as a numbered step machine. Start prepares the world and enters step 0;
 * Steps stores the number and does the one-time work of entering it, while Update polls the
 * cameras and the current room and calls Steps once the player has done what a step waits for.
 * Steps 0 and 2 are timed instead: the coroutines briefing and ride leave them by calling Steps
 * themselves. Finish turns the doors back on, advances the story and destroys the mission's
 * object.
 */
#include "missions/story/Mission_0.hpp"

#include "core/aims/Objectives_manager.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/maps/Radar_target.hpp"
#include "core/shared/Shown.hpp"
#include "missions/story/StoryStep.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/vehicles/CarController.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/vehicles/BikeComponents.hpp"
#include "player/vehicles/CarComponents.hpp"

namespace qn {

void Mission_0::bind(Binder<Mission_0>& b) {
    b.field("cur_step", &Mission_0::cur_step);
    b.field("scr_VehicleCamera", &Mission_0::scr_VehicleCamera);
    b.field("anim_friend", &Mission_0::anim_friend);
    b.field("positions", &Mission_0::positions);
    b.field("scr_taxi", &Mission_0::scr_taxi);
    b.field("taxi_point", &Mission_0::taxi_point);
    b.field("camera_manager", &Mission_0::camera_manager);
    b.field("message_manager", &Mission_0::message_manager);
    b.field("temp_GO", &Mission_0::temp_GO);
    b.field("id_briefing", &Mission_0::id_briefing);
    b.op("Steps", &Mission_0::Steps);
    b.op("Take_Message", &Mission_0::Take_Message);
    b.op("Skip_talk", &Mission_0::Skip_talk);
    b.op("Finish", &Mission_0::Finish);
}

UI_element* Mission_0::hub() const { return camera_manager.scr_UI_element.get(); }

GameObject* Mission_0::two_wheeler() const {
    const UI_element* h = hub();
    return h && !h->player_vehicles.empty() ? h->player_vehicles[0].get() : nullptr;
}

GameObject* Mission_0::taxi_object() const { return scr_taxi ? scr_taxi->game_object() : nullptr; }

// An enabled orbit camera is read as the player being on foot, an enabled vehicle camera as being
// in or on a vehicle; Update has no other test for either.
bool Mission_0::orbit_camera_on() const {
    const PlayerCamera* pc = camera_manager.scr_PlayerCamera.get();
    return pc && pc->enabled();
}

bool Mission_0::vehicle_camera_on() const {
    const VehicleCamera* vc = scr_VehicleCamera.get();
    return vc && vc->enabled();
}

void Mission_0::Start() {
    camera_manager.Initialization(nullptr, this);
    if (GameObject* cam = main_camera_object()) scr_VehicleCamera = cam->get_component<VehicleCamera>();
    UI_element* h = hub();
    if (h) h->Enable_Warps(false);
    // The starter scooter carries no map mark: it still goes out of the world for the step.
    if (GameObject* bike = two_wheeler()) {
        if (auto* mark = bike->get_component<Radar_target>()) mark->Disable();
        else bike->set_active(false);
    }
    UI_element::time_world_h = 10;
    UI_element::time_world_m = 59;
    if (h && h->scr_Objectives_manager) h->scr_Objectives_manager->SetNeeds(0.8f);
    scr_taxi = story_step::make_taxi(taxi_point.get(), "Mission_0");
    Steps(0);
}

void Mission_0::Steps(int n) {
    // Stored before the switch because briefing and ride compare cur_step on entry and would
    // return at once if they still saw the old number.
    cur_step = n;
    UI_element* h = hub();
    PlayerCamera* orbit = camera_manager.scr_PlayerCamera.get();
    switch (n) {
        case 0:
            if (!positions.empty()) story_step::put_at(camera_manager.player.get(), positions[0].get());
            if (!camera_manager.cameras.empty()) camera_manager.Start_Lerp_Camera(0);
            coroutine_briefing = start_routine(briefing());
            break;
        case 1:
            // The trigger stays off until Finish switches it on again.
            if (GameObject* bike = two_wheeler())
                if (auto* rig = bike->get_component<BikeComponents>(); rig && rig->handleTrigger)
                    rig->handleTrigger->game_object()->set_active(false);
            // The text position is set outright, so the boarding message is the same however the
            // briefing's lines were played or skipped.
            message_manager.cur_id_text = 4;
            message_manager.SendMessage_text(false, this, 0, false);
            if (Animator* f = anim_friend.get()) f->SetBool("IsTalking", false);
            story_step::fade(h, "Locate_Disable");
            if (camera_manager.cameras.size() > 1) camera_manager.Stop_Lerp_Camera(1);
            if (orbit) orbit->Look_camera(30, 20, 10);
            break;
        case 2:
            if (CarController* taxi = scr_taxi.get()) taxi->KillOrStartEngine();
            start_routine(ride());
            message_manager.Hide_Message();
            set_shown(story_step::movement_joystick(), true);
            break;
        case 3:
            if (GameObject* taxi = taxi_object()) {
                // Speed is cleared and physics switched off before the taxi is moved, so it does
                // not carry the ride's motion on from the stop.
                if (auto* body = taxi->get_component<Rigidbody>()) {
                    body->set_velocity({0, 0, 0});
                    body->set_is_kinematic(true);
                }
                if (positions.size() > 1) story_step::put_at(taxi->transform(), positions[1].get());
            }
            // Update waits in step 3 for the orbit camera, so the player has to be put out of the
            // taxi here; its trigger goes off next to keep them from climbing back in.
            if (VehicleInputHub* input = VehicleInputHub::find()) input->Get_out();
            if (GameObject* taxi = taxi_object())
                if (auto* rig = taxi->get_component<CarComponents>(); rig && rig->getIn_trigger)
                    rig->getIn_trigger->game_object()->set_active(false);
            break;
        case 5:
            // Start turned the doors off; this one alone is opened again for the walk, and step 6
            // disables it.
            if (h && h->warps.size() > 3 && h->warps[3]) h->warps[3]->game_object()->set_active(true);
            if (CarController* taxi = scr_taxi.get()) taxi->KillOrStartEngine();
            message_manager.SendMessage_text(false, this, 0, false);
            if (orbit) orbit->Look_camera(0, 20, 10);
            break;
        case 6: {
            if (h && h->warps.size() > 3 && h->warps[3]) h->warps[3]->Disable();
            message_manager.SendMessage_text(false, this, 0, false);
            GameObject* room = h ? h->temp_room.get() : nullptr;
            Transform* pointer = room ? room->transform()->find("pointer_exam_on") : nullptr;
            // Kept so that Update can follow the pointer: step 7 needs it active, step 8 needs the
            // reference to be empty, so merely hiding the pointer does not move the mission on.
            temp_GO = pointer ? pointer->game_object() : nullptr;
            if (Transform* door = room ? room->transform()->find("WarpPoint") : nullptr)
                door->game_object()->set_active(false);
            break;
        }
        case 7:
        case 8: message_manager.SendMessage_text(false, this, 0, false); break;
        case 9:
            message_manager.SendMessage_text(false, this, 0, false);
            Finish(false);
            break;
        default: break;
    }
}

void Mission_0::Update() {
    camera_manager.Comparison();
    // The tests run in step order and reread cur_step, so one frame can pass through several
    // steps: leaving step 3 leads straight to the room test of step 5. Step 9 has no exit, which
    // keeps Update idle until the object is gone.
    if (cur_step == 1 && vehicle_camera_on()) Steps(2);
    if (cur_step == 3 && orbit_camera_on()) Steps(5);
    if (cur_step == 5) {
        // Only the school has the exam pointer; any other interior is not the school.
        const UI_element* h = hub();
        const GameObject* room = h ? h->temp_room.get() : nullptr;
        if (room && room->transform()->find("pointer_exam_on")) Steps(6);
    }
    if (cur_step == 6 && temp_GO && temp_GO->active_in_hierarchy()) Steps(7);
    if (cur_step == 7 && !temp_GO) Steps(8);
    if (cur_step == 8 && vehicle_camera_on()) Steps(9);
}

// Each run speaks one line, then raises id_briefing and starts the next run. Unskipped, ids 0 to 4
// take 6.1 + 4 x 6 = 30.1 seconds, and the run with id 5 enters step 1.
Routine Mission_0::briefing() {
    if (cur_step != 0) co_return;
    if (id_briefing == 0) {
        message_manager.SendMessage_text(false, this, 0, true);
        co_await wait_seconds(0.1f);
        if (Animator* f = anim_friend.get()) f->SetBool("IsTalking", true);
        co_await wait_seconds(6.0f);
    } else if (id_briefing == 3) {
        if (camera_manager.cameras.size() > 1) {
            camera_manager.Stop_Lerp_Camera(0);
            camera_manager.Start_Lerp_Camera(1);
        }
        message_manager.SendMessage_text(false, this, 0, true);
        co_await wait_seconds(6.0f);
    } else if (id_briefing >= 5) {
        message_manager.Hide_Talking();
        Steps(1);
        co_return;
    } else {
        message_manager.SendMessage_text(false, this, 0, true);
        co_await wait_seconds(6.0f);
    }
    log_info("{}", id_briefing == 0 ? "0" : id_briefing == 3 ? "3" : "x");
    id_briefing += 1;
    // The handle is replaced with each run, so Skip_talk stops the one that is currently speaking.
    coroutine_briefing = start_routine(briefing());
}

// The taxi moves off at 0.4 s, the fade begins at 3.0 s, and at 4.0 s driving ends and step 3
// moves the taxi to its stop behind the fade.
Routine Mission_0::ride() {
    if (cur_step != 2) co_return;
    co_await wait_seconds(0.4f);
    if (CarController* taxi = scr_taxi.get()) taxi->isAI_forward = true;
    co_await wait_seconds(2.6f);
    story_step::fade(hub(), "Location_very_long");
    co_await wait_seconds(1.0f);
    if (CarController* taxi = scr_taxi.get()) taxi->isAI_forward = false;
    Steps(3);
}

void Mission_0::Take_Message(std::string id_name) {
    if (id_name == "sit_taxi") set_shown(story_step::movement_joystick(), false);
}

void Mission_0::Skip_talk() {
    if (cur_step != 0) return;
    // Without the stop the old run would wake later, raise id_briefing too and start a second
    // chain. Skipping during id 4 makes it 5, and that run goes straight to step 1.
    stop_routine(coroutine_briefing);
    id_briefing += 1;
    if (id_briefing <= 5) coroutine_briefing = start_routine(briefing());
}

void Mission_0::Finish(bool /*isWin*/) {
    // The object lives on for a second after the first call, so a repeated call must not advance
    // the story twice.
    if (finished_) return;
    finished_ = true;
    if (GameObject* bike = two_wheeler())
        if (auto* rig = bike->get_component<BikeComponents>(); rig && rig->handleTrigger)
            rig->handleTrigger->game_object()->set_active(true);
    story_step::advance("Mission_0");
    if (UI_element* h = hub()) h->Enable_Warps(true);
    // As a child of this object the taxi is removed together with it.
    if (GameObject* taxi = taxi_object()) taxi->transform()->set_parent(transform());
    destroy(game_object(), 1.0f);
}

}  // namespace qn
