/*
 * Takes the player's request for a stealing job and answers it with a refusal, a tutorial or a
 * spawned mission. Take_message checks the demands and needs, and Start_mission then chooses by
 * level, experience, hour and car. Update watches for the end of a tutorial and brings the job
 * pointer back once the player has walked off. The tutorial flag, the mission reference and the
 * refusal routine hold the state between calls. The stealing panel lives under the HUD meanwhile,
 * so it needs its own clean-up on destruction.
 */
#include "stealing/dealer/Load_Steal_mission.hpp"

#include "city/interiors/Warp_Room.hpp"
#include "core/aims/Objectives_manager.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/shared/Shown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "player/clothing/Player_body.hpp"
#include "player/head/Head_track.hpp"
#include "player/head/LookAt_Rotation.hpp"

namespace qn {

namespace {

constexpr int kThiefJob = 3;
// Compared with a squared distance, so it stands for 2 units.
constexpr float kRearmSqrDistance = 4;
constexpr const char* kFirstStealTutorial = "Prefabs/Missions/Tuttorial_steal";

GameObject* parent_object(const Component* c) {
    const Transform* p = c ? c->transform()->parent() : nullptr;
    return p ? p->game_object() : nullptr;
}

GameUI* game_ui() {
    GameObject* cam = main_camera_object();
    return cam ? cam->get_component<GameUI>() : nullptr;
}

// The message text's panel plays its closing animation.
void close_refusal(const UI_element* hub) {
    if (!hub) return;
    if (GameObject* panel = parent_object(hub->text_message.get()))
        if (Animator* a = panel->get_component<Animator>()) a->Play("Message_Disable");
}

}  // namespace

void Load_Steal_mission::bind(Binder<Load_Steal_mission>& b) {
    b.field("name_mission_prefab", &Load_Steal_mission::name_mission_prefab);
    b.field("panel_UI", &Load_Steal_mission::panel_UI);
    b.field("_button_action_stealing", &Load_Steal_mission::_button_action_stealing);
    b.field("_text_message", &Load_Steal_mission::_text_message);
    b.field("text_amount", &Load_Steal_mission::text_amount);
    b.field("text_money", &Load_Steal_mission::text_money);
    b.field("anim_add_money", &Load_Steal_mission::anim_add_money);
    b.field("_noise_line", &Load_Steal_mission::_noise_line);
    b.field("dealer", &Load_Steal_mission::dealer);
    b.field("scr_Tuttorial_signalling_code", &Load_Steal_mission::scr_Tuttorial_signalling_code);
    b.field("camera_manager", &Load_Steal_mission::camera_manager);
    b.field("message_manager", &Load_Steal_mission::message_manager);
    b.field("scr_Warp_Room", &Load_Steal_mission::scr_Warp_Room);
    b.field("pointer_mission", &Load_Steal_mission::pointer_mission);
    b.field("head_ray_trigger_door", &Load_Steal_mission::head_ray_trigger_door);
    b.field("tutorial_dor", &Load_Steal_mission::tutorial_dor);
    b.field("tuttorial_signalling", &Load_Steal_mission::tuttorial_signalling);
    b.field("isMission_tutorial", &Load_Steal_mission::isMission_tutorial);
    b.field("isTest", &Load_Steal_mission::isTest);
    b.field("temp_mission", &Load_Steal_mission::temp_mission);
    b.field("player", &Load_Steal_mission::player);
    b.field("scr_UI_element", &Load_Steal_mission::scr_UI_element);
    b.field("vehicle_pos", &Load_Steal_mission::vehicle_pos);
    b.field("lvl", &Load_Steal_mission::lvl);
    b.op("Take_message", &Load_Steal_mission::Take_message);
    b.op("Start_mission", &Load_Steal_mission::Start_mission);
    b.op("Finish", &Load_Steal_mission::Finish);
    b.op("Transform_UI", &Load_Steal_mission::Transform_UI);
    b.op("Skip_talk", &Load_Steal_mission::Skip_talk);
    b.op("briefing", &Load_Steal_mission::briefing);
    b.op("disable_message", &Load_Steal_mission::disable_message);
}

void Load_Steal_mission::Start() {
    camera_manager.Initialization(&message_manager, this);
    // The door's player comes first; the hub on the main camera is the fallback.
    if (Warp_Room* door = scr_Warp_Room.get()) player = door->player;
    if (!player) {
        GameObject* cam = main_camera_object();
        if (UI_element* hub = cam ? cam->get_component<UI_element>() : nullptr) player = hub->player;
    }
    if (Animator* d = dealer.get(); d && player)
        if (Player_body* body = player->get_component<Player_body>())
            d->game_object()->send_message("Take_head_target", Arg(body->pos_Head.get()));
    GameObject* cam = main_camera_object();
    scr_UI_element = cam ? cam->get_component<UI_element>() : nullptr;
    // Needs scr_UI_element from the line above, because the HUD canvas is found through it.
    Transform_UI(true);
    // Read once here; the checks below and in the other methods use this copy, not the stored
    // preference.
    lvl = Prefs::get_int("Thieflvl");
    if (lvl == 0 || lvl == 1)
        if (GameObject* set_up = tuttorial_signalling.get())
            if (Transform* parent = set_up->transform()->parent()) parent->game_object()->set_active(false);
}

void Load_Steal_mission::Transform_UI(bool isTransform_To_Canvas) {
    Transform* panel = panel_UI.get();
    if (!panel) return;
    if (!isTransform_To_Canvas) {
        panel->game_object()->set_active(false);
        // Back under this object, the panel shares its lifetime again.
        panel->set_parent(transform());
        return;
    }
    const UI_element* hub = scr_UI_element.get();
    // The canvas is whatever holds the money text, so moving that text in the HUD moves this panel
    // too.
    Transform* canvas = hub && hub->text_player_money ? hub->text_player_money->transform()->parent() : nullptr;
    if (!canvas) {
        log_error("Load_Steal_mission '{}': no HUD to put the stealing panel in", object_name());
        return;
    }
    panel->set_parent(canvas, false);
    panel->set_as_first_sibling();
    // The panel comes from another parent, so its scale and offsets are reset to fit the canvas.
    panel->set_local_scale(Vec3(1));
    panel->set_local_position(Vec3(0));
    if (auto* rect = dynamic_cast<RectTransform*>(panel)) {
        rect->set_anchored_position(Vec2(0));
        rect->set_size_delta(Vec2(0));
    }
    panel->game_object()->set_active(true);
}

void Load_Steal_mission::Update() {
    camera_manager.Comparison();
    if (isMission_tutorial) {
        if (lvl == 0) {
            // The first tutorial is over when its door object is switched off or gone. Finish
            // clears the flag, so this runs once and the frame carries on to the pointer check.
            if (GameObject* door = tutorial_dor.get(); !door || !door->active_self()) Finish();
        } else if (lvl == 2) {
            Component* tutorial = scr_Tuttorial_signalling_code.get();
            // A missing component ends this tutorial as well; otherwise the flag would stay set
            // and block the pointer for good.
            if (!tutorial || !tutorial->enabled()) isMission_tutorial = false;
        }
        if (isMission_tutorial) return;
    }
    GameObject* pointer = pointer_mission.get();
    GameObject* who = player.get();
    // The pointer stays hidden during a mission and while a refusal is on screen. After that the
    // player must be more than 2 units away, so it does not reappear around someone still standing
    // there.
    if (temp_mission || !pointer || pointer->active_self() || temp_Coroutine.is_running() || !who) return;
    if (sqr_distance(who->transform()->position(), pointer->transform()->position()) > kRearmSqrDistance)
        pointer->set_active(true);
}

void Load_Steal_mission::refuse(int id_text) {
    message_manager.cur_id_text = id_text - 1;
    message_manager.SendMessage_text(false, this, 0, false);
    // Restarts the 8 s countdown; a timer left from an earlier refusal would close this message
    // too soon.
    stop_routine(temp_Coroutine);
    temp_Coroutine = start_routine(disable_message());
}

void Load_Steal_mission::Take_message(const std::string& id_name) {
    if (id_name != "Start_mission") return;
    GameUI* ui = game_ui();
    // Only level 0 is asked for the job's demands, and a true answer means refusal.
    if (lvl == 0 && ui && ui->Check_work_demands(kThiefJob)) {
        refuse(0);
        return;
    }
    Objectives_manager* aims = ui ? ui->scr_Objectives_manager.get() : nullptr;
    // Without an objectives manager the energy and hunger checks are skipped and the request goes
    // on.
    if (aims) {
        // Both run, so a tired and hungry player sees both advices.
        const bool rested = aims->Remove_energy(0);
        const bool fed = aims->Remove_hungry(0);
        if (!rested || !fed) return;
    }
    // At level 2 the alarm-code tutorial takes the place of the mission while the stored progress
    // is 5 or less; no mission starts from this request.
    if (lvl == 2 && Prefs::get_int("tut_steal") <= 5) {
        isMission_tutorial = true;
        if (Component* tutorial = scr_Tuttorial_signalling_code.get()) tutorial->set_enabled(true);
        else log_error("Load_Steal_mission '{}': no alarm-code tutorial to start", object_name());
        return;
    }
    Start_mission();
}

void Load_Steal_mission::Start_mission() {
    UI_element* hub = scr_UI_element.get();
    const float exp = Prefs::get_float("Thiefexp");
    // A complete beginner gets the door tutorial at any hour and without a car, since this returns
    // before those checks.
    if (exp == 0 && lvl == 0) {
        if (Animator* d = dealer.get(); d && player) {
            LookAt_Rotation::Rotation(d->transform(), player->transform(), 0);
            LookAt_Rotation::Rotation(player->transform(), d->transform(), 0);
        }
        set_shown(head_ray_trigger_door, true);
        // From here Update watches the tutorial door and calls Finish when it goes.
        isMission_tutorial = true;
        if (isTest) {
            message_manager.cur_id_text = 4;
            message_manager.SendMessage_text(false, this, 0, false);
        } else {
            // A second request must not leave two briefings sending messages in turn.
            stop_routine(briefing_routine_);
            briefing_routine_ = start_routine(briefing());
        }
        return;
    }
    const float h = UI_element::time_world_h;
    // The span wraps midnight and includes both ends: 23, 2.5 and 6 pass, while 6.1 and 22.9 are
    // refused.
    if (!(h >= 23 || h <= 6)) {
        refuse(6);
        return;
    }
    // The car is read from slot 1, so a list with a single entry counts as owning none.
    GameObject* car = hub && hub->player_vehicles.size() > 1 ? hub->player_vehicles[1].get() : nullptr;
    if (!car) {
        // No car, no loot to carry off: the night does not begin at all.
        log_error("Load_Steal_mission '{}': the player owns no car; no stealing mission starts", object_name());
        return;
    }
    // Zero experience at level 0 has already returned above, so this covers the stretch after the
    // tutorial, up to but not including 40.
    bool first_steal = exp < 40 && lvl == 0;
    Player_body* body = player ? player->get_component<Player_body>() : nullptr;
    if (body) body->Clothe_caps(1, 5);
    // Loaded after the hat: changing clothes may unload assets no longer used.
    Template* t = first_steal ? Resources::load_template(kFirstStealTutorial) : nullptr;
    if (first_steal && !t) {
        // A new thief must not be locked out of the job for want of the tutorial: a regular night instead.
        log_error("Load_Steal_mission '{}': no '{}'; a regular night starts instead", object_name(),
                  kFirstStealTutorial);
        first_steal = false;
    }
    const std::string path = "Prefabs/Missions/" + name_mission_prefab;
    if (!first_steal) t = Resources::load_template(path);
    if (!t) {
        log_error("Load_Steal_mission '{}': no mission '{}'; nothing starts", object_name(), path);
        // Restores the outfit, because the hat was put on before the load could fail.
        if (body) body->Load_Clothes();
        return;
    }
    GameObject* mission = instantiate(t, Vec3(0), Quat(1, 0, 0, 0));
    if (!mission) return;
    // While this is set, Update keeps the pointer hidden and OnDestroy leaves the panel alone.
    temp_mission = mission;
    // The tutorial prefab is neither registered with the hub nor sent the start message.
    if (!first_steal) {
        if (hub) hub->mission_obj = mission;
        mission->send_message("Start_mission");
    }
    if (hub) {
        hub->isMission = true;
        hub->Enable_Warps(false);
    }
    if (player) player->send_message("Active_Mission", Arg(true));
    // Sent after "Start_mission", so a regular mission is told to start before it learns of its
    // loader.
    mission->send_message("Take_Loader", Arg(static_cast<Component*>(this)));

    Warp_Room* door = scr_Warp_Room.get();
    GameObject* out = door ? door->Point2.get() : nullptr;
    Transform* spot = out ? out->transform()->find("Vehicle_pos") : nullptr;
    vehicle_pos = spot;
    // The mission is already running here, so a missing parking spot costs only the car's move,
    // not the night.
    if (!spot) {
        log_error("Load_Steal_mission '{}': no 'Vehicle_pos' outside the door; the car stays where it is",
                  object_name());
        return;
    }
    car->set_active(true);
    car->transform()->set_position(spot->position());
    car->transform()->set_rotation(spot->rotation());
}

void Load_Steal_mission::Finish() {
    // Outside a tutorial only the last step applies: the player is told that the mission is over.
    if (isMission_tutorial) {
        if (lvl == 2) {
            isMission_tutorial = false;
        } else {
            set_shown(head_ray_trigger_door, false);
            if (player)
                if (Head_track* head = player->get_component<Head_track>()) head->isLook_to_target = false;
            // Update calls Finish as long as this is set and the door is gone, so clearing it
            // keeps the reward from being given again.
            isMission_tutorial = false;
            if (UI_element* hub = scr_UI_element.get()) hub->Congratulation(2, 0, kThiefJob);
            if (GameObject* cam = main_camera_object()) cam->send_message("Take_message_phone_work", Arg("03015"));
            // Shown at once, without the distance rule that Update applies.
            set_shown(pointer_mission, true);
        }
        message_manager.Hide_Message();
    }
    if (player) player->send_message("Active_Mission", Arg(false));
}

void Load_Steal_mission::Skip_talk() {
    if (!briefing_routine_.is_running()) return;
    stop_routine(briefing_routine_);
    message_manager.Hide_Talking();
    // The stopped routine never reaches its own last line, so the button it hid is brought back
    // here.
    set_shown(message_manager.button_skip, true);
    // Camera 0 is the one the briefing set moving.
    if (!camera_manager.cameras.empty()) camera_manager.Stop_Lerp_Camera(0);
}

Routine Load_Steal_mission::briefing() {
    if (!camera_manager.cameras.empty()) camera_manager.cameras[0].isCanLerp = true;
    co_await wait_seconds(0.5f);
    message_manager.cur_id_text = 0;
    message_manager.SendMessage_text(false, this, 0, true);
    set_shown(message_manager.button_skip, false);
    // Messages go out at 0.5, 6.5, 12.5 and 18.5 s, and the button returns at 25.5 s.
    for (int i = 0; i < 3; ++i) {
        co_await wait_seconds(6);
        message_manager.SendMessage_text(false, this, 0, true);
    }
    co_await wait_seconds(7);
    set_shown(message_manager.button_skip, true);
}

Routine Load_Steal_mission::disable_message() {
    co_await wait_seconds(8);
    close_refusal(scr_UI_element.get());
    // Releases the handle that Update and OnDestroy take as a sign of an open refusal.
    temp_Coroutine.reset();
}

void Load_Steal_mission::OnDestroy() {
    // Transform_UI moved the panel under the HUD, so it would outlive this object. It is left in
    // place while a mission exists.
    if (!temp_mission)
        if (Transform* panel = panel_UI.get()) destroy(panel->game_object());
    // The routine that would have closed the refusal cannot be counted on once this component
    // goes, so the panel is closed here.
    if (temp_Coroutine.is_running()) close_refusal(scr_UI_element.get());
    if (isMission_tutorial) message_manager.Hide_Message_fail();
}

}  // namespace qn
