/*
 * Runs a shift of taxi fares as a small state machine. Start sets the shift up and enters step -1,
 * where it waits for the player to get into the car; after that Steps goes 0, 1, 2, 3 and back to
 * 0 once per fare: drive to the pickup, boarding, drive to the drop-off, getting out. Update
 * watches the parking check in steps 0 and 2, while in steps 1 and 3 the passenger's callback
 * moves things on. FinishMission pays the total and destroys the object, and finished_ keeps
 * routines and callbacks that come later from acting.
 */
#include "jobs/taxi/Taxi_Work.hpp"

#include "city/people/Car_sit_AI.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/shared/Shown.hpp"
#include "core/timers/Timer_UI.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/WheelCollider.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicles/CarController.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/parking/Parking_manager.hpp"
#include "player/vehicles/CarComponents.hpp"

#include <algorithm>
#include <string>

namespace qn {

void Taxi_Work::bind(Binder<Taxi_Work>& b) {
    b.field("cur_step", &Taxi_Work::cur_step);
    b.field("id_points", &Taxi_Work::id_points);
    b.field("last_point", &Taxi_Work::last_point);
    b.field("start_carPoint", &Taxi_Work::start_carPoint);
    b.field("parking_place", &Taxi_Work::parking_place);
    b.field("scr_passager", &Taxi_Work::scr_passager);
    b.field("aSource_addMoney", &Taxi_Work::aSource_addMoney);
    b.field("timer", &Taxi_Work::timer);
    b.field("message_manager", &Taxi_Work::message_manager);
    b.field("isTest", &Taxi_Work::isTest);
    b.field("test_pos_passager", &Taxi_Work::test_pos_passager);
    b.field("test_pos_parking", &Taxi_Work::test_pos_parking);
    b.field("event_addCountPassager", &Taxi_Work::event_addCountPassager);
    b.field("event_addMoney", &Taxi_Work::event_addMoney);
    b.field("isCameraGetIn", &Taxi_Work::isCameraGetIn);
    b.field("isParking", &Taxi_Work::isParking);
    b.field("money_total", &Taxi_Work::money_total);
    b.field("count_passager", &Taxi_Work::count_passager);
    b.field("passager_persent", &Taxi_Work::passager_persent);
    b.field("vehicle", &Taxi_Work::vehicle);
    // Writing MoneyTotal adds a fare to the total instead of replacing it, since the setter goes
    // through set_MoneyTotal.
    b.property<int>(
        "MoneyTotal", [](const Taxi_Work& t) { return t.money_total; },
        [](Taxi_Work& t, int v) { t.set_MoneyTotal(v); });
    b.op("Steps", &Taxi_Work::Steps);
    b.op("Parking", &Taxi_Work::Parking);
    b.op("SwitchCameraPassagerSitOut", &Taxi_Work::SwitchCameraPassagerSitOut);
    b.op("GeneratePoints", &Taxi_Work::GeneratePoints);
    b.op("SetParkingPasagerPos", &Taxi_Work::SetParkingPasagerPos);
    b.op("NextPassager", &Taxi_Work::NextPassager);
    b.op("FinishMission", &Taxi_Work::FinishMission);
}

// A tenth of the distance plus a level bonus, capped at 80. Levels 0 and 1 add nothing, 2 adds 5,
// 3 adds 10, and other levels use 6 * level + 10: at level 4 a distance of 300 gives 30 + 34 = 64.
int Taxi_Work::fare(float stops_distance, int level) {
    int bonus = 0;
    if (level == 2) bonus = 5;
    else if (level == 3) bonus = 10;
    else if (level != 0 && level != 1) bonus = 6 * level + 10;
    return std::min(round_to_int(stops_distance * 0.1f) + bonus, 80);
}

// At factor 1, 200 units give 44 seconds; the cap of 70 is reached at about 318 units.
float Taxi_Work::pickup_seconds(float distance, float factor) { return std::min(distance * 0.22f * factor, 70.0f); }

float Taxi_Work::dropoff_seconds(float distance, float factor) { return std::min(distance * 0.15f * factor, 70.0f); }

// Shrinks the time as fares are completed: 1 fare gives 1.0, 4 give about 0.67, and from 7 on the
// floor of 0.4 holds.
float Taxi_Work::time_factor(int fares) {
    return clamp(1 - inverse_lerp(1, 10, static_cast<float>(fares)), 0.4f, 1.0f);
}

// The number after the prefix stays between 10 and 50: a total of 100 gives 8, raised to 10 and so
// "04010", while 1000 gives 80, lowered to 50 and so "04050".
std::string Taxi_Work::progress_code(int total) {
    return "040" + std::to_string(cut(clamp(0.08f * static_cast<float>(total), 10.0f, 50.0f)));
}

void Taxi_Work::set_MoneyTotal(int v) {
    money_total += v;
    ++count_passager;
    event_addCountPassager.invoke(Arg(count_passager));
    event_addMoney.invoke(Arg(money_total));
    if (AudioSource* a = aSource_addMoney.get()) a->Play();
}

// Being on foot is read from the player camera being enabled; with no such camera the answer is
// false, as if the player sat in the car.
bool Taxi_Work::on_foot() const {
    const PlayerCamera* p = scr_PlayerCamera.get();
    return p && p->enabled();
}

Transform* Taxi_Work::stop(int index) const {
    Transform* s = start_carPoint.get();
    return s && index >= 0 && index < s->child_count() ? s->get_child(index) : nullptr;
}

Transform* Taxi_Work::parking_point(int index) const {
    if (isTest) {
        return index >= 0 && static_cast<size_t>(index) < test_pos_parking.size()
                   ? test_pos_parking[static_cast<size_t>(index)].get()
                   : nullptr;
    }
    return stop(index);
}

// Outside test mode the passenger waits at the stop's first child; a stop without children gives
// null and SetParkingPasagerPos then leaves the passenger in place.
Transform* Taxi_Work::passenger_point(int index) const {
    if (isTest) {
        return index >= 0 && static_cast<size_t>(index) < test_pos_passager.size()
                   ? test_pos_passager[static_cast<size_t>(index)].get()
                   : nullptr;
    }
    Transform* s = stop(index);
    return s && s->child_count() > 0 ? s->get_child(0) : nullptr;
}

void Taxi_Work::set_kinematic(const Ref<Rigidbody>& body, bool on) {
    if (Rigidbody* rb = body.get()) rb->set_is_kinematic(on);
}

void Taxi_Work::show_parking_panel() {
    if (Parking_manager* pm = scr_parking_manager.get()) set_shown(pm->panel_parking, true);
}

void Taxi_Work::place_car_at_start() {
    GameObject* car = vehicle.get();
    const Transform* at = start_carPoint.get();
    if (!car || !at) return;
    car->transform()->set_position_and_rotation(at->position(), at->rotation());
    // Speed left over from before would carry the car off the start point.
    if (Rigidbody* rb = car_body.get()) {
        rb->set_velocity({0, 0, 0});
        rb->set_angular_velocity({0, 0, 0});
    }
}

void Taxi_Work::Start() {
    SetupMission();
    // SetupMission may have aborted, which sets finished_; no step may run then.
    if (!finished_) Steps(-1);
}

void Taxi_Work::abort(const char* why) {
    log_error("Taxi_Work: {}; the shift does not start", why);
    finished_ = true;
    if (UI_element* hub = scr_UI_element.get()) {
        hub->Enable_Warps(true);
        hub->isMission = false;
    }
    game_object()->app().destroy(game_object());
}

void Taxi_Work::SetupMission() {
    GameObject* cam = main_camera_object();
    if (!cam) {
        abort("no main camera");
        return;
    }
    // The hub is stored before the checks below, because abort uses it to open the warps again.
    scr_UI_element = cam->get_component<UI_element>();
    scr_parking_manager = cam->get_component<Parking_manager>();
    UI_element* hub = scr_UI_element.get();
    // The car is the second entry of player_vehicles, so a list of one counts as no car.
    GameObject* car = hub && hub->player_vehicles.size() > 1 ? hub->player_vehicles[1].get() : nullptr;
    car_components = car ? car->get_component<CarComponents>() : nullptr;
    if (!hub || !car_components) {
        abort(hub ? "the player has no car" : "no HUD hub on the main camera");
        return;
    }
    if (!start_carPoint || start_carPoint->child_count() < 2) {
        // With fewer than two stops no fare can be drawn.
        abort("fewer than two stops");
        return;
    }
    vehicle = car;
    camera_get_in = car_components->camera_get_in_right;
    isParking = false;
    scr_VehicleCamera = cam->get_component<VehicleCamera>();
    scr_PlayerCamera = cam->get_component<PlayerCamera>();
    scr_GameUI = cam->get_component<GameUI>();
    playerCamera = cam->transform();
    car_body = car->get_component<Rigidbody>();
    if (on_foot()) place_car_at_start();
    if (hub->anim_image_warp) hub->anim_image_warp->Play("Locate_Disable");
    if (Car_sit_AI* p = scr_passager.get()) {
        p->SetCAllbackSitOut([this] { SwitchCameraPassagerSitOut(); });
        passager_body = p->get_component<Rigidbody>();
        // The passenger and the marker leave the shift's object for its parent while the shift
        // runs; FinishMission puts them back under it before destroying it.
        p->transform()->set_parent(transform()->parent());
    } else {
        log_error("Taxi_Work: no passenger in the shift");
    }
    if (GameObject* place = parking_place.get()) place->transform()->set_parent(transform()->parent());
    bind_wheels();
    hub->Enable_Warps(false);
    hub->isMission = true;
}

void Taxi_Work::bind_wheels() {
    Parking_manager* pm = scr_parking_manager.get();
    GameObject* car = vehicle.get();
    if (!pm || !car) {
        log_error("Taxi_Work: no parking check on the main camera");
        return;
    }
    std::vector<Ref<Transform>> points;
    Transform* wheels = car->transform()->find("Wheels");
    // Looks for each wheel by its first name and then by the plain one. The order is FR, FL, BR,
    // BL.
    for (const auto& [lod, plain] :
         {std::pair{"Whell_lod_FR", "FR"}, {"Whell_lod_FL", "FL"}, {"Whell_lod_BR", "BR"}, {"Whell_lod_BL", "BL"}}) {
        Transform* w = wheels ? wheels->find(lod) : nullptr;
        if (!w && wheels) w = wheels->find(plain);
        if (w) points.emplace_back(w);
    }
    if (points.size() < 4) {
        // A car built without the named wheel group: its wheel colliders stand where the wheels are.
        points.clear();
        if (const CarController* cc = car->get_component<CarController>())
            for (const Ref<WheelCollider>& w : cc->wheels)
                if (w && points.size() < 4) points.emplace_back(w->transform());
        if (points.size() < 4) log_error("Taxi_Work: the car has {} wheels to park by", points.size());
    }
    pm->SetRayPoints(points);
    pm->Start();
}

void Taxi_Work::Steps(int id_step) {
    if (finished_) return;
    cur_step = id_step;
    GameUI* ui = scr_GameUI.get();
    Timer_UI* t = timer.get();
    switch (id_step) {
        case -1:
            if (!on_foot()) {
                Steps(0);
                return;
            }
            place_car_at_start();
            message_manager.cur_id_text = -1;
            message_manager.SendMessage_text(false, this, 0, false);
            break;
        case 0:
            // Done while the timer object is still inactive: it is hung beside the money text on
            // the HUD, and running out is tied to FinishMission.
            if (t && !t->game_object()->active_self()) {
                Text* money = scr_UI_element ? scr_UI_element->text_player_money.get() : nullptr;
                t->SetParentTo(money ? money->transform()->parent() : nullptr, true);
                t->SetCAllbackTimerGone([this] { FinishMission(); }, this);
            }
            if (t) t->Pause(false);
            if (ui) ui->isHide_Controls = false;
            GeneratePoints();
            set_shown(parking_place, true);
            set_kinematic(car_body, false);
            isParking = true;
            show_parking_panel();
            message_manager.cur_id_text = 0;
            message_manager.SendMessage_text(false, this, 0, false);
            break;
        case 1:
            if (t) t->Pause(true);
            if (ui) ui->isHide_Controls = true;
            set_shown(parking_place, false);
            // The passenger's body is handed to physics for the walk while the car is held still,
            // so that it cannot be pushed away from the person boarding.
            set_kinematic(passager_body, false);
            set_kinematic(car_body, true);
            // Reset before the walk is requested, as the callback sets boarding_seen_ and
            // check_boarding counts its half second from here.
            boarding_seen_ = false;
            boarding_since_ = Time::time();
            if (Car_sit_AI* p = scr_passager.get(); p && !p->Sit_toCar_path(car_components.get())) {
                log_error("Taxi_Work: the passenger has no way to the car's door; it boards at once");
                p->Sit_transition_right(car_components.get());
            }
            message_manager.Hide_Message();
            break;
        case 2: {
            const Transform* drop = parking_point(id_points[1]);
            const GameObject* car = vehicle.get();
            if (t) {
                t->Pause(false);
                const float d = drop && car ? distance(drop->position(), car->transform()->position()) : 0;
                // The countdown is not restarted: this adds seconds for the way from where the car
                // stands now, 15 for 100 units at factor 1.
                t->Add_time(dropoff_seconds(d, passager_persent));
            }
            if (ui) ui->isHide_Controls = false;
            set_shown(parking_place, true);
            set_kinematic(car_body, false);
            set_kinematic(passager_body, true);
            isParking = true;
            show_parking_panel();
            if (GameObject* place = parking_place.get(); place && drop)
                place->transform()->set_position_and_rotation(drop->position(), drop->rotation());
            message_manager.SendMessage_text(false, this, 0, false);
            break;
        }
        case 3:
            if (t) t->Pause(true);
            if (ui) ui->isHide_Controls = true;
            set_shown(parking_place, false);
            set_kinematic(car_body, true);
            if (Car_sit_AI* p = scr_passager.get()) p->Out_Transition();
            message_manager.Hide_Message();
            break;
        default: break;
    }
}

void Taxi_Work::GeneratePoints() {
    const int n = start_carPoint ? start_carPoint->child_count() : 0;
    // With a single stop the loop that looks for a different drop-off would never end.
    if (n < 2) return;
    // Outside test mode the first pickup is never stop 0, because last_point starts at 0.
    int pickup = random_int(0, n - 1);
    while (pickup == last_point) pickup = random_int(0, n - 1);
    int drop = random_int(0, n - 1);
    while (drop == pickup) drop = random_int(0, n - 1);
    // The fixed pair is set after the draw, so test mode still needs two real stops.
    if (isTest) {
        pickup = 0;
        drop = 1;
    }
    id_points = {pickup, drop};
    // The next pickup is drawn away from where this fare ends: the car will stand there.
    last_point = drop;
    SetParkingPasagerPos(pickup);
    set_kinematic(passager_body, true);
    const Transform* at = parking_point(pickup);
    const GameObject* car = vehicle.get();
    const float d = at && car ? distance(at->position(), car->transform()->position()) : 0;
    // Pickup time is measured from the car's present position to the marker; a missing point or
    // car counts as distance 0 and gives 0 seconds.
    if (Timer_UI* t = timer.get()) t->StartTimer(true, pickup_seconds(d, passager_persent));
}

void Taxi_Work::SetParkingPasagerPos(int index) {
    if (const Transform* spot = parking_point(index); spot && parking_place)
        parking_place->transform()->set_position_and_rotation(spot->position(), spot->rotation());
    if (const Transform* wait = passenger_point(index); wait && scr_passager)
        scr_passager->transform()->set_position_and_rotation(wait->position(), wait->rotation());
}

void Taxi_Work::Parking() {
    Parking_manager* pm = scr_parking_manager.get();
    // Update_parking returning false means the car is parked. isParking is then cleared so that
    // the check stops, and steps 0 and 2 set it again.
    if (!isParking || !pm || pm->Update_parking()) return;
    isParking = false;
    pm->Hide_parking_panel();
    if (cur_step == 2) Steps(3);
    else if (cur_step == 0) Steps(1);
}

// Works as a toggle on isCameraGetIn. The first call switches the vehicle camera off and lets
// Update glide the view to camera_get_in; the second switches it back on and moves the shift
// forward, from boarding to the drive or from getting out to the next fare.
void Taxi_Work::SwitchCameraPassagerSitOut() {
    if (finished_) return;
    boarding_seen_ = true;
    VehicleCamera* vc = scr_VehicleCamera.get();
    if (!isCameraGetIn) {
        isCameraGetIn = true;
        if (vc) vc->set_enabled(false);
        return;
    }
    isCameraGetIn = false;
    if (vc) vc->set_enabled(true);
    if (cur_step == 3) start_routine(NextPassager());
    else if (cur_step == 1) Steps(2);
}

Routine Taxi_Work::NextPassager() {
    co_await wait_seconds(0.7f);
    if (UI_element* hub = scr_UI_element.get(); hub && hub->anim_image_warp) hub->anim_image_warp->Play("Locate");
    co_await wait_seconds(0.3f);
    // The player may have left the car during the waits above, and the shift must not pay or draw
    // another fare after it has ended.
    if (finished_) co_return;
    if (Timer_UI* t = timer.get()) t->Pause(false);
    const Transform* a = parking_point(id_points[0]);
    const Transform* b = parking_point(id_points[1]);
    const float d = a && b ? distance(a->position(), b->position()) : 0;
    // The fare uses the distance between the two stops, not the way driven, and has to be worked
    // out before Steps(0) draws new id_points.
    set_MoneyTotal(fare(d, Prefs::get_int("Taxilvl")));
    // count_passager already includes this fare: after the first the factor is still 1, after the
    // second it is about 0.89.
    passager_persent = time_factor(count_passager);
    Steps(0);
}

void Taxi_Work::check_boarding() {
    // A passenger whose walk to the door was given up (something in the way) boards at the door at once.
    Car_sit_AI* p = scr_passager.get();
    if (!p || boarding_seen_ || p->walking_to_door() || p->gettingOnCar) return;
    // Half a second of grace gives the walk time to begin before its absence counts as a failure.
    if (Time::time() - boarding_since_ < 0.5f) return;
    log_error("Taxi_Work: the passenger could not reach the car; it boards at the door at once");
    boarding_seen_ = true;
    p->Sit_transition_right(car_components.get());
}

void Taxi_Work::Update() {
    if (finished_) return;
    // Covers a fraction of the remaining way each frame: at 0.02 seconds that is 0.4 for position
    // and 0.3 for rotation, so the camera slows as it nears camera_get_in.
    if (isCameraGetIn) {
        Transform* cam = playerCamera.get();
        const Transform* to = camera_get_in.get();
        if (cam && to) {
            const float dt = Time::delta_time();
            cam->set_position(lerp(cam->position(), to->position(), dt * 20));
            cam->set_rotation(slerp(cam->rotation(), to->rotation(), dt * 15));
        }
    }
    if (cur_step == 0 || cur_step == 2) {
        Parking();
    } else if (cur_step == -1) {
        const VehicleCamera* vc = scr_VehicleCamera.get();
        if (vc && vc->enabled()) Steps(0);
    } else if (cur_step == 1) {
        check_boarding();
    }
    // Step -1 is left out because the player is expected to be on foot then.
    if (cur_step >= 0 && on_foot()) FinishMission();
}

void Taxi_Work::FinishMission() {
    // The countdown and the player leaving the car may both end the shift in one frame: it ends once.
    if (finished_) return;
    finished_ = true;
    if (Car_sit_AI* p = scr_passager.get()) p->transform()->set_parent(transform());
    if (GameObject* place = parking_place.get()) place->transform()->set_parent(transform());
    // The shift can end in step 1 or 3, while the car is held still; it must be drivable again.
    set_kinematic(car_body, false);
    // The get-in view may have switched the vehicle camera off; it comes back on only if the
    // player still has a current vehicle.
    if (UI_element::player_vehicles_current)
        if (VehicleCamera* vc = scr_VehicleCamera.get()) vc->set_enabled(true);
    if (Parking_manager* pm = scr_parking_manager.get()) pm->Hide_parking_panel();
    if (GameUI* ui = scr_GameUI.get()) ui->isHide_Controls = false;
    if (Timer_UI* t = timer.get()) {
        t->EnableTimer(false);
        t->SetParentTo(transform(), false);
    }
    UI_element* hub = scr_UI_element.get();
    if (money_total <= 0) {
        if (!UI_element::player_vehicles_current) {
            message_manager.Hide_Message_fail();
        } else {
            message_manager.SendMessage_text_fail(2);
            message_manager.Send_Advise(3);
        }
    } else {
        if (hub && Prefs::get_float("Taxiexp") == 0) hub->Congratulation(2, 0, 4);
        if (hub) hub->Congratulation(3, money_total, 0);
        // The total reaches the saved money here and nowhere earlier; set_MoneyTotal only counts
        // within the shift.
        Prefs::set_int("player_money", Prefs::get_int("player_money") + money_total);
        if (hub) hub->game_object()->send_message("Take_message_phone_work", Arg(progress_code(money_total)));
        Prefs::set_string("id_complete_aim", "0105");
        message_manager.Hide_Message();
    }
    if (hub) {
        hub->Enable_Warps(true);
        hub->isMission = false;
    }
    game_object()->app().destroy(game_object());
}

}  // namespace qn
