/*
 * Runs a story mission as a step machine whose numbers are labels, not an order: the main line
 * goes 0, -1, 1, 2 and on to 6, and a detour through -2, -3 and -4 can come before it. Start picks
 * the entry point, Steps does the one-time work of entering a step, and Update polls the room, the
 * cameras and the phone message to move on. The coroutine briefing supplies the timing for steps
 * -1, 2, 4 and 6. Finish reopens the doors, advances the story and destroys the object.
 */
#include "missions/story/Mission_1.hpp"

#include "city/people/IK_Manager_AI.hpp"
#include "city/people/Simple_Movement_AI.hpp"
#include "city/pool/Pool.hpp"
#include "core/aims/Objectives_manager.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/maps/Radar_target.hpp"
#include "core/phone/App_SMS.hpp"
#include "core/shared/Shown.hpp"
#include "missions/story/PizzeriaLink.hpp"
#include "missions/story/StoryStep.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicles/CarController.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/vehicles/BikeComponents.hpp"
#include "player/vehicles/CarComponents.hpp"

namespace qn {

namespace {

// The one phone message this mission uses: withdrawn in step 0, raised by briefing in step -1 and
// polled by Update, so all three must use the same id.
constexpr int kFriendMessage = 0;

void talking(Simple_Movement_AI* walker, bool on) {
    if (!walker) return;
    if (Animator* a = walker->anim.get()) a->SetBool("IsTalking", on);
    else if (auto* own = walker->get_component<Animator>()) own->SetBool("IsTalking", on);
}

}  // namespace

void Mission_1::bind(Binder<Mission_1>& b) {
    b.field("cur_step", &Mission_1::cur_step);
    b.field("scr_VehicleCamera", &Mission_1::scr_VehicleCamera);
    b.field("scr_UI_element", &Mission_1::scr_UI_element);
    b.field("friend", &Mission_1::friend_);
    b.field("positions", &Mission_1::positions);
    b.field("pointers", &Mission_1::pointers);
    b.field("scr_taxi", &Mission_1::scr_taxi);
    b.field("taxi_point", &Mission_1::taxi_point);
    b.field("camera_manager", &Mission_1::camera_manager);
    b.field("message_manager", &Mission_1::message_manager);
    b.field("pizzeria_source", &Mission_1::pizzeria_source);
    b.field("temp_pizza", &Mission_1::temp_pizza);
    b.field("scr_Pizzeria", &Mission_1::scr_Pizzeria);
    b.field("point_notCompletedExam", &Mission_1::point_notCompletedExam);
    b.field("temp_GO", &Mission_1::temp_GO);
    b.field("id_briefing", &Mission_1::id_briefing);
    b.op("Steps", &Mission_1::Steps);
    b.op("Take_Message", &Mission_1::Take_Message);
    b.op("Skip_talk", &Mission_1::Skip_talk);
    b.op("Finish", &Mission_1::Finish);
}

GameObject* Mission_1::two_wheeler() const {
    const UI_element* h = scr_UI_element.get();
    return h && !h->player_vehicles.empty() ? h->player_vehicles[0].get() : nullptr;
}

GameObject* Mission_1::taxi_object() const { return scr_taxi ? scr_taxi->game_object() : nullptr; }

GameObject* Mission_1::room() const {
    const UI_element* h = scr_UI_element.get();
    return h ? h->temp_room.get() : nullptr;
}

GameObject* Mission_1::door(size_t index) const {
    const UI_element* h = scr_UI_element.get();
    return h && index < h->warps.size() && h->warps[index] ? h->warps[index]->game_object() : nullptr;
}

// The button is found as the parent of its caption, so the caption has to stay a direct child of
// the object that is to be hidden.
GameObject* Mission_1::skip_button() const {
    const Text* t = message_manager.text_skip.get();
    Transform* p = t ? t->transform()->parent() : nullptr;
    return p ? p->game_object() : nullptr;
}

void Mission_1::owned_vehicles(bool on) {
    if (UI_element* h = scr_UI_element.get())
        for (Ref<GameObject>& v : h->player_vehicles)
            if (v) v->set_active(on);
}

void Mission_1::controls_hidden(bool hidden) {
    if (GameUI* ui = camera_manager.scr_GameUI.get()) ui->isHide_Controls = hidden;
}

bool Mission_1::vehicle_camera_on() const {
    const VehicleCamera* vc = scr_VehicleCamera.get();
    return vc && vc->enabled();
}

bool Mission_1::orbit_camera_on() const {
    const PlayerCamera* pc = camera_manager.scr_PlayerCamera.get();
    return pc && pc->enabled();
}

void Mission_1::Start() {
    camera_manager.Initialization(nullptr, this);
    if (GameObject* cam = main_camera_object()) {
        scr_VehicleCamera = cam->get_component<VehicleCamera>();
        scr_UI_element = cam->get_component<UI_element>();
    }
    UI_element* h = scr_UI_element.get();
    if (h && h->scr_Objectives_manager) h->scr_Objectives_manager->SetNeeds(0.8f);
    if (h) h->Enable_Warps(false);
    scr_taxi = story_step::make_taxi(taxi_point.get(), "Mission_1");
    // No boarding yet: step 0 turns these triggers on, so the taxi cannot be entered during the
    // school detour.
    if (GameObject* taxi = taxi_object())
        if (auto* rig = taxi->get_component<CarComponents>()) rig->EnableSitTriggers(false);

    // Created later in the run, at 90 s say, the mission leaves the clock and the player's place
    // alone. Created at 1.2 s it goes on to set both itself.
    if (Time::time() >= kLaunchSeconds) {
        Steps(0);
        return;
    }
    UI_element::time_world_h = 16;
    UI_element::time_world_m = 59;
    const int licence = Prefs::get_int("DrLicence0");
    log_info("Mission_1: created at launch, licence 0 in state {}", licence);
    Transform* player = camera_manager.player.get();
    // State 3 is the one that counts as holding the licence, here and in Update; any other value
    // leads to the detour.
    if (licence == 3) {
        if (GameObject* d = door(3)) story_step::put_at(player, d->transform());
        Steps(0);
    } else {
        story_step::put_at(player, point_notCompletedExam.get());
        Steps(-2);
    }
}

void Mission_1::Steps(int n) {
    // Stored before the switch because briefing picks its branch from cur_step when it starts; set
    // afterwards, the routine could run the previous step's branch.
    cur_step = n;
    log_info("cur_step = {}", n);
    PlayerCamera* orbit = camera_manager.scr_PlayerCamera.get();
    switch (n) {
        case -4: message_manager.SendMessage_text(13); break;
        case -3: {
            message_manager.SendMessage_text(12);
            GameObject* r = room();
            Transform* pointer = r ? r->transform()->find("pointer_exam_on") : nullptr;
            temp_GO = pointer ? pointer->game_object() : nullptr;
            break;
        }
        case -2:
            set_shown(door(3), true);
            message_manager.SendMessage_text(11);
            break;
        case -1:
            controls_hidden(true);
            coroutine_briefing = start_routine(briefing());
            break;
        case 0: {
            GameObject* cam = main_camera_object();
            Pool* pool = cam ? cam->get_component<Pool>() : nullptr;
            temp_pizza = pool ? pool->Instantiate_obj("Pizza") : nullptr;
            set_shown(temp_pizza, false);
            if (GameObject* taxi = taxi_object())
                if (auto* rig = taxi->get_component<CarComponents>()) rig->EnableSitTriggers(true);
            // Update leaves step -1 as soon as this message counts as read, so it is withdrawn
            // here, before briefing raises it afresh.
            App_SMS::Deactive_SMS(kFriendMessage);
            owned_vehicles(false);
            break;
        }
        case 1:
            if (orbit) orbit->Look_camera_forward();
            // Step 1 can follow the detour, which sends texts 11 to 13 by number, so the position
            // is reset before the running sequence begins.
            message_manager.cur_id_text = -1;
            message_manager.SendMessage_text(false, this, 0, false);
            if (!pointers.empty()) set_shown(pointers[0], true);
            controls_hidden(false);
            break;
        case 2:
            if (!pointers.empty()) set_shown(pointers[0], false);
            if (CarController* taxi = scr_taxi.get()) taxi->KillOrStartEngine();
            coroutine_briefing = start_routine(briefing());
            message_manager.Hide_Message();
            break;
        case 3:
            if (GameObject* taxi = taxi_object()) {
                // Cleared and frozen before the move, so the taxi stands still at its stop; step 4
                // releases it again.
                if (auto* body = taxi->get_component<Rigidbody>()) {
                    body->set_velocity({0, 0, 0});
                    body->set_is_kinematic(true);
                }
                if (!positions.empty()) story_step::put_at(taxi->transform(), positions[0].get());
            }
            if (VehicleInputHub* input = VehicleInputHub::find()) input->Get_out();
            // The two-wheeler is back ahead of the other vehicles, which wait for step 6, but its
            // trigger stays off until Finish.
            if (GameObject* bike = two_wheeler()) {
                bike->set_active(true);
                if (auto* rig = bike->get_component<BikeComponents>()) set_shown(rig->get_in_trigger, false);
            }
            if (GameObject* taxi = taxi_object())
                if (auto* rig = taxi->get_component<CarComponents>(); rig && rig->getIn_trigger)
                    rig->getIn_trigger->game_object()->set_active(false);
            break;
        case 4:
            set_shown(story_step::movement_joystick(), true);
            if (!camera_manager.cameras.empty()) camera_manager.Start_Lerp_Camera(0);
            coroutine_briefing = start_routine(briefing());
            talking(friend_.get(), true);
            // The taxi drives off while the friend talks. Step 3 left its body kinematic, so that
            // has to be undone; briefing hides the taxi when the second line starts.
            if (CarController* taxi = scr_taxi.get()) {
                taxi->isAI_forward = true;
                if (auto* body = taxi->get_component<Rigidbody>()) body->set_is_kinematic(false);
            }
            break;
        case 5:
            controls_hidden(false);
            if (Simple_Movement_AI* f = friend_.get()) f->isMove = true;
            if (!camera_manager.cameras.empty()) camera_manager.Stop_Lerp_Camera(0);
            camera_manager.Enable_Control(true);
            talking(friend_.get(), false);
            if (GameObject* d = door(0)) {
                d->set_active(true);
                if (auto* mark = d->get_component<Radar_target>())
                    if (Transform* icon = mark->radar_source.radar_icon.get()) icon->game_object()->set_active(true);
            }
            if (orbit) orbit->Look_camera_forward();
            message_manager.SendMessage_text(false, this, 0, false);
            break;
        case 6: {
            // Skip_talk does nothing in step 6, so the button is put away until Finish.
            set_shown(skip_button(), false);
            GameObject* r = room();
            scr_Pizzeria = r ? r->get_component<PizzeriaLink>() : nullptr;
            // pizzeria_source is lined up with the room before positions[1] is read below, because
            // any point attached to it moves with it.
            if (Transform* src = pizzeria_source.get(); src && r)
                src->set_position_and_rotation(r->transform()->position(), r->transform()->rotation());
            if (PizzeriaLink* p = scr_Pizzeria.get(); p && temp_pizza) {
                story_step::put_at(temp_pizza->transform(), p->story_pizza_point());
                temp_pizza->set_active(true);
            }
            if (Simple_Movement_AI* f = friend_.get(); f && positions.size() > 1) {
                // Target and place are the same point, so the friend, set moving in step 5, has
                // nowhere to go until the scene gives it another target.
                f->target_move = positions[1];
                story_step::put_at(f->transform(), positions[1].get());
            }
            if (camera_manager.cameras.size() > 1) camera_manager.Start_Lerp_Camera(1);
            coroutine_briefing = start_routine(briefing());
            message_manager.Hide_Message();
            owned_vehicles(true);
            break;
        }
        default: break;
    }
}

void Mission_1::Update() {
    camera_manager.Comparison();
    // Each test rereads cur_step, so one frame can take several steps: leaving the school with the
    // licence enters 0 and, further down, -1 at once. Steps 2 and 4 have no test because briefing
    // ends them.
    if (cur_step == -2 && room()) Steps(-3);
    if (cur_step == -3) {
        if (!room()) Steps(-2);
        // cur_step is checked again because the line above may just have returned to -2; otherwise
        // a pointer that vanished along with the room would bring up -4 outside the school.
        if (cur_step == -3 && (!temp_GO || temp_GO->active_in_hierarchy())) Steps(-4);
    }
    // The licence is read anew on the way out: state 3 starts the main line, anything else sends
    // the player back in.
    if (cur_step == -4 && !room()) Steps(Prefs::get_int("DrLicence0") == 3 ? 0 : -2);
    if (cur_step == -1 && App_SMS::Check_sms_status(kFriendMessage) == App_SMS::kRead) Steps(1);
    if (cur_step == 0 && !room()) Steps(-1);
    if (cur_step == 1 && vehicle_camera_on()) Steps(2);
    if (cur_step == 3 && orbit_camera_on()) Steps(4);
    // Only the pizzeria holds the friend's scene; the driving school's door may still be open.
    if (cur_step == 5) {
        GameObject* r = room();
        if (r && r->get_component<PizzeriaLink>()) Steps(6);
    }
}

// The branch is chosen once at the start and not rechecked after a wait, so code that changes the
// step early has to stop the routine first, as Skip_talk does.
Routine Mission_1::briefing() {
    UI_element* h = scr_UI_element.get();
    switch (cur_step) {
        case -1:
            co_await wait_seconds(1.0f);
            App_SMS::Active_SMS(kFriendMessage);
            co_return;
        case 2:
            // The taxi moves off at 0.4 s, the fade starts at 3.0 s and step 3 follows at 4.0 s,
            // so the jump to the stop happens behind the fade.
            co_await wait_seconds(0.4f);
            if (CarController* taxi = scr_taxi.get()) taxi->isAI_forward = true;
            co_await wait_seconds(2.6f);
            story_step::fade(h, "Location_very_long");
            co_await wait_seconds(1.0f);
            if (CarController* taxi = scr_taxi.get()) taxi->isAI_forward = false;
            Steps(3);
            co_return;
        case 4:
            // One run per line, ids 0, 1 and 2 at 6 seconds each, so 18 seconds unskipped; the run
            // that finds 3 ends the step.
            if (id_briefing >= 3) {
                Steps(5);
                id_briefing = 0;
                message_manager.Hide_Talking();
                co_return;
            }
            if (id_briefing == 1) set_shown(taxi_object(), false);
            message_manager.SendMessage_text(false, this, 0, true);
            co_await wait_seconds(6.0f);
            id_briefing += 1;
            coroutine_briefing = start_routine(briefing());
            co_return;
        // The scene runs about 37 seconds: two lines, the friend's walk to positions[2] at 10 s, a
        // third line at 12 s, the next shot at 17 s, three more lines from 18 s and the fade at 36
        // s.
        case 6: {
            Simple_Movement_AI* f = friend_.get();
            message_manager.SendMessage_text(false, this, 0, true);
            co_await wait_seconds(6.0f);
            message_manager.SendMessage_text(false, this, 0, true);
            co_await wait_seconds(4.0f);
            if (f && positions.size() > 2) {
                f->target_move = positions[2];
                f->isMove = true;
            }
            co_await wait_seconds(2.0f);
            message_manager.SendMessage_text(false, this, 0, true);
            co_await wait_seconds(5.0f);
            if (camera_manager.cameras.size() > 2) {
                camera_manager.Stop_Lerp_Camera(1);
                camera_manager.Start_Lerp_Camera(2);
            }
            co_await wait_seconds(1.0f);
            for (int i = 0; i < 3; ++i) {
                message_manager.SendMessage_text(false, this, 0, true);
                co_await wait_seconds(6.0f);
            }
            if (camera_manager.cameras.size() > 2) camera_manager.Stop_Lerp_Camera(2);
            story_step::fade(h, "Location_very_long");
            message_manager.Hide_Talking();
            // Gives the fade a moment to cover the picture before the friend drops what it holds
            // and jumps to positions[0].
            co_await wait_seconds(0.15f);
            if (f) {
                f->game_object()->send_message("Drop_obj", Arg(false));
                if (!positions.empty() && positions[0]) f->transform()->set_position(positions[0]->position());
            }
            co_await wait_seconds(0.9f);
            camera_manager.Enable_Control(true);
            // Comes last because Finish destroys this object without a delay.
            Finish();
            co_return;
        }
        default: co_return;
    }
}

// After 1.3 s the friend gets the pizza and positions[1] as its target, replacing the positions[2]
// target that briefing may have set. The entry hidden here is shown again by Finish.
Routine Mission_1::take_pizza() {
    PizzeriaLink* p = scr_Pizzeria.get();
    set_shown(p ? p->story_entry() : nullptr, false);
    co_await wait_seconds(1.3f);
    Simple_Movement_AI* f = friend_.get();
    if (!f) co_return;
    if (temp_pizza) f->game_object()->send_message("Take_obj", Arg(temp_pizza.get()));
    if (positions.size() > 1) f->target_move = positions[1];
    f->isMove = true;
}

void Mission_1::Take_Message(std::string id_name) {
    if (id_name == "take_pizza") start_routine(take_pizza());
    else if (id_name == "sit_taxi") set_shown(story_step::movement_joystick(), false);
}

void Mission_1::Skip_talk() {
    if (cur_step == -1) {
        // Stopped first, or the message could still be raised on the phone after the move to step
        // 1.
        stop_routine(coroutine_briefing);
        message_manager.Hide_Talking();
        Steps(1);
    }
    if (cur_step == 4) {
        stop_routine(coroutine_briefing);
        // Skipping the third line raises the id from 2 to 3, and the new run goes straight to step
        // 5.
        id_briefing += 1;
        coroutine_briefing = start_routine(briefing());
    }
}

void Mission_1::Finish() {
    // Both the end of the scene and the bound Finish operation can get here; the flag keeps the
    // story from advancing twice.
    if (finished_) return;
    finished_ = true;
    if (GameObject* bike = two_wheeler())
        if (auto* rig = bike->get_component<BikeComponents>()) set_shown(rig->get_in_trigger, true);
    if (PizzeriaLink* p = scr_Pizzeria.get()) set_shown(p->story_entry(), true);
    set_shown(skip_button(), true);
    UI_element* h = scr_UI_element.get();
    if (h) h->Congratulation(2, 0, 0);
    story_step::advance("Mission_1");
    if (h) h->Enable_Warps(true);
    if (GameObject* taxi = taxi_object()) taxi->transform()->set_parent(transform());
    destroy(game_object());
}

}  // namespace qn
