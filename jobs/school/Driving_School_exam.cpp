/*
 * Runs one driving exam from boarding to result, stepped by Update. Start reads the exam index and
 * prepares the vehicle, HUD panels, markers and counters; start_drive sets isStartTimer, and
 * Take_Message or a finished parking task moves cur_waypoint on. stop_drive swaps isStartTimer for
 * isVehicleStop, after which Update brakes the vehicle and starts destr for a fail or, with
 * isFinish set, waits to leave. Restart_exam and Warp_in_time are the planned ends: both bring the
 * panels home, set clean_end_ and destroy the place, while OnDestroy cleans up when the place goes
 * another way.
 */
#include "jobs/school/Driving_School_exam.hpp"

#include "city/interiors/Warp_Room.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/maps/LookAtTargetController.hpp"
#include "core/shared/Shown.hpp"
#include "jobs/school/Driving_School_room.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/Template.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/head/Look_at.hpp"
#include "player/vehicles/BikeComponents.hpp"
#include "player/vehicles/CarComponents.hpp"

#include <cmath>

namespace qn {

namespace {

constexpr Vec2 kExamPanelAt{-145.0861f, -53.97824f};
// Restart_exam needs a child named WarpPoint in this prefab to place the player, and a
// Driving_School_exam on its root to carry the attempt count on.
constexpr const char* kExamPlace = "Prefabs/Rooms/Driving_school_exam_place";

GameObject* object_of(const Ref<Animator>& a) { return a ? a->game_object() : nullptr; }

// Scale and anchor are set after the new parent because both are relative to it. With a null panel
// or parent nothing moves, so without a HUD the panels stay in the exam place.
void put_under(GameObject* panel, Transform* parent, Vec2 anchored) {
    if (!panel || !parent) return;
    panel->transform()->set_parent(parent, false);
    panel->transform()->set_local_scale({1, 1, 1});
    if (auto* rect = dynamic_cast<RectTransform*>(panel->transform())) rect->set_anchored_position(anchored);
}

// The lod name is tried first and the plain one is the fallback; null means the vehicle has
// neither child or no wheels object.
Transform* wheel(Transform* wheels, const char* lod, const char* plain) {
    if (!wheels) return nullptr;
    if (Transform* t = wheels->find(lod)) return t;
    return wheels->find(plain);
}

// The climb starts with t itself, so root counts as being under root; a null t gives false.
bool under(const Transform* t, const Transform* root) {
    for (; t; t = t->parent())
        if (t == root) return true;
    return false;
}

}  // namespace

void Driving_School_exam::bind(Binder<Driving_School_exam>& b) {
    b.field("requirements", &Driving_School_exam::requirements);
    b.field("point_vehicle", &Driving_School_exam::point_vehicle);
    b.field("scr_Warp_Room", &Driving_School_exam::scr_Warp_Room);
    b.field("text_timer", &Driving_School_exam::text_timer);
    b.field("text_cones", &Driving_School_exam::text_cones);
    b.field("anim_exam_panel", &Driving_School_exam::anim_exam_panel);
    b.field("anim_cones_text", &Driving_School_exam::anim_cones_text);
    b.field("anim_exam_failed", &Driving_School_exam::anim_exam_failed);
    b.field("text_fail_exam", &Driving_School_exam::text_fail_exam);
    b.field("text_fail_question", &Driving_School_exam::text_fail_question);
    b.field("text_fail_no", &Driving_School_exam::text_fail_no);
    b.field("text_fail_yes", &Driving_School_exam::text_fail_yes);
    b.field("text_fail_description", &Driving_School_exam::text_fail_description);
    b.field("sit_pointers", &Driving_School_exam::sit_pointers);
    b.field("arrow_one", &Driving_School_exam::arrow_one);
    b.field("anim_male", &Driving_School_exam::anim_male);
    b.field("parking", &Driving_School_exam::parking);
    b.field("camera_manager", &Driving_School_exam::camera_manager);
    b.field("message_manager", &Driving_School_exam::message_manager);
    b.field("localization_manager", &Driving_School_exam::localization_manager);
    b.field("restart_value", &Driving_School_exam::restart_value);
    b.field("cur_exam", &Driving_School_exam::cur_exam);
    b.field("exam_vehicle", &Driving_School_exam::exam_vehicle);
    b.field("rb_vehicle", &Driving_School_exam::rb_vehicle);
    b.field("player", &Driving_School_exam::player);
    b.field("cur_waypoint", &Driving_School_exam::cur_waypoint);
    b.field("time_count", &Driving_School_exam::time_count);
    b.field("cone_count", &Driving_School_exam::cone_count);
    b.field("isStartTimer", &Driving_School_exam::isStartTimer);
    b.field("isVehicleStop", &Driving_School_exam::isVehicleStop);
    b.field("isFinish", &Driving_School_exam::isFinish);
    b.field("car_ray_points", &Driving_School_exam::car_ray_points);
    b.op("Take_Message", &Driving_School_exam::Take_Message);
    b.op("Button_exam", &Driving_School_exam::Button_exam);
    b.op("Skip_talk", &Driving_School_exam::Skip_talk);
    b.op("Finish", &Driving_School_exam::Finish);
    b.op("Restart_exam", &Driving_School_exam::Restart_exam);
    b.op("destr", &Driving_School_exam::destr);
    b.op("Warp_in_time", &Driving_School_exam::Warp_in_time);
}

std::string Driving_School_exam::clock_text(const std::string& label, float seconds_left) {
    const int minutes = static_cast<int>(std::floor(seconds_left / 60.0f));
    const int seconds = static_cast<int>(seconds_left - 60.0f * static_cast<float>(minutes));
    return label + " " + std::to_string(minutes) + (seconds <= 9 ? ":0" : ":") + std::to_string(seconds);
}

// The bonus is added to the exam's own time, not to the previous attempt's: 60 s becomes 63.8 on
// the first retry and 67.6 on the second.
float Driving_School_exam::retry_time(float time, int restart) {
    return restart >= 1 ? time + kRetryTime * static_cast<float>(restart) : time;
}

// The first retry keeps the counter and each later one gets a single hit more: 3 stays 3 at
// restart 1 and becomes 4 at restart 2.
int Driving_School_exam::retry_cones(int cones, int restart) { return restart >= 1 ? cones + restart - 1 : cones; }

// req() indexes without a check, so this must hold before it is called. The sign is tested first
// because the cast would turn a negative index into a huge one.
bool Driving_School_exam::valid_exam() const {
    return cur_exam >= 0 && static_cast<size_t>(cur_exam) < requirements.size();
}

// A missing translation gives an empty string instead of a read past the end. This class uses 0
// and 1 for the fail reason, 6 for the cone label and 7 for the clock.
std::string Driving_School_exam::text_of(size_t index) const {
    const auto& t = localization_manager.translates;
    return index < t.size() ? t[index].name : std::string();
}

GameObject* Driving_School_exam::exam_panel() const { return object_of(anim_exam_panel); }
GameObject* Driving_School_exam::failed_panel() const { return object_of(anim_exam_failed); }
GameObject* Driving_School_exam::parking_panel() const { return parking.panel_parking.get(); }

// A count of 0 hides the whole parent object. Take_Message writes the text itself, so a count that
// falls to 0 during the drive stays on screen as 0.
void Driving_School_exam::show_cones() {
    Text* t = text_cones.get();
    if (!t) return;
    if (cone_count == 0 && t->transform()->parent()) {
        t->transform()->parent()->game_object()->set_active(false);
        return;
    }
    t->text = text_of(6) + ": " + std::to_string(cone_count);
}

void Driving_School_exam::mark_markers(bool show) {
    for (Ref<GameObject>& m : sit_pointers) set_shown(m, show);
}

void Driving_School_exam::set_arrow(bool show) {
    if (Look_at* a = arrow_one.get()) a->game_object()->set_active(show);
}

void Driving_School_exam::Start() {
    localization_manager.Initialization();
    cur_exam = Prefs::get_int("CurDrivingExam");
    if (cur_exam == 0)
        if (Text* no = text_fail_no.get(); no && no->transform()->parent())
            no->transform()->parent()->game_object()->set_active(false);
    GameObject* cam = main_camera_object();
    if (cam) {
        scr_UI_element = cam->get_component<UI_element>();
        scr_VehicleCamera = cam->get_component<VehicleCamera>();
        scr_GameControl = cam->get_component<VehicleInputHub>();
        scr_GameUI = cam->get_component<GameUI>();
        cam->send_message("Look_camera_forward", {}, SendMode::Optional);
    }
    UI_element* hub = scr_UI_element.get();
    if (hub) hub->Enable_change_light(true);
    if (const Warp_Room* door = scr_Warp_Room.get()) player = door->player;

    // The exam panel goes under the money text's parent and the failed panel one level higher.
    // Both leave this object's hierarchy, so they would outlive the place if panels_home or
    // OnDestroy did not deal with them.
    Transform* area = hub && hub->text_player_money ? hub->text_player_money->transform()->parent() : nullptr;
    put_under(exam_panel(), area, kExamPanelAt);
    set_shown(exam_panel(), true);
    put_under(failed_panel(), area ? area->parent() : nullptr, {0, 0});

    if (!valid_exam()) {
        log_error("Driving exam: no exam {} in the list of {}; the place stays idle", cur_exam, requirements.size());
        return;
    }
    Driving_school_requirements& r = req();
    // A retry gets the previous attempt's vehicle from Restart_exam and only moves it back to the
    // start; a first attempt spawns one. Restart_exam must therefore fill exam_vehicle and
    // restart_value before this runs.
    if (GameObject* v = exam_vehicle.get()) {
        if (const Transform* at = point_vehicle.get())
            v->transform()->set_position_and_rotation(at->position(), at->rotation());
    } else if (Template* t = r.vehicle_prefab.get(); t && point_vehicle) {
        exam_vehicle = instantiate(t, point_vehicle->position() + r.spawn_offset, point_vehicle->rotation());
    }
    GameObject* vehicle = exam_vehicle.get();
    if (!vehicle) log_error("Driving exam {}: no exam vehicle", cur_exam);
    rb_vehicle = vehicle ? vehicle->get_component<Rigidbody>() : nullptr;
    set_shown(r.go_cones, true);
    if (!r.way_trigger_points.empty() && r.way_trigger_points[0])
        if (Transform* parent = r.way_trigger_points[0]->transform()->parent()) parent->game_object()->set_active(true);
    time_count = r.time;
    cone_count = r.cones;
    show_cones();

    auto marker_at = [&](size_t i, Transform* at) {
        GameObject* m = i < sit_pointers.size() ? sit_pointers[i].get() : nullptr;
        if (!m) return;
        if (at) m->transform()->set_position(at->position());
        else m->set_active(false);
    };
    if (Look_at* a = arrow_one.get()) {
        a->Pos_target = vehicle;
        a->Height_offset = cur_exam >= 2 ? 5.5f : 3.0f;
    }
    if (cur_exam >= 1) {
        CarComponents* car = vehicle ? vehicle->get_component<CarComponents>() : nullptr;
        if (car) car->fuel_data.isInfinityFuel = true;
        message_manager.cur_id_text = 2;
        message_manager.SendMessage_text(false, this, 0, false);
        marker_at(0, car ? car->handleTrigger.get() : nullptr);
        marker_at(1, car ? car->handleTrigger_right.get() : nullptr);
    } else {
        const BikeComponents* bike = vehicle ? vehicle->get_component<BikeComponents>() : nullptr;
        marker_at(0, bike ? bike->handleTrigger.get() : nullptr);
        marker_at(1, bike ? bike->handleTriggerRight.get() : nullptr);
        // On exam 0 the markers are placed but stay hidden with the arrow until the instructor's
        // talk ends, when Update shows them.
        mark_markers(false);
        set_arrow(false);
    }
    if (has_parking(cur_exam) && vehicle) {
        Transform* wheels = vehicle->transform()->find("Wheels");
        // The order FR, FL, BR, BL is kept for the second task at waypoint 11 too; a wheel that is
        // not found leaves a null entry, so the others keep their places.
        car_ray_points = {wheel(wheels, "Whell_lod_FR", "FR"), wheel(wheels, "Whell_lod_FL", "FL"),
                          wheel(wheels, "Whell_lod_BR", "BR"), wheel(wheels, "Whell_lod_BL", "BL")};
        parking.GetRayPoints(car_ray_points);
        parking.Start();
    }
    if (Warp_Room* door = scr_Warp_Room.get()) door->game_object()->set_active(false);
    camera_manager.Initialization(&message_manager, this);
    if (cur_exam == 0) {
        if (!camera_manager.cameras.empty()) camera_manager.cameras[0].isCanLerp = true;
        if (Animator* male = anim_male.get()) male->SetBool("IsTalking", true);
    }
    if (restart_value >= 1) {
        time_count = retry_time(r.time, restart_value);
        cone_count = retry_cones(cone_count, restart_value);
        show_cones();
    }
    log_info("Driving exam {}: {} s, cone counter {} (attempt {})", cur_exam, time_count, cone_count,
             restart_value + 1);
}

void Driving_School_exam::hide_goal_arrow(bool clear_target) {
    UI_element* hub = scr_UI_element.get();
    LookAtTargetController* arrow = hub ? hub->scr_arrow.get() : nullptr;
    if (!arrow) return;
    arrow->game_object()->set_active(false);
    if (clear_target) arrow->Target = nullptr;
}

// Only switches the state and hides the controls; Update does the braking while isVehicleStop is
// set. With isStartTimer cleared, cones hit while the vehicle rolls out no longer count.
void Driving_School_exam::stop_drive(bool clear_target) {
    isStartTimer = false;
    isVehicleStop = true;
    hide_goal_arrow(clear_target);
    if (GameUI* ui = scr_GameUI.get()) {
        ui->set_enabled(false);
        set_shown(ui->panels.vehicleControl, false);
    }
}

// Needs a valid cur_exam because of req(). It shows the first waypoint, and next_way_point shows
// the later ones. Playing Message_Enable also keeps Update from starting the drive a second time.
void Driving_School_exam::start_drive() {
    isStartTimer = true;
    mark_markers(false);
    set_arrow(false);
    message_manager.SendMessage_text(false, this, 0, false);
    Driving_school_requirements& r = req();
    if (cur_waypoint >= 0 && static_cast<size_t>(cur_waypoint) < r.way_trigger_points.size()) {
        if (GameObject* w = r.way_trigger_points[static_cast<size_t>(cur_waypoint)].get()) {
            w->set_active(true);
            if (UI_element* hub = scr_UI_element.get())
                if (LookAtTargetController* arrow = hub->scr_arrow.get()) {
                    arrow->SetTarget(w->transform(), true);
                    arrow->game_object()->set_active(true);
                }
        }
    }
    if (Animator* a = anim_exam_panel.get()) a->Play("Message_Enable");
}

void Driving_School_exam::Update() {
    camera_manager.Comparison();
    if (!valid_exam()) return;
    const float dt = Time::delta_time();
    if (isStartTimer) {
        time_count -= dt;
        // The clock is clamped before the text is written, so the display ends at 0:00; stop_drive
        // then takes the next frames out of this branch.
        if (time_count <= 0) {
            time_count = 0;
            stop_drive(false);
            set_shown(parking_panel(), false);
            log_info("Driving exam {}: time is up", cur_exam);
        }
        if (Text* t = text_timer.get()) t->text = clock_text(text_of(7), time_count);
    } else if (!isVehicleStop && !isFinish && !t_fail_.is_running()) {
        // Waits for the player to board: the drive starts when the vehicle camera is enabled and
        // the panel is not yet in Message_Enable. The t_fail_ test covers destr's wait, when
        // isVehicleStop is already false again.
        const Animator* panel = anim_exam_panel.get();
        const bool enabled = panel && panel->GetCurrentAnimatorStateInfo(0).IsName("Message_Enable");
        const VehicleCamera* vc = scr_VehicleCamera.get();
        if (!enabled && vc && vc->enabled()) start_drive();
    }
    if (cur_exam == 0 && !isStartTimer && !camera_manager.isWork) {
        // IsTalking doubles as a latch: it is cleared in the first frame after the talk's cameras
        // stop, so the message, markers and arrow are triggered once.
        if (Animator* male = anim_male.get(); male && male->GetBool("IsTalking")) {
            male->SetBool("IsTalking", false);
            message_manager.SendMessage_text(false, this, 0, false);
            mark_markers(true);
            set_arrow(true);
        }
    }
    // parking.Update() stands last in the condition, so it runs only at the two parking waypoints
    // with the clock going; false from it counts as the task done.
    if (has_parking(cur_exam) && isStartTimer && (cur_waypoint == 2 || cur_waypoint == 11) && !parking.Update())
        next_way_point();
    if (isVehicleStop) {
        if (Rigidbody* rb = rb_vehicle.get()) {
            // Each frame takes off a share of 8 * dt: at dt 0.02 that is 16 percent, so 10 drops
            // to 8.4. The steps shrink with the speed, so from kStopSpeed down the rest is cut to
            // 0 at once.
            const Vec3 v = lerp(rb->velocity(), Vec3{0, 0, 0}, 8.0f * dt);
            rb->set_velocity(v);
            if (magnitude(v) <= kStopSpeed) {
                rb->set_velocity({0, 0, 0});
                isVehicleStop = false;
            }
        } else {
            isVehicleStop = false;
        }
        // Reached once per stop, in the frame the vehicle comes to rest. On a pass Finish has
        // already set isFinish, so the fail routine does not start.
        if (!isVehicleStop) {
            if (VehicleInputHub* input = scr_GameControl.get()) input->Get_out();
            if (!isFinish) t_fail_ = start_routine(destr());
        }
    }
    // Start switched the door off. In car exams it returns once the player is at least 2.3 away,
    // so it is not active while the player still stands at it; exam 0 does not get it back here.
    if (cur_exam >= 1) {
        Warp_Room* door = scr_Warp_Room.get();
        const GameObject* p = player.get();
        if (door && p && !door->game_object()->active_self() &&
            magnitude(p->transform()->position() - door->transform()->position()) >= kDoorRearmDistance)
            door->game_object()->set_active(true);
    }
    if (isFinish) {
        // After a pass the place stays until the licence popup is gone, or leaves at once if there
        // is none. left_ keeps later frames from starting another warp routine.
        UI_element* hub = scr_UI_element.get();
        const Animator* card = hub ? hub->driving_licence_sources.anim_driving_licence_cong.get() : nullptr;
        if (!left_ && !(card && card->game_object()->active_in_hierarchy())) leave();
    } else if (!req().way_trigger_points.empty() && cur_waypoint == static_cast<int>(req().way_trigger_points.size())) {
        // cur_waypoint equals the list's size only after the last waypoint: with 12 of them, index
        // 11 plus one. An empty list is excluded above, or 0 == 0 would pass the exam at once.
        Finish();
        stop_drive(true);
    }
}

void Driving_School_exam::leave() {
    left_ = true;
    UI_element* hub = scr_UI_element.get();
    if (hub)
        if (Animator* fade = hub->anim_image_warp.get()) fade->Play("Locate");
    start_routine(Warp_in_time(0.3f));
    GameUI* ui = scr_GameUI.get();
    if (ui) set_shown(ui->mapUI.mini_map_black, false);
    message_manager.Hide_Message();
    hide_goal_arrow(false);
    if (ui) ui->set_enabled(true);
}

// Cone hits and waypoints count only while the clock runs, and other texts are ignored. A counter
// of 3 ends the drive on the third hit.
void Driving_School_exam::Take_Message(std::string text) {
    if (!valid_exam()) return;
    if (text == "Bump_cone") {
        if (!isStartTimer) return;
        cone_count -= 1;
        if (Text* t = text_cones.get()) t->text = text_of(6) + ": " + std::to_string(cone_count);
        if (Animator* a = anim_cones_text.get()) a->Play("Bump");
        if (cone_count <= 0) {
            stop_drive(true);
            log_info("Driving exam {}: the cone allowance is used up", cur_exam);
        }
    } else if (text == "next_way_point") {
        // A car still rolling after a stop must not drive the exam to a pass.
        if (isStartTimer) next_way_point();
    }
}

// After the last waypoint there is no object at the new index, so the arrow is hidden and Update
// reads the index as the finish.
void Driving_School_exam::next_way_point() {
    Driving_school_requirements& r = req();
    cur_waypoint += 1;
    UI_element* hub = scr_UI_element.get();
    LookAtTargetController* arrow = hub ? hub->scr_arrow.get() : nullptr;
    GameObject* w = static_cast<size_t>(cur_waypoint) < r.way_trigger_points.size()
                        ? r.way_trigger_points[static_cast<size_t>(cur_waypoint)].get()
                        : nullptr;
    if (w) {
        w->set_active(true);
        if (arrow) arrow->SetTarget(w->transform(), true);
    } else if (arrow) {
        arrow->game_object()->set_active(false);
    }
    if (!has_parking(cur_exam)) return;
    auto spot = [&](size_t i, bool on) {
        if (i < r.parking_places.size()) set_shown(r.parking_places[i], on);
    };
    // 2 and 11 are the same numbers as in Update's parking test and must change together with it.
    // Reaching 3 means the first task is done, so its panel and spot are hidden again.
    if (cur_waypoint == 2) {
        set_shown(parking_panel(), true);
        spot(0, true);
    } else if (cur_waypoint == 3) {
        set_shown(parking_panel(), false);
        spot(0, false);
    } else if (cur_waypoint == 11) {
        set_shown(parking_panel(), true);
        parking.GetRayPoints(car_ray_points);
        spot(1, true);
    }
}

// The licence state is written here, before the vehicle has stopped, so the pass is already
// recorded if the place is left while the popup shows.
void Driving_School_exam::Finish() {
    if (GameObject* panel = parking_panel()) {
        panel->set_active(false);
        panel->transform()->set_parent(transform(), false);
    }
    message_manager.Hide_Message();
    Prefs::set_int(Driving_School_room::licence_key(cur_exam), Driving_School_room::kPassed);
    if (UI_element* hub = scr_UI_element.get()) hub->Congratulation(1, 0, 0);
    isFinish = true;
    log_info("Driving exam {}: passed", cur_exam);
}

Routine Driving_School_exam::destr() {
    co_await wait_seconds(0.5f);
    if (GameUI* ui = scr_GameUI.get()) {
        ui->set_enabled(false);
        set_shown(ui->panels.miniMap, false);
        set_shown(ui->panels.playerControl, false);
        set_shown(ui->panels.vehicleControl, false);
    }
    set_shown(failed_panel(), true);
    // The cone counter tells the two fails apart: 0 or less picks text 0, while running out of
    // time with 2 hits left picks text 1.
    if (Text* t = text_fail_description.get()) t->text = text_of(cone_count <= 0 ? 0 : 1);
}

// Ids 0 and 3 both lead back to the city and 1 retries. The last block runs for every id and
// brings back the minimap and GameUI, which destr switched off.
void Driving_School_exam::Button_exam(int id) {
    if (id == 0 || id == 3) {
        UI_element* hub = scr_UI_element.get();
        if (hub)
            if (Animator* fade = hub->anim_image_warp.get()) fade->Play("Locate");
        start_routine(Warp_in_time(0.3f));
        if (GameUI* ui = scr_GameUI.get()) set_shown(ui->mapUI.mini_map_black, false);
        message_manager.Hide_Message_fail();
        hide_goal_arrow(false);
    } else if (id == 1) {
        Restart_exam();
    }
    if (GameUI* ui = scr_GameUI.get()) {
        set_shown(ui->panels.miniMap, true);
        ui->set_enabled(true);
    }
}

void Driving_School_exam::Skip_talk() {
    if (cur_exam == 0 && camera_manager.cur_cam >= 0 &&
        static_cast<size_t>(camera_manager.cur_cam) < camera_manager.cameras.size() && camera_manager.isWork)
        camera_manager.Stop_Lerp_Camera(camera_manager.cur_cam);
}

// Must run before this object is destroyed: back under its transform the panels go with it instead
// of staying in the HUD. Running it twice only sets the same parent again, as when Restart_exam
// falls back to Warp_in_time.
void Driving_School_exam::panels_home() {
    for (GameObject* p : {parking_panel(), exam_panel(), failed_panel()})
        if (p) p->transform()->set_parent(transform(), false);
}

// The next place is built before this one is destroyed, so the vehicle, player, city door and
// attempt count can be handed over. If it cannot be built, the player goes back to the city
// without a delay.
void Driving_School_exam::Restart_exam() {
    panels_home();
    UI_element* hub = scr_UI_element.get();
    if (hub)
        if (Animator* fade = hub->anim_image_warp.get()) fade->Play("Location_very_long_disable");
    Template* t = Resources::load_template(kExamPlace);
    GameObject* place = t ? instantiate(t, transform()->position(), Quat{1, 0, 0, 0}) : nullptr;
    if (!place) {
        log_error("Driving exam: no exam place to retry in; back to the city");
        start_routine(Warp_in_time(0));
        return;
    }
    Transform* wp = place->transform()->find("WarpPoint");
    Warp_Room* door = wp ? wp->game_object()->get_component<Warp_Room>() : nullptr;
    if (door) {
        // Passed on because the next attempt's Warp_in_time finds the city door through its own
        // door's Point2.
        if (const Warp_Room* mine = scr_Warp_Room.get()) door->Point2 = mine->Point2;
        if (Transform* circle = wp->find("Enter_Circle"))
            if (auto* mesh = circle->get_component<MeshRenderer>()) mesh->set_enabled(false);
        door->isWarp = false;
        door->_resp = true;
        // The next place's Start takes its player from this door, so it has to be set before that
        // Start runs.
        door->player = player;
    }
    if (hub) hub->temp_room = place;
    if (auto* next = place->get_component<Driving_School_exam>()) {
        next->exam_vehicle = exam_vehicle;
        next->restart_value = restart_value + 1;
        // The vehicle is the next attempt's now: this place must not take it down with it.
        exam_vehicle = nullptr;
    }
    clean_end_ = true;
    destroy(game_object());
    if (GameObject* p = player.get(); p && wp)
        p->transform()->set_position_and_rotation(wp->position(), wp->rotation());
}

// The city door is prepared before the player is put at it. Without that door the player is not
// moved, but the panels, vehicle and place are still removed.
Routine Driving_School_exam::Warp_in_time(float timer) {
    co_await wait_seconds(timer);
    const Warp_Room* mine = scr_Warp_Room.get();
    GameObject* city_door = mine ? mine->Point2.get() : nullptr;
    Warp_Room* door = city_door ? city_door->get_component<Warp_Room>() : nullptr;
    if (door) {
        door->isWarp = false;
        door->_resp = true;
        door->player = player;
    }
    if (Warp_Room* me = scr_Warp_Room.get()) me->MeshWarp2_Disabled();
    if (GameObject* p = player.get(); p && city_door)
        p->transform()->set_position_and_rotation(city_door->transform()->position(),
                                                  city_door->transform()->rotation());
    panels_home();
    if (UI_element* hub = scr_UI_element.get()) set_shown(hub->image_drive_vehicle, false);
    if (GameObject* v = exam_vehicle.get()) destroy(v);
    // Has to be set before destroy, so that OnDestroy returns early and does not repeat the
    // cleanup done above.
    clean_end_ = true;
    destroy(game_object());
}

void Driving_School_exam::OnDestroy() {
    // Left some other way (the door of a car exam): nothing of the exam may stay in the HUD or the city.
    if (clean_end_) return;
    if (valid_exam() && !isFinish)
        log_info("Driving exam {}: left before the end; the licence stays as it was", cur_exam);
    // Panels already under the place go with it; those still in the HUD need a destroy of their
    // own.
    for (GameObject* p : {parking_panel(), exam_panel(), failed_panel()})
        if (p && !under(p->transform(), transform())) destroy(p);
    if (GameObject* v = exam_vehicle.get()) destroy(v);
    hide_goal_arrow(true);
    if (GameUI* ui = scr_GameUI.get()) ui->set_enabled(true);
}

}  // namespace qn
