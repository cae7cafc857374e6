/*
 * Runs a garbage shift as a step machine. Start finds the HUD, makes the truck and enters step -3;
 * Update watches the clock, the seat, the carried container and the parking check, and calls Steps
 * for the entry work of the next step. Steps 0 to 4 collect one container and add a quarter load;
 * a full load is sold through 5 and 6, and a new set is drawn. Once the time is gone, 7, 6 and 8
 * lead to payment in 9, or 10 ends a shift with nothing earned. Finish or Button_click takes the
 * shift apart.
 */
#include "jobs/garbage/Garbage_car.hpp"

#include "city/pool/Pool.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/maps/Radar_target.hpp"
#include "core/shared/Shown.hpp"
#include "jobs/loader/Load_Garbage_mission.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/carrying/IK_Manager.hpp"
#include "player/head/Look_at.hpp"
#include "player/vehicles/CarComponents.hpp"

#include <algorithm>
#include <string>

namespace qn {

void Garbage_work_point::bind(RecordBinder<Garbage_work_point>& b) {
    b.field("container", &Garbage_work_point::container);
    b.field("radar_target", &Garbage_work_point::radar_target);
    b.field("garbage", &Garbage_work_point::garbage);
    b.field("parking_place", &Garbage_work_point::parking_place);
    b.field("pos_container", &Garbage_work_point::pos_container);
    b.field("rot_container", &Garbage_work_point::rot_container);
}

void Garbage_car::bind(Binder<Garbage_car>& b) {
    b.field("garbage_work_point", &Garbage_car::garbage_work_point);
    b.field("garbage_work_points_take", &Garbage_car::garbage_work_points_take);
    b.field("time_manager", &Garbage_car::time_manager);
    b.field("message_manager", &Garbage_car::message_manager);
    b.field("parking", &Garbage_car::parking);
    b.field("layer_mask", &Garbage_car::layer_mask);
    b.field("money", &Garbage_car::money);
    b.field("addMoney", &Garbage_car::addMoney);
    b.field("text_cur_money", &Garbage_car::text_cur_money);
    b.field("image_load", &Garbage_car::image_load);
    b.field("anim_timer_panel", &Garbage_car::anim_timer_panel);
    b.field("anim_text_add_timer", &Garbage_car::anim_text_add_timer);
    b.field("anim_text_add_money", &Garbage_car::anim_text_add_money);
    b.field("anim_Exam_failed", &Garbage_car::anim_Exam_failed);
    b.field("dump_parking_place", &Garbage_car::dump_parking_place);
    b.field("radar_target_parking", &Garbage_car::radar_target_parking);
    b.field("car_enter_triggers", &Garbage_car::car_enter_triggers);
    b.field("car_finish_point", &Garbage_car::car_finish_point);
    b.field("player_finish_point", &Garbage_car::player_finish_point);
    b.field("localization_module", &Garbage_car::localization_module);
    b.field("cur_step", &Garbage_car::cur_step);
    b.field("cur_id_point", &Garbage_car::cur_id_point);
    b.field("isStartMission", &Garbage_car::isStartMission);
    b.field("isTimeGone", &Garbage_car::isTimeGone);
    b.field("isAdded_money", &Garbage_car::isAdded_money);
    b.field("temp_lvl", &Garbage_car::temp_lvl);
    b.field("loader", &Garbage_car::loader);
    b.field("car", &Garbage_car::car);
    b.field("car_radar_target", &Garbage_car::car_radar_target);
    b.field("car_Rigidbody", &Garbage_car::car_Rigidbody);
    b.field("parking_place_container", &Garbage_car::parking_place_container);
    b.field("car_ray_points", &Garbage_car::car_ray_points);
    b.property("load", &Garbage_car::load);
    b.op("Take_Loader", &Garbage_car::Take_Loader);
    b.op("Take_Message", &Garbage_car::Take_Message);
    b.op("Skip_talk", &Garbage_car::Skip_talk);
    b.op("Button_click", &Garbage_car::Button_click);
    b.op("Steps", &Garbage_car::Steps);
    b.op("GeneratePoints", &Garbage_car::GeneratePoints);
    b.op("GetRay", &Garbage_car::GetRay);
    b.op("Finish", &Garbage_car::Finish);
    b.op("Finish_corroutine", &Garbage_car::Finish_corroutine);
    b.op("Take_resources", &Garbage_car::Take_resources);
    b.op("StartTimer", &Garbage_car::StartTimer);
    b.op("Disable_garbage", &Garbage_car::Disable_garbage);
    b.op("Time_gone_empty", &Garbage_car::Time_gone_empty);
}

// The first four levels have fixed amounts; after them the rule is linear, so level 4 gives 104
// and level 10 gives 140.
int Garbage_car::level_bonus(int level) {
    switch (level) {
        case 0: return 30;
        case 1: return 45;
        case 2: return 55;
        case 3: return 75;
        default: return 6 * level + 80;
    }
}

std::string Garbage_car::progress_code(int earned) {
    // The clamp keeps the number at two digits: 100 earned would be 8 and becomes 10, giving
    // "01010"; 1000 would be 80 and becomes 50, giving "01050".
    const int points = cut(clamp(static_cast<float>(earned) * 0.08f, 10.0f, 50.0f));
    return "010" + std::to_string(points);
}

namespace {

void play(const Ref<Animator>& a, const char* state) {
    if (Animator* an = a.get()) an->Play(state);
}

void add_mark(const Ref<Radar_target>& r, bool on) {
    if (Radar_target* t = r.get()) t->Add_Remove_Target(on);
}

void set_drag(Rigidbody* rb, float drag) {
    if (rb) rb->set_drag(drag);
}

// Puts a HUD panel under `parent` with the given scale and anchored position.
void hang(GameObject* panel, Transform* parent, Vec3 scale, Vec2 anchored, const Vec2* size) {
    if (!panel || !parent) return;
    panel->transform()->set_parent(parent, false);
    panel->transform()->set_local_scale(scale);
    // The anchored position and size apply to a RectTransform alone; another transform gets just
    // the parent and scale. A null size leaves the panel's own.
    if (auto* rt = dynamic_cast<RectTransform*>(panel->transform())) {
        rt->set_anchored_position(anchored);
        if (size) rt->set_size_delta(*size);
    }
}

}  // namespace

// The load has no field of its own: the HUD image's fill is where it is kept, from 0 to 1 for a
// full truck. Without the image it reads as 0 and set_load has no effect.
float Garbage_car::load() const {
    const Image* i = image_load.get();
    return i ? i->fill_amount() : 0;
}

void Garbage_car::set_load(float v) {
    if (Image* i = image_load.get()) i->set_fill_amount(v);
}

// Gives null for an index outside the list, since cur_id_point arrives through Take_Message
// unchecked; callers test the result.
Garbage_work_point* Garbage_car::point(int id) {
    if (id < 0 || static_cast<size_t>(id) >= garbage_work_point.size()) return nullptr;
    return &garbage_work_point[static_cast<size_t>(id)];
}

// The enabled camera tells whether the player drives or walks. With a camera missing, this and
// on_foot can both be false, so neither may stand in for the negation of the other.
bool Garbage_car::seated() const {
    const VehicleCamera* v = scr_VehicleCamera.get();
    return v && v->enabled();
}

bool Garbage_car::on_foot() const {
    const PlayerCamera* p = scr_PlayerCamera.get();
    return p && p->enabled();
}

void Garbage_car::Start() {
    for (Localization_module& m : localization_module) m.Initialization();
    GameObject* cam = main_camera_object();
    if (cam) {
        scr_VehicleCamera = cam->get_component<VehicleCamera>();
        scr_UI_element = cam->get_component<UI_element>();
        scr_PlayerCamera = cam->get_component<PlayerCamera>();
        scr_GameUI = cam->get_component<GameUI>();
        scr_Pool = cam->get_component<Pool>();
    }
    // The carrying component sits on whatever the player camera follows, so it can be found only
    // when that target is set.
    if (PlayerCamera* pc = scr_PlayerCamera.get(); pc && pc->target)
        scr_IK_Manager = pc->target->get_component<IK_Manager>();
    input_hub = VehicleInputHub::find();
    if (!scr_UI_element || !scr_GameUI) {
        log_error("Garbage_car: no HUD hub on the main camera; the shift does not start");
        // Stops Update from working on a shift that was never set up; the loader is switched on
        // again so that the job can be taken later.
        finished_ = true;
        if (GameObject* l = loader.get()) l->set_active(true);
        game_object()->app().destroy(game_object());
        return;
    }

    Template* t = Resources::load_template(kTruckTemplate);
    // The truck appears at the finish point, or at the origin without rotation when no point is
    // set.
    const Transform* at = car_finish_point.get();
    GameObject* truck =
        t ? instantiate(t, at ? at->position() : Vec3{0, 0, 0}, at ? at->rotation() : Quat{1, 0, 0, 0}) : nullptr;
    if (!truck) {
        log_error("Garbage_car: the truck '{}' could not be made; the shift does not start", kTruckTemplate);
        // The dead step keeps Update idle, and Finish then undoes whatever was set up.
        cur_step = kDeadStep;
        Finish();
        return;
    }
    car = truck;
    // Lets Update tell a truck destroyed during the shift from one that was never made.
    had_truck_ = true;
    car_radar_target = truck->get_component<Radar_target>();
    car_Rigidbody = truck->get_component<Rigidbody>();
    if (Transform* spot = truck->transform()->find("Parking_place")) parking_place_container = spot->game_object();
    if (const CarComponents* rig = truck->get_component<CarComponents>()) {
        car_enter_triggers[0] = rig->handleTrigger ? rig->handleTrigger->game_object() : nullptr;
        car_enter_triggers[1] = rig->handleTrigger_right ? rig->handleTrigger_right->game_object() : nullptr;
    }
    car_ray_points.clear();
    for (const char* w : {"Wheels/Whell_lod_FR", "Wheels/Whell_lod_FL", "Wheels/Whell_lod_BR", "Wheels/Whell_lod_BL"}) {
        Transform* wheel = truck->transform()->find(w);
        if (!wheel) log_error("Garbage_car: the truck has no wheel '{}'", w);
        // A missing wheel still takes its slot as an empty reference, so the list keeps four
        // entries in the order front right, front left, back right, back left.
        car_ray_points.emplace_back(wheel);
    }
    if (GameObject* spot = parking_place_container.get()) {
        // The mark's renderer is switched on while its object stays hidden; step 3 then needs to
        // activate the object only.
        if (auto* mr = spot->get_component<MeshRenderer>()) mr->set_enabled(true);
        spot->set_active(false);
    }

    if (IK_Manager* ik = scr_IK_Manager.get()) ik->Active_Mission(true);
    scr_UI_element->isMission = true;
    set_shown(dump_parking_place, false);

    if (Pool* pool = scr_Pool.get()) arrow = pool->Instantiate_obj("Arrow");
    set_shown(arrow, false);

    Text* money_text = scr_UI_element->text_player_money.get();
    // The panels hang beside the player's money text; without that text hang does nothing and they
    // stay where they were.
    Transform* hud = money_text ? money_text->transform()->parent() : nullptr;
    if (Animator* a = anim_timer_panel.get()) {
        hang(a->game_object(), hud, {1, 1, 1}, {-145.0861f, -53.97824f}, nullptr);
        a->game_object()->set_active(true);
    }
    if (Animator* a = anim_Exam_failed.get()) {
        // The failure panel is just put in place here; Time_gone_empty is what shows it.
        const Vec2 zero{0, 0};
        hang(a->game_object(), hud, {1.015f, 1.015f, 1}, zero, &zero);
    }
    parking.Start();
    Steps(-3);
}

// Remembers which work point is meant. Step 2, the container's parking check and Disable_garbage
// all read it, so it must be set before the truck is parked.
void Garbage_car::Take_Message(int id_point) { cur_id_point = id_point; }

void Garbage_car::Skip_talk() {
    // Only the briefing can be skipped: a late skip would start the clock and the set over again.
    if (cur_step != -3) return;
    message_manager.Hide_Talking();
    // The waiting StartTimer would do the same work six seconds into the briefing, so it is
    // stopped here.
    stop_routine(start_routine_);
    isStartMission = true;
    if (GameUI* ui = scr_GameUI.get()) ui->isHide_Controls = false;
    Steps(-2);
}

Routine Garbage_car::StartTimer() {
    co_await wait_seconds(6.0f);
    // The briefing may have ended during the wait; starting the clock twice would also draw a
    // second set of points.
    if (cur_step != -3) co_return;
    isStartMission = true;
    if (GameUI* ui = scr_GameUI.get()) ui->isHide_Controls = false;
    Steps(-2);
}

void Garbage_car::enable_door_triggers(bool on) {
    for (const Ref<GameObject>& g : car_enter_triggers) set_shown(g, on);
}

void Garbage_car::arrow_on(GameObject* target, float height) {
    GameObject* a = arrow.get();
    if (!a) return;
    a->set_active(true);
    if (auto* look = a->get_component<Look_at>()) {
        look->Pos_target = target;
        look->Height_offset = height;
    }
}

void Garbage_car::arrow_off() { set_shown(arrow, false); }

void Garbage_car::fade(const char* state) {
    if (UI_element* hub = scr_UI_element.get()) play(hub->anim_image_warp, state);
}

void Garbage_car::show_money_text() {
    if (Text* t = text_cur_money.get()) {
        // With the first localization entry as label, 120 earned shows as the label followed by ":
        // 120$"; with no entries the label is empty.
        const std::string label = localization_module.empty() ? std::string() : localization_module[0].name;
        t->text = label + ": " + std::to_string(money) + "$";
    }
}

void Garbage_car::popup(const Ref<Animator>& anim, const std::string& text) {
    Animator* a = anim.get();
    if (!a) return;
    a->game_object()->set_active(true);
    // A text on the animated object itself is preferred; otherwise the first one found among its
    // children is used.
    if (Text* t = a->get_component<Text>()) t->text = text;
    else if (Text* c = a->get_component_in_children<Text>()) c->text = text;
    a->Play("Play");
}

// Adds to the present count instead of replacing it: a count of 40 with 15 extra starts again at
// 55.
void Garbage_car::restart_clock(float extra) { time_manager.StartTimer(true, time_manager.time_count + extra); }

void Garbage_car::leave_vehicle() {
    VehicleInputHub* h = input_hub.get();
    if (!h) return;
    // The job's own leave request is not a tap: the hub's lock against double taps does not hold it.
    if (!h->Get_out()) {
        h->isGetIn = false;
        h->isDriving = false;
    }
}

void Garbage_car::drop_carried(bool up_down) {
    IK_Manager* ik = scr_IK_Manager.get();
    // Does nothing with empty hands, so the steps may call it without asking first.
    if (!ik || !ik->is_Pick_Up) return;
    if (up_down) ik->Up_Down();
    else ik->Button_Down();
}

void Garbage_car::GetRay(int id) {
    if (id == 0) {
        // Check 0 is for the truck and takes its wheels as ray points; check 1 is for the
        // container and takes its four corners.
        parking.GetRayPoints(car_ray_points);
    } else if (id == 1) {
        std::vector<Ref<Transform>> corners;
        const Garbage_work_point* p = point(cur_id_point);
        GameObject* c = p ? p->container.get() : nullptr;
        for (int i = 0; i < 4; ++i) {
            Transform* r = c ? c->transform()->find("Ray_point_" + std::to_string(i)) : nullptr;
            if (!r) log_error("Garbage_car: container point {} has no 'Ray_point_{}'", cur_id_point, i);
            // A corner that was not found is added as an empty reference, so the parking check
            // still gets four entries.
            corners.emplace_back(r);
        }
        parking.GetRayPoints(corners);
    }
    // A new check starts from nothing: the hold time of the last one must not carry over.
    parking.timer = 0;
    set_shown(parking.panel_parking, false);
}

void Garbage_car::clear_points() {
    for (Garbage_work_point& p : garbage_work_point) {
        set_shown(p.parking_place, false);
        add_mark(p.radar_target, false);
        // The containers stay in the scene but lose the "Pick_up" tag that GeneratePoints gives to
        // drawn ones.
        if (GameObject* c = p.container.get()) c->set_tag("Untagged");
    }
}

void Garbage_car::show_dump(bool with_parking_mark) {
    set_shown(dump_parking_place, true);
    arrow_on(dump_parking_place.get(), 5.5f);
    if (GameObject* d = dump_parking_place.get())
        if (auto* mark = d->get_component<Radar_target>()) mark->Add_Remove_Target(true);
    if (with_parking_mark) {
        if (Radar_target* r = radar_target_parking.get()) {
            r->Add_Remove_Target(true);
            r->radar_source.set_IsInBorder(true);
        }
    }
}

void Garbage_car::Steps(int n) {
    // Set before the work of the step, because several steps call Steps again and the innermost
    // call must decide the final value.
    cur_step = n;
    GameUI* ui = scr_GameUI.get();
    UI_element* hub = scr_UI_element.get();
    switch (n) {
        case -3:
            if (hub) {
                hub->Enable_Warps(false);
                hub->Enable_radar_vehicle(false);
            }
            // The controls are hidden for the briefing; StartTimer and Skip_talk each bring them
            // back.
            if (ui) ui->isHide_Controls = true;
            message_manager.SendMessage_text(false, this, 0, true);
            // The handle is kept so that Skip_talk can stop the wait.
            start_routine_ = start_routine(StartTimer());
            break;
        case -2: {
            temp_lvl = Prefs::get_int("Garbagerlvl");
            // addMoney is the pay for a full load. The level's bonus goes on top of the value
            // already set: 50 at level 1 becomes 95.
            addMoney += level_bonus(temp_lvl);
            time_manager.StartTimer(true, start_seconds(temp_lvl));
            play(anim_timer_panel, "Message_Enable");
            show_money_text();
            set_load(0);
            enable_door_triggers(true);
            Steps(-1);
            break;
        }
        case -1:
            // Four containers at a quarter load each make exactly one full truck.
            GeneratePoints(4);
            set_shown(dump_parking_place, false);
            Steps(0);
            break;
        case 0:
            arrow_on(car.get(), 5);
            // Needed again on each return, since step 2 switches the doors off.
            enable_door_triggers(true);
            add_mark(car_radar_target, true);
            // Step 0 is entered many times in a shift, so the message index is put back to its
            // start each time.
            message_manager.cur_id_text = 0;
            message_manager.SendMessage_text(false, this, 0, false);
            // After the time is gone this step just sends the player back to the truck: the
            // parking mark goes and the failure message is shown.
            if (isTimeGone) {
                if (Radar_target* r = radar_target_parking.get(); r && r->is_registered()) r->Add_Remove_Target(false);
                message_manager.SendMessage_text_fail();
            }
            // The next parking check is for the truck, so the wheels replace the container's
            // corners.
            GetRay(0);
            break;
        case 1:
            arrow_off();
            if (load() < 1) message_manager.SendMessage_text(false, this, 0, false);
            else Steps(5);
            break;
        case 2: {
            const Garbage_work_point* p = point(cur_id_point);
            arrow_on(p ? p->container.get() : nullptr, 2);
            // The doors stay shut until step 0 opens them, which keeps the player on foot while
            // the container is handled.
            enable_door_triggers(false);
            leave_vehicle();
            if (p) set_shown(p->parking_place, false);
            // Step 3 can fall back to this step, and its mark behind the truck must then disappear
            // until the container is picked up again.
            set_shown(parking_place_container, false);
            message_manager.cur_id_text = 2;
            message_manager.SendMessage_text(false, this, 0, false);
            GetRay(1);
            break;
        }
        case 3: {
            GameObject* spot = parking_place_container.get();
            arrow_on(spot, 3);
            if (spot) {
                spot->set_active(true);
                RaycastHit hit;
                // The ray starts 3 above the mark and looks 10 down. A mark at height 1 is thus
                // searched from 4 to -6, and ground at 0.2 puts it at 0.3, just clear of the
                // surface. With no hit it stays where it was.
                const Vec3 from = spot->transform()->position() + Vec3{0, 3, 0};
                if (Physics::Raycast(from, {0, -1, 0}, hit, 10, layer_mask))
                    spot->transform()->set_position(hit.point + Vec3{0, 0.1f, 0});
            }
            message_manager.SendMessage_text(false, this, 0, false);
            break;
        }
        case 4:
        // Both steps share one routine, which reads cur_step as it begins to tell loading from
        // selling.
        case 6: start_routine(Disable_garbage()); break;
        case 5:
            GetRay(0);
            message_manager.cur_id_text = 4;
            message_manager.SendMessage_text(false, this, 0, false);
            show_dump(false);
            // A full truck needs no more containers, so any point still marked is cleared.
            clear_points();
            break;
        case 7:
            // Set before anything else, because step 0 behaves differently once the time is gone.
            isTimeGone = true;
            GetRay(0);
            set_shown(parking_place_container, false);
            clear_points();
            if (seated()) {
                message_manager.cur_id_text = 5;
                message_manager.SendMessage_text(false, this, 0, false);
                show_dump(true);
            } else {
                // A player on foot lets go of the container and is sent to the truck by step 0;
                // once seated, Update comes back to step 7.
                drop_carried(false);
                Steps(0);
            }
            break;
        case 8:
            // The exit takes time, so payment waits: Update moves to step 9 when the player camera
            // is enabled.
            if (seated()) leave_vehicle();
            if (ui) {
                ui->set_enabled(false);
                set_shown(ui->panels.playerControl, false);
                set_shown(ui->panels.vehicleControl, false);
            }
            break;
        case 9:
            arrow_off();
            message_manager.Hide_Message();
            play(anim_timer_panel, "Message_Disable");
            set_shown(parking.panel_parking, false);
            // Marks the money as paid before the object is destroyed; otherwise OnDisable or
            // OnDestroy would pay it again.
            isAdded_money = true;
            if (hub) hub->Congratulation(3, money, 0);
            Prefs::set_int("player_money", Prefs::get_int("player_money") + money);
            if (Prefs::get_float("Garbagerexp") == 0 && hub) hub->Congratulation(2, 0, 1);
            Prefs::set_string("id_complete_aim", "0102");
            if (hub) hub->game_object()->send_message("Take_message_phone_work", Arg(progress_code(money)));
            // Update must do nothing more while the destroyed object is still around.
            cur_step = kDeadStep;
            Finish();
            break;
        case 10:
            isTimeGone = true;
            if (ui) {
                ui->set_enabled(false);
                set_shown(ui->panels.playerControl, false);
                set_shown(ui->panels.vehicleControl, false);
            }
            // Reached with no load and less than 1 earned, so there is nothing to sell or pay.
            start_routine(Time_gone_empty());
            break;
        default: break;
    }
}

void Garbage_car::GeneratePoints(int count) {
    const int n = static_cast<int>(garbage_work_point.size());
    int draws = 0;
    while (count > 0) {
        // Points are drawn at random until enough are free. The draw limit ends the loop when too
        // few are left, and an empty list stops it before the first draw.
        if (n == 0 || draws > kMaxDraws) {
            log_error("Infinity loop");
            return;
        }
        ++draws;
        Garbage_work_point& p = garbage_work_point[static_cast<size_t>(random_index(n))];
        GameObject* spot = p.parking_place.get();
        // An active parking place marks a point already in use, so the draw is repeated without
        // lowering count.
        if (spot && spot->active_self()) continue;
        if (GameObject* c = p.container.get()) {
            // A container was carried off in an earlier round, so it returns to the pose
            // Take_resources recorded.
            c->transform()->set_position_and_rotation(p.pos_container, p.rot_container);
            c->set_tag("Pick_up");
        }
        set_shown(p.garbage, true);
        add_mark(p.radar_target, true);
        if (spot) {
            if (Transform* pointer = spot->transform()->find("pointer")) pointer->game_object()->set_active(true);
            spot->set_active(true);
        }
        --count;
    }
}

Routine Garbage_car::Disable_garbage() {
    // Read before the first wait, because cur_step may have changed by the time the routine goes
    // on.
    const bool dump = cur_step == 6;
    fade("Location_very_long");
    // The scene changes half a second into the fade and not at its start.
    co_await wait_seconds(0.5f);
    if (dump) {
        if (load() > 0) {
            // Pay is the loaded share of addMoney: half a load with addMoney at 90 earns 45. An
            // empty truck skips this and gets no popup.
            const int earned = cut(load() * static_cast<float>(addMoney));
            money += earned;
            popup(anim_text_add_money, "+" + std::to_string(earned) + "$");
            show_money_text();
        }
        set_load(0);
        if (GameObject* d = dump_parking_place.get())
            if (auto* mark = d->get_component<Radar_target>()) mark->Add_Remove_Target(false);
        // A last sale after the time is gone brings no extra seconds and no new points, just the
        // way out through step 8.
        if (isTimeGone) {
            Steps(8);
            co_return;
        }
        const float extra = sale_seconds(temp_lvl);
        popup(anim_text_add_timer, "+" + to_text(extra) + " sec");
        restart_clock(extra);
        // Draws the next four containers and carries on with the clock prolonged.
        Steps(-1);
        co_return;
    }
    drop_carried(true);
    // Points into garbage_work_point and is used again after the wait, so that list must not be
    // rebuilt meanwhile. It also keeps the right point if cur_id_point changes.
    Garbage_work_point* p = point(cur_id_point);
    set_shown(parking_place_container, false);
    if (p) set_shown(p->garbage, false);
    co_await wait_seconds(0.5f);
    // The clock may have run out meanwhile: the step it chose then stands.
    if (isTimeGone || cur_step != 4) co_return;
    // Four quarters add up to exactly 1 in floating point, so the comparison with 1 elsewhere
    // needs no tolerance.
    set_load(load() + 0.25f);
    if (p) add_mark(p->radar_target, false);
    const float extra = container_seconds(temp_lvl);
    // Time is granted for each container as well as for each sale.
    restart_clock(extra);
    popup(anim_text_add_timer, "+" + to_text(extra) + " sec");
    Steps(0);
}

Routine Garbage_car::Time_gone_empty() {
    // Takes Update out of play at once, so nothing else changes the step while the waits below
    // run.
    cur_step = kDeadStep;
    fade("Location_very_long");
    co_await wait_seconds(0.5f);
    arrow_off();
    message_manager.Hide_Message_fail();
    play(anim_timer_panel, "Message_Disable");
    set_shown(parking.panel_parking, false);
    if (Rigidbody* rb = car_Rigidbody.get()) {
        // The strong drag and zero velocity hold the truck still at the finish point; Finish and
        // the restart put the drag back to 0.01.
        rb->set_drag(999);
        rb->set_velocity({0, 0, 0});
    }
    if (GameObject* truck = car.get(); truck && car_finish_point)
        truck->transform()->set_position_and_rotation(car_finish_point->position(), car_finish_point->rotation());
    // A player on foot is moved to the finish point, while a driver is first made to leave the
    // truck and gets a longer wait.
    if (!seated()) {
        drop_carried(false);
        GameUI* ui = scr_GameUI.get();
        if (ui && ui->player && player_finish_point) ui->player->set_position(player_finish_point->position());
        co_await wait_seconds(1.0f);
    } else {
        enable_door_triggers(false);
        leave_vehicle();
        co_await wait_seconds(2.0f);
    }
    // The shift stays in place behind this panel; Button_click or Finish removes it.
    if (Animator* a = anim_Exam_failed.get()) a->game_object()->set_active(true);
}

void Garbage_car::put_back_containers() {
    for (Garbage_work_point& p : garbage_work_point) {
        // A container without a parent would outlive the job, so it is taken back under the job
        // object and goes with it.
        if (GameObject* c = p.container.get(); c && !c->transform()->parent()) c->transform()->set_parent(transform());
        add_mark(p.radar_target, false);
    }
}

void Garbage_car::restore_hub() {
    if (UI_element* hub = scr_UI_element.get()) {
        hub->Enable_Warps(true);
        hub->Enable_radar_vehicle(true);
    }
}

void Garbage_car::Button_click(int id) {
    // A second press, or one after the shift has ended, changes nothing.
    if (finished_) return;
    fade("Location_very_long_disable");
    if (id == 0) {
        Finish();
        return;
    }
    // Button 0 ends the shift and 1 restarts it; another id gets no further than the fade.
    if (id != 1) return;
    finished_ = true;
    if (GameUI* ui = scr_GameUI.get()) ui->set_enabled(true);
    put_back_containers();
    add_mark(car_radar_target, false);
    GameObject* l = loader.get();
    Load_Garbage_mission* starter = l ? l->get_component<Load_Garbage_mission>() : nullptr;
    // The loader is made active before it is asked for the new shift.
    if (l) l->set_active(true);
    set_drag(car_Rigidbody.get(), 0.01f);
    App& app = game_object()->app();
    // The new shift makes its own truck at the same spot: this one goes with the old shift.
    if (GameObject* truck = car.get()) app.destroy(truck);
    if (starter) {
        // On a restart the mission flags on the HUD and the carrying component stay set, since the
        // next shift needs them; the other branch clears them because no shift follows.
        starter->Load_mission(0);
    } else {
        log_error("Garbage_car: no job loader to restart the shift with; the shift just ends");
        if (IK_Manager* ik = scr_IK_Manager.get()) ik->Active_Mission(false);
        if (UI_element* hub = scr_UI_element.get()) hub->isMission = false;
    }
    restore_hub();
    // Start moved the timer and failure panels under the HUD, so they would stay there if just the
    // job object were destroyed.
    if (Animator* a = anim_timer_panel.get()) app.destroy(a->game_object());
    if (GameObject* p = parking.panel_parking.get()) app.destroy(p);
    if (Animator* a = anim_Exam_failed.get()) app.destroy(a->game_object());
    app.destroy(game_object());
}

void Garbage_car::Finish() {
    // Several ways lead here, among them payment, a button, a lost truck and a failed start; the
    // flag lets the first one do the work.
    if (finished_) return;
    finished_ = true;
    if (IK_Manager* ik = scr_IK_Manager.get()) ik->Active_Mission(false);
    if (UI_element* hub = scr_UI_element.get()) hub->isMission = false;
    enable_door_triggers(false);
    if (GameUI* ui = scr_GameUI.get()) ui->set_enabled(true);
    // Runs before the job object is destroyed, so that loose containers are gathered while it
    // still exists.
    put_back_containers();
    // With the loader active again the job can be taken once more.
    if (GameObject* l = loader.get()) l->set_active(true);
    set_drag(car_Rigidbody.get(), 0.01f);
    if (VehicleInputHub* h = input_hub.get()) set_shown(h->get_in_button, false);
    restore_hub();
    arrow_off();
    App& app = game_object()->app();
    if (Animator* a = anim_timer_panel.get()) app.destroy(a->game_object());
    if (GameObject* p = parking.panel_parking.get()) app.destroy(p);
    if (Animator* a = anim_Exam_failed.get()) app.destroy(a->game_object());
    if (GameObject* truck = car.get()) app.destroy(truck);
    app.destroy(game_object());
}

Routine Garbage_car::Finish_corroutine() {
    // Keeps Update from starting another step during the short wait before Finish.
    cur_step = kDeadStep;
    fade("Location_very_long");
    co_await wait_seconds(0.05f);
    Finish();
}

// Builds the work points from the children of garbage_work_points_take, one entry per child in the
// same order. It has to run before GeneratePoints, which draws from this list and relies on the
// poses recorded here.
void Garbage_car::Take_resources() {
    GameObject* root = garbage_work_points_take.get();
    if (!root) return;
    const int n = root->transform()->child_count();
    // Replaces the whole list, so references and pointers into the old one are no longer valid.
    garbage_work_point.assign(static_cast<size_t>(n), Garbage_work_point{});
    for (int i = 0; i < n; ++i) {
        Transform* child = root->transform()->get_child(i);
        child->game_object()->set_name("point_" + std::to_string(i));
        Garbage_work_point& p = garbage_work_point[static_cast<size_t>(i)];
        if (Transform* c = child->find("Garbage_container")) {
            p.container = c->game_object();
            // Not to be picked up until GeneratePoints draws this point.
            c->game_object()->set_tag("Untagged");
            // Recorded while the container still stands in its place; later rounds put it back
            // here.
            p.pos_container = c->position();
            p.rot_container = c->rotation();
            p.radar_target = c->get_component<Radar_target>();
            if (Transform* g = c->find("Garbage")) p.garbage = g->game_object();
        }
        // The entry stays even when a child lacks a part, with that reference empty, so indexes
        // keep matching the children.
        if (Transform* park = child->find("Parking")) p.parking_place = park->game_object();
    }
}

void Garbage_car::Update() {
    // Nothing below may run once the shift has ended or a closing routine has taken over.
    if (finished_ || cur_step == kDeadStep) return;
    if (had_truck_ && !car) {
        // The truck was destroyed under the shift: what was sold is paid, the rest is lost.
        log_error("Garbage_car: the truck is gone; the shift ends{}", money >= 1 ? " with its earnings paid" : "");
        // Money from finished sales is paid through step 9; the load still on the truck does not
        // count.
        if (money >= 1) Steps(9);
        else Finish();
        return;
    }
    // The clock is advanced by the last test alone, so it stands still during the briefing and
    // after the time is gone. When it runs out, a quarter load or 1 earned leads to step 7, and an
    // empty truck with no money to step 10.
    if (isStartMission && !isTimeGone && time_manager.isStartTimer && !time_manager.Update_timer()) {
        Steps(load() > 0 || money >= 1 ? 7 : 10);
        return;
    }
    IK_Manager* ik = scr_IK_Manager.get();
    switch (cur_step) {
        case 0:
            if (seated()) {
                add_mark(car_radar_target, false);
                // Expired time comes before a full load, and a full load before looking for the
                // next container.
                Steps(isTimeGone ? 7 : load() >= 1 ? 5 : 1);
            }
            break;
        case 1:
            // Getting out cancels the check through step 0. Otherwise a false result from
            // parking.Update means the truck is parked, and the container's turn begins.
            if (on_foot()) Steps(0);
            else if (!parking.Update()) Steps(2);
            break;
        case 2:
            // Waits until the player holds something; the step itself does not ask which object it
            // is.
            if (ik && ik->is_Pick_Up) Steps(3);
            break;
        case 3:
            // False means the container has been set down properly. If it was let go with fewer
            // than four corner hits it must be picked up again; with all four the check goes on.
            if (!parking.Update()) Steps(4);
            else if (ik && !ik->is_Pick_Up && parking.hit_count < 4) Steps(2);
            break;
        case 5:
        case 7:
            // Parked at the dump, the load is sold. Leaving the truck goes to step 0, and sitting
            // down again returns to 7 after the time is gone or to 5 with a full load.
            if (!parking.Update()) Steps(6);
            else if (!seated()) Steps(0);
            break;
        case 8:
            // Payment waits for the player camera, so the closing messages come after the exit.
            if (on_foot()) Steps(9);
            break;
        default: break;
    }
}

void Garbage_car::pay_if_unpaid() {
    // Leaving the city mid-shift keeps what was earned, once.
    if (isAdded_money || money < 1) return;
    // Set before the money is stored, so that OnDestroy following OnDisable adds nothing. An
    // unsold load is not paid, since money grows with sales alone.
    isAdded_money = true;
    Prefs::set_int("player_money", Prefs::get_int("player_money") + money);
}

void Garbage_car::OnDisable() { pay_if_unpaid(); }
void Garbage_car::OnDestroy() { pay_if_unpaid(); }

}  // namespace qn
