/*
 * Takes the player from standing at a vehicle's door handle to riding in it and back on foot. A
 * handle, found by trigger contact or by distance, shows the button; a press raises isGetIn on the
 * shared VehicleInputHub, and Update turns it into a request for a car or a bike. The request
 * obtains a route, FixedUpdate walks it, and its end sets isReady_to_getIn, after which
 * car_machine or bike_machine runs one step per frame, timed by the animator. The hub's isDriving
 * flag holds the player in the seat, and clearing it starts the way out. SetSitInCar and
 * SetGetOutFromCar skip the walk and the clips.
 */
#include "player/entry/DriveVehicle.hpp"

#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/maps/Radar_target.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/vehicles/BikeController.hpp"
#include "platform/vehicles/CarController.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/carrying/IK_Manager.hpp"
#include "player/entry/Path_find_at_car.hpp"
#include "player/vehicles/BikeComponents.hpp"
#include "player/vehicles/CarComponents.hpp"
#include "player/vehicles/DashboardInputs.hpp"
#include "player/walking/ThirdPersonCharacter.hpp"
#include "player/walking/ThirdPersonUserControl.hpp"

#include <string>

namespace qn {

namespace {

constexpr float kSettleSpeed = 500;   // degrees/s of the early climb-in turn
// A door handle's trigger stands only a hand's width out from the body: a player who walked up along
// the car, or stopped a step short of it, never touched it. A handle this far from the middle of the
// player's body counts as one they stand at.
constexpr float kHandleReach = 0.8f;  // m
constexpr float kReachHeight = 0.9f;  // m above the feet: the middle of the capsule

bool is_handle(const GameObject* o) { return o->compare_tag("HandleTrigger") || o->compare_tag("HandleTrigger_right"); }

// Climbs the given number of parents and returns null when the hierarchy is shorter than that, so
// callers must check the result.
Transform* ancestor(Transform* t, int levels) {
    for (int i = 0; t && i < levels; ++i) t = t->parent();
    return t;
}

// Keeps the yaw alone, so a player leaving a tilted vehicle stands upright while still facing the
// same way.
Quat heading_of(Quat q) { return euler(0, euler_angles(q).y, 0); }

void switch_on(Component* c, bool on) {
    if (c) c->set_enabled(on);
}

}  // namespace

void CharacterComponents::bind(RecordBinder<CharacterComponents>& b) {
    b.field("myRigidbody", &CharacterComponents::myRigidbody);
    b.field("myCollider", &CharacterComponents::myCollider);
    b.field("scr_IK_Manager", &CharacterComponents::scr_IK_Manager);
    b.field("myThirdPersonCharacter", &CharacterComponents::myThirdPersonCharacter);
    b.field("myThirdPersonUserControl", &CharacterComponents::myThirdPersonUserControl);
}

void DriveVehicle::bind(Binder<DriveVehicle>& b) {
    b.field("characterComponents", &DriveVehicle::characterComponents);
    b.field("playerCarStatus", &DriveVehicle::playerCarStatus);
    b.field("playerBikeStatus", &DriveVehicle::playerBikeStatus);
    b.field("gettingOnCar", &DriveVehicle::gettingOnCar);
    b.field("gettingOnBike", &DriveVehicle::gettingOnBike);
    b.field("isGetIn_Vehicle_Right_side", &DriveVehicle::isGetIn_Vehicle_Right_side);
    b.field("aClips_car", &DriveVehicle::aClips_car);
    b.field("way_trigger", &DriveVehicle::way_trigger);
    b.field("isCheckDistance_to_path", &DriveVehicle::isCheckDistance_to_path);
    b.field("isCanDrive", &DriveVehicle::isCanDrive);
    b.op("CanDrive", &DriveVehicle::CanDrive);
    b.op("SetGetOutFromCar", &DriveVehicle::SetGetOutFromCar);
    b.op("PressButt", &DriveVehicle::PressButt);
    b.static_reset(&DriveVehicle::reset_shared);
}

// Looks the hub up on first use and keeps it. While none is found the search repeats on each call,
// and callers have to cope with null.
VehicleInputHub* DriveVehicle::hub() {
    if (!hub_) hub_ = VehicleInputHub::find();
    return hub_.get();
}

// References already filled in by the scene are kept; the player's own components only fill the
// gaps. The cameras and the interface come from the main camera object, and without one they stay
// empty, which is why later uses test them.
void DriveVehicle::Start() {
    isCanDrive = true;
    CharacterComponents& cc = characterComponents;
    if (!cc.myRigidbody) cc.myRigidbody = get_component<Rigidbody>();
    if (!cc.myCollider) cc.myCollider = get_component<Collider>();
    if (!cc.scr_IK_Manager) cc.scr_IK_Manager = get_component<IK_Manager>();
    if (!cc.myThirdPersonCharacter) cc.myThirdPersonCharacter = get_component<ThirdPersonCharacter>();
    if (!cc.myThirdPersonUserControl) cc.myThirdPersonUserControl = get_component<ThirdPersonUserControl>();
    m_Animator = get_component<Animator>();
    if (GameObject* main = game_object()->app().main_camera_object()) {
        playerCamera = main->get_component<PlayerCamera>();
        vehicleCamera = main->get_component<VehicleCamera>();
        ui_ = main->get_component<GameUI>();
        if (GameUI* ui = ui_.get()) scr_DashboardInputs = dynamic_cast<DashboardInputs*>(ui->scr_DashboardInputs.get());
    }
    ASource_car.clear();
    // Both sources are made even when a clip is missing, so index 0 stays the opening sound and
    // index 1 the closing one for play_door.
    for (size_t i = 0; i < 2; ++i) {
        GameObject* o = game_object()->app().create_object(i == 0 ? "Door_open" : "Door_close", transform());
        AudioSource* s = o->add_component<AudioSource>();
        s->playOnAwake = false;
        if (i < aClips_car.size()) s->clip = aClips_car[i];
        ASource_car.emplace_back(s);
    }
    // Detached from the player so that it stays at the route point where it is placed instead of
    // travelling along with the walker. It is off until a request switches it on.
    if (BoxCollider* w = way_trigger.get()) {
        w->transform()->set_parent(nullptr);
        w->set_enabled(false);
    }
}

void DriveVehicle::show_button(bool on) {
    VehicleInputHub* h = hub();
    if (GameObject* b = h ? h->get_in_button.get() : nullptr) b->set_active(on);
}

// Passing false also ends a walk in progress, because door_path cancels when isCanDrive is off.
// Passing true with no handle recorded does not last: Update finds other_trigger empty and drops
// is_Trigger_Stay again.
void DriveVehicle::CanDrive(bool v) {
    isCanDrive = v;
    is_Trigger_Stay = v;
    show_button(v);
}

// Only raises the flag. Update acts on it later, and only if the player is at a handle and the
// hub's isDriving is set.
void DriveVehicle::PressButt() {
    if (VehicleInputHub* h = hub()) h->isGetIn = true;
    log_info("domting going on");
}

// False hands the body over to the boarding code: input, movement and collider go off and the
// rigidbody turns kinematic, so physics does not fight the positions written by approach and
// board. True gives it all back, and should come after the player has been moved clear of the
// vehicle.
void DriveVehicle::ComponentsStatus(bool active) {
    CharacterComponents& cc = characterComponents;
    switch_on(cc.myThirdPersonUserControl.get(), active);
    switch_on(cc.myThirdPersonCharacter.get(), active);
    if (Rigidbody* rb = cc.myRigidbody.get()) rb->set_is_kinematic(!active);
    switch_on(cc.myCollider.get(), active);
}

void DriveVehicle::OnTriggerEnter(Collider* other) {
    if (!other) return;
    GameObject* o = other->game_object();
    if (is_handle(o)) {
        enter_handle(other);
        // Real contact takes over from the distance check. With reached_ false, reach_handles will
        // not drop this handle; OnTriggerExit does that.
        reached_ = false;
    } else if (o->compare_tag("path_vehicle") && isMove_path && !path.empty()) {
        advance_path();
    }
}

void DriveVehicle::OnTriggerExit(Collider* other) {
    if (!other || !is_handle(other->game_object())) return;
    // Out of the trigger but still within reach of a handle: the button stays.
    if (Collider* near = idle_on_foot() ? handle_in_reach() : nullptr) {
        other_trigger = near;
        reached_ = true;
        return;
    }
    leave_handle();
}

// Remembers the handle even while driving is forbidden, but keeps the button hidden then, and a
// hidden button blocks requests in Update.
void DriveVehicle::enter_handle(Collider* handle) {
    other_trigger = handle;
    is_Trigger_Stay = true;
    if (isCanDrive) show_button(true);
}

void DriveVehicle::leave_handle() {
    show_button(false);
    other_trigger = nullptr;
    is_Trigger_Stay = false;
    reached_ = false;
}

// Returns the nearest enabled handle trigger around the middle of the body, or null. While the
// player is seated the own collider is off, so nothing is found. Distance is measured to the
// handle's transform and compared squared: handles at 0.5 m and 0.7 m give 0.25 and 0.49, and the
// first wins.
Collider* DriveVehicle::handle_in_reach() {
    Collider* own = characterComponents.myCollider.get();
    if (!own || !own->enabled()) return nullptr;
    const Vec3 at = transform()->position() + Vec3{0, kReachHeight, 0};
    const int n = Physics::OverlapSphereNonAlloc(at, kHandleReach, reach_found_, Physics::kAllLayers,
                                                 QueryTriggerInteraction::Collide);
    Collider* nearest = nullptr;
    float best = 0;
    for (int i = 0; i < n; ++i) {
        Collider* c = reach_found_[static_cast<size_t>(i)].get();
        // Empties the reused buffer as it goes, so it holds no colliders from this search
        // afterwards.
        reach_found_[static_cast<size_t>(i)] = nullptr;
        if (!c || !c->is_trigger() || !c->enabled() || !is_handle(c->game_object())) continue;
        const float d = sqr_distance(c->transform()->position(), at);
        if (!nearest || d < best) {
            nearest = c;
            best = d;
        }
    }
    return nearest;
}

// True only when no request, walk or ride is under way. The status fields are checked as well as
// the gettingOn flags because the two are changed at different moments of a ride.
bool DriveVehicle::idle_on_foot() const {
    return !gettingOnCar && !gettingOnBike && !isMove_path && playerCarStatus == PlayerCarStatus::Idle &&
           playerBikeStatus == PlayerBikeStatus::Idle;
}

void DriveVehicle::reach_handles() {
    // The boarding and the door walk keep the handle they started from.
    if (!idle_on_foot()) return;
    Collider* near = handle_in_reach();
    // Three cases: a new handle is taken and marked as found by distance, a handle found that way
    // is swapped for a nearer one, and it is given up once none is in reach. A handle held by
    // trigger contact has reached_ false and passes through untouched.
    if (near && !is_Trigger_Stay) {
        enter_handle(near);
        reached_ = true;
    } else if (near && reached_) {
        other_trigger = near;
    } else if (!near && reached_) {
        leave_handle();
    }
}

// Called back by the path finder with the route and the chosen side. Clearing isReady_to_getIn
// matters because it stays true after an earlier ride, and would let boarding start before the
// walk is done. Player input is off so that it does not compete with the steps made in
// FixedUpdate.
void DriveVehicle::Take_path(std::vector<Ref<Transform>> route, bool right) {
    path = std::move(route);
    isMove_path = true;
    id_path = 0;
    isReady_to_getIn = false;
    isSit_right = right;
    if (BoxCollider* w = way_trigger.get(); w && !path.empty() && path[0])
        w->transform()->set_position_and_rotation(path[0]->position(), Quat(1, 0, 0, 0));
    if (ThirdPersonUserControl* c = characterComponents.myThirdPersonUserControl.get()) c->isCanInput = false;
}

// Moves on to the next route point, or finishes the walk after the last one. With three points
// id_path goes 0, 1, 2, and the call that makes it 3 returns input to the player and sets
// isReady_to_getIn, which lets Update run the boarding.
void DriveVehicle::advance_path() {
    ++id_path;
    if (id_path < static_cast<int>(path.size())) {
        if (BoxCollider* w = way_trigger.get(); w && path[id_path])
            w->transform()->set_position_and_rotation(path[id_path]->position(), Quat(1, 0, 0, 0));
        return;
    }
    isMove_path = false;
    isReady_to_getIn = true;
    if (ThirdPersonUserControl* c = characterComponents.myThirdPersonUserControl.get()) c->isCanInput = true;
    switch_on(way_trigger.get(), false);
    path.clear();
}

// Drops the walk and the press that caused it, and gives input back. The button returns only if
// the player is still at a handle.
void DriveVehicle::cancel_path() {
    if (VehicleInputHub* h = hub()) {
        h->isGetIn = false;
        h->isDriving = false;
    }
    isMove_path = false;
    isReady_to_getIn = false;
    if (ThirdPersonUserControl* c = characterComponents.myThirdPersonUserControl.get()) c->isCanInput = true;
    switch_on(way_trigger.get(), false);
    if (is_Trigger_Stay) show_button(true);
}

// Watches a running walk for its ways to end: driving becoming forbidden, the next point coming
// close, or the player pushing a movement control.
void DriveVehicle::door_path() {
    if (!isMove_path) return;
    if (!isCanDrive) {
        cancel_path();
        return;
    }
    if (isCheckDistance_to_path && id_path < static_cast<int>(path.size()) && path[id_path]) {
        // The distance is squared, so the limit of 1 means one metre; a player 0.8 m away has 0.64
        // and moves on.
        if (sqr_distance(path[id_path]->position(), transform()->position()) <= 1) advance_path();
        // The last point may just have ended the walk. Reading the controls after that could call
        // cancel_path and wipe the isReady_to_getIn flag that was just set.
        if (!isMove_path) return;
    }
    const int mode = hub() ? hub()->control_mode : VehicleInputHub::platform_control_mode();
    float h = 0, v = 0;
    if (mode == VehicleInputHub::kKeyboard) {
        h = Input::get_axis("Horizontal");
        v = Input::get_axis("Vertical");
    } else if (mode == VehicleInputHub::kTouch) {
        h = Input::get_axis("HorizontalJoystick");
        v = Input::get_axis("VerticalJoystick");
    } else {
        // In other control modes movement input does not interrupt the walk.
        return;
    }
    if (h != 0 || v != 0) cancel_path();
}

void DriveVehicle::FixedUpdate() {
    // The direction is normalised, so the walking input is equally strong far from a point and
    // close to it. The index and the point are checked first, since a route may contain an empty
    // reference.
    if (!isMove_path || id_path >= static_cast<int>(path.size()) || !path[id_path]) return;
    if (ThirdPersonCharacter* c = characterComponents.myThirdPersonCharacter.get())
        c->Move(normalized(path[id_path]->position() - transform()->position()), false, false);
}

// The machines run before new requests are looked at, so a request made in this frame cannot start
// boarding until a later one, after its walk.
void DriveVehicle::Update() {
    reach_handles();
    door_path();
    // Both conditions are needed: the flag can stay true after a ride, while gettingOnCar and
    // gettingOnBike say whether a ride is still in progress.
    if (isReady_to_getIn) {
        if (gettingOnCar)
            car_machine();
        else if (gettingOnBike)
            bike_machine();
    }
    if (!is_Trigger_Stay) return;
    Collider* trigger = other_trigger.get();
    if (!trigger) {
        is_Trigger_Stay = false;
        return;
    }
    VehicleInputHub* h = hub();
    if (!h || !h->isDriving) return;
    GameObject* button = h->get_in_button.get();
    // A hub without a button counts as having it shown, so the press alone decides.
    const bool button_on = !button || button->active_self();
    if (h->isGetIn && button_on) {
        Transform* up2 = ancestor(trigger->transform(), 2);
        if (CarComponents* car = up2 ? up2->get_component<CarComponents>() : nullptr) request_car(car);
    }
    // The button and the flag are read afresh because request_car clears isGetIn on success and on
    // failure alike, which keeps one press from also starting a bike request. A bike's handle sits
    // three levels below its BikeComponents, a car's two.
    if (h->isGetIn && (!button || button->active_self())) {
        Transform* up3 = ancestor(trigger->transform(), 3);
        if (BikeComponents* bike = up3 ? up3->get_component<BikeComponents>() : nullptr) request_bike(bike);
    }
}

// Everything boarding needs is checked before any state changes, on both sides, because the side
// is not known until the route is found. A car that lacks a part leaves the player on foot.
void DriveVehicle::request_car(CarComponents* car) {
    VehicleInputHub* h = hub();
    if (!car->sitPoint || !car->sitPoint_right || !car->handleTrigger || !car->handleTrigger_right) {
        log_error("DriveVehicle: '{}' has no seat or door handle to take; the player stays on foot", car->object_name());
        cancel_path();
        h->isGetIn = false;
        return;
    }
    carComponents = car;
    switch_on(way_trigger.get(), true);
    auto cb = [this](Path_find_at_car::Route route, bool right) { Take_path(std::move(route), right); };
    // A taxi uses the right-door search. The callback runs Take_path, and the code below reads
    // isSit_right from it, so the callback must have been called by the time the search returns
    // true.
    const bool found = car->isTaxi
                           ? Path_find_at_car::GetIn_Right_door(car->path_points, car->transform(), transform(), cb)
                           : Path_find_at_car::GetIn(car->path_points, car->transform(), transform(), cb);
    if (!found) {
        log_error("DriveVehicle: no door path round '{}'; the player stays on foot", car->object_name());
        cancel_path();
        return;
    }
    m_CarController = car->get_component<CarController>();
    VehicleRigidbody = m_CarController ? car->get_component<Rigidbody>() : nullptr;
    if (Animator* a = m_Animator.get()) a->SetBool("IsRight_side_Vehicle", isSit_right);
    // Seat, handle and camera point have to come from the same side, since the boarding steps use
    // them together.
    sitPoint = isSit_right ? car->sitPoint_right : car->sitPoint;
    handleTrigger = isSit_right ? car->handleTrigger_right : car->handleTrigger;
    camera_get_in = isSit_right ? car->camera_get_in_right : car->camera_get_in_left;
    gettingOnCar = true;
    gettingOnBike = false;
    show_button(false);
    h->isGetIn = false;
}

// Follows the same course as request_car, but a bike has one seat for both sides, so only the
// handle depends on isSit_right. The IK points are stored here for set_ik to use during the ride.
void DriveVehicle::request_bike(BikeComponents* bike) {
    VehicleInputHub* h = hub();
    if (!bike->sitPoint || !bike->handleTrigger || !bike->handleTriggerRight) {
        log_error("DriveVehicle: '{}' has no seat or handle to take; the player stays on foot", bike->object_name());
        cancel_path();
        h->isGetIn = false;
        return;
    }
    if (GameUI* ui = ui_.get()) ui->isDriver = true;
    bikeComponents = bike;
    switch_on(way_trigger.get(), true);
    auto cb = [this](Path_find_at_car::Route route, bool right) { Take_path(std::move(route), right); };
    if (!Path_find_at_car::GetIn(bike->path_points, bike->transform(), transform(), cb)) {
        log_error("DriveVehicle: no path round '{}'; the player stays on foot", bike->object_name());
        cancel_path();
        return;
    }
    m_TwoWheelerController = bike->get_component<BikeController>();
    if (Animator* a = m_Animator.get()) a->SetBool("IsRight_side_Vehicle", isSit_right);
    handleTrigger = isSit_right ? bike->handleTriggerRight : bike->handleTrigger;
    sitPoint = bike->sitPoint;
    IK_points = bike->IK_points;
    gettingOnCar = false;
    gettingOnBike = true;
    show_button(false);
    h->isGetIn = false;
}

// Progress of the base layer's clip, where 1 means played through once. Without an animator it
// returns 1, so the steps that wait for a clip pass on instead of holding the player for good.
float DriveVehicle::state_time() const {
    const Animator* a = m_Animator.get();
    return a ? a->GetCurrentAnimatorStateInfo(0).normalizedTime : 1.0f;
}

// Replays the current animator state from its beginning with no blend. The steps time themselves
// by state_time, and without this the finished clip's value of 1 or more would make the next step
// end at once.
void DriveVehicle::restart() {
    if (Animator* a = m_Animator.get()) a->CrossFade(a->GetCurrentAnimatorStateInfo(0).shortNameHash, 0, -1, 0);
}

// Moves a limited amount per frame without passing the target, so it has to be called each frame
// until the step ends.
void DriveVehicle::approach(Transform* point) {
    if (!point) return;
    Transform* t = transform();
    const float dt = Time::delta_time();
    t->set_position(move_towards(t->position(), point->position(), kSeatMoveSpeed * dt));
    t->set_rotation(rotate_towards(t->rotation(), point->rotation(), kSeatTurnSpeed * dt));
}

// Covers a share of the remaining way each frame: at 0.02 s that is 0.4 of the distance and 0.3 of
// the turn, so it starts quickly and eases in. It moves the orbit camera's own transform, which
// car_machine frees by disabling PlayerCamera.
void DriveVehicle::camera_glide() {
    PlayerCamera* orbit = playerCamera.get();
    Transform* to = camera_get_in.get();
    if (!orbit || !to) return;
    Transform* cam = orbit->transform();
    const float dt = Time::delta_time();
    cam->set_position(lerp(cam->position(), to->position(), dt * 20));
    cam->set_rotation(slerp(cam->rotation(), to->rotation(), dt * 15));
}

void DriveVehicle::play_door(int index) {
    if (index < static_cast<int>(ASource_car.size()))
        if (AudioSource* s = ASource_car[index].get()) s->Play();
}

void DriveVehicle::set_ik(bool on) {
    IK_Manager* ik = characterComponents.scr_IK_Manager.get();
    if (!ik) return;
    // Gives an empty reference when switching off or when the list is too short, so goals from an
    // earlier ride do not linger. The list order is left hand, right hand, left foot, right foot.
    auto point = [&](size_t i) { return on && i < IK_points.size() ? IK_points[i] : Ref<Transform>(); };
    ik->IK_Goal_Stealing_LH = point(0);
    ik->IK_Goal_Stealing_RH = point(1);
    ik->IK_Goal_LF = point(2);
    ik->IK_Goal_RF = point(3);
    ik->isEnable_foot = on;
    ik->isEnable_hand = on;
}

// Casts a ray from the vehicle's middle to the candidate spot and 0.3 m past it, leaving room for
// the body: a spot 1.5 m away is tested over 1.8 m, so a wall at 1.7 m blocks it. The player and
// the vehicle being left are ignored; another vehicle blocks.
bool DriveVehicle::exit_free(Vec3 from, Vec3 to) const {
    const Vec3 d = to - from;
    const float len = magnitude(d);
    // Guards the division below, since a zero-length step has no direction.
    if (len <= 1e-4f) return true;
    for (const RaycastHit& hit : Physics::RaycastAll(from, d / len, len + 0.3f, Physics::kDefaultRaycastLayers,
                                                     QueryTriggerInteraction::Ignore)) {
        Collider* c = hit.collider.get();
        if (!c || c->game_object() == game_object()) continue;
        Component* rig = carComponents.get();
        // carComponents may still hold a car from an earlier ride, so the bike state decides which
        // vehicle counts as the player's own.
        if (gettingOnBike || playerBikeStatus != PlayerBikeStatus::Idle) rig = bikeComponents.get();
        if (rig && (c->get_component_in_parent<CarComponents>() == rig ||
                    c->get_component_in_parent<BikeComponents>() == rig))
            continue;
        return false;
    }
    return true;
}

// Tries the wanted handle first, then both handles, then the route points, and takes the first
// that is free. When all are blocked the wanted handle is used anyway, or the player's own
// position if there is none.
Vec3 DriveVehicle::exit_point(Transform* handle) const {
    std::vector<Transform*> sides{handle};
    Transform* body = nullptr;
    if (gettingOnBike || playerBikeStatus != PlayerBikeStatus::Idle) {
        if (BikeComponents* b = bikeComponents.get()) {
            body = b->transform();
            sides.push_back(b->handleTrigger.get());
            sides.push_back(b->handleTriggerRight.get());
            for (auto& p : b->path_points) sides.push_back(p.get());
        }
    } else if (CarComponents* c = carComponents.get()) {
        body = c->transform();
        sides.push_back(c->handleTrigger.get());
        sides.push_back(c->handleTrigger_right.get());
        for (auto& p : c->path_points) sides.push_back(p.get());
    }
    Vec3 spot = handle ? handle->position() : transform()->position();
    bool free = false;
    for (Transform* s : sides) {
        if (!s) continue;
        const Vec3 p = s->position();
        // Uses the vehicle's place at the candidate's height, which keeps the ray level: a handle
        // at y 0.5 is tested at 1.4 on both ends.
        const Vec3 centre = body ? Vec3{body->position().x, p.y + 0.9f, body->position().z} : p;
        if (exit_free(centre, p + Vec3{0, 0.9f, 0})) {
            spot = p;
            free = true;
            break;
        }
    }
    if (!free) log_error("DriveVehicle: every way out of the vehicle is blocked; the player steps out at the door");
    // Onto whatever ground lies under the spot, never left hanging at the handle's height.
    for (const RaycastHit& hit : Physics::RaycastAll(spot + Vec3{0, 1.5f, 0}, {0, -1, 0}, 6,
                                                     Physics::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore)) {
        Collider* c = hit.collider.get();
        if (!c || c->game_object() == game_object()) continue;
        // Vehicles do not count as ground, otherwise the player could be set on a roof or a
        // saddle.
        if (c->get_component_in_parent<CarComponents>() || c->get_component_in_parent<BikeComponents>()) continue;
        spot.y = hit.point.y;
        break;
    }
    return spot;
}

// The bike status must still be set when this is called, because exit_point uses it to choose
// between bike and car; callers reset it to Idle afterwards. Spot and heading are worked out
// before the player is detached.
void DriveVehicle::step_out(Transform* handle) {
    Transform* t = transform();
    const Vec3 spot = exit_point(handle);
    const Quat heading = heading_of(t->rotation());
    t->set_parent(nullptr);
    t->set_position_and_rotation(spot, heading);
}

// Attaches the player to the seat, turns the physics off and snaps to the handle, where the first
// clip begins. The state name follows the side, so Drive Car becomes Drive Car Right when
// IsRight_side_Vehicle is set; the request sets that parameter beforehand.
void DriveVehicle::board(Transform* seat, const char* status, const char* drive, const char* state) {
    transform()->set_parent(seat);
    ComponentsStatus(false);
    if (Transform* hdl = handleTrigger.get()) transform()->set_position_and_rotation(hdl->position(), hdl->rotation());
    restart();
    Animator* a = m_Animator.get();
    if (!a) return;
    a->SetFloat(status, 1);
    a->SetBool(drive, true);
    const std::string name = std::string(state) + (a->GetBool("IsRight_side_Vehicle") ? " Right" : "");
    a->Play(name, 0);
}

// Settings and target go in before the camera is enabled, so it does not start on the previous
// vehicle.
void DriveVehicle::follow(CameraViewSetting& settings, Component* rig) {
    VehicleCamera* vc = vehicleCamera.get();
    if (!vc) return;
    vc->Set_Settings(settings, rig);
    vc->Set_Target(rig->transform());
    vc->set_enabled(true);
}

// Advances one step per frame through opening, climbing in, closing, sitting, climbing out and
// closing again. Most steps wait for the clip to finish, then set the next CarStatus number and
// restart the state. If the car has disappeared, the player is detached and put back on foot at
// once.
void DriveVehicle::car_machine() {
    Animator* a = m_Animator.get();
    CarComponents* car = carComponents.get();
    if (!car) {
        log_error("DriveVehicle: the car in use is gone; the player is back on foot");
        gettingOnCar = false;
        playerCarStatus = PlayerCarStatus::Idle;
        transform()->set_parent(nullptr);
        ComponentsStatus(true);
        switch_on(playerCamera.get(), true);
        switch_on(vehicleCamera.get(), false);
        if (a) a->SetBool("DriveCar", false);
        UI_element::player_vehicles_current = nullptr;
        return;
    }
    if (a) a->speed = 1;
    // While seated the view belongs to VehicleCamera, so the glide is left out then.
    if (playerCarStatus != PlayerCarStatus::Sit) camera_glide();
    const float t = state_time();
    auto set_status = [&](int v) {
        if (a) a->SetFloat("CarStatus", static_cast<float>(v));
    };
    Radar_target* mark = car->get_component<Radar_target>();
    switch (playerCarStatus) {
        case PlayerCarStatus::Idle: {
            switch_on(playerCamera.get(), false);
            board(car->sitPoint.get(), "CarStatus", "DriveCar", "Drive Car");
            play_door(0);
            playerCarStatus = PlayerCarStatus::OpenDoor;
            break;
        }
        case PlayerCarStatus::OpenDoor:
            if (t < 1) break;
            set_status(2);
            restart();
            playerCarStatus = PlayerCarStatus::inCar;
            if (mark) mark->Disable_non_deactive();
            if (DashboardInputs* d = scr_DashboardInputs.get()) {
                d->SetActivable(true);
                d->Set_fuel_data(car->fuel_data);
            }
            break;
        case PlayerCarStatus::inCar:
            car->driving = false;
            // The first 30 percent of the clip only straightens the player, by up to 10 degrees in
            // a 0.02 s frame; the rest carries them to the seat.
            if (t > 0.3f) {
                approach(sitPoint.get());
            } else {
                Transform* me = transform();
                me->set_local_rotation(rotate_towards(me->local_rotation(), Quat(1, 0, 0, 0), kSettleSpeed * Time::delta_time()));
            }
            if (t < 1) break;
            set_status(3);
            restart();
            playerCarStatus = PlayerCarStatus::RollDoor;
            break;
        case PlayerCarStatus::RollDoor:
            if (t < 1) break;
            // In a taxi the player stays a passenger on the side they entered. In another car they
            // end up in the left seat with control whichever door they used, and the handle and
            // camera point change too, so the way out is by that door.
            if (car->isTaxi) {
                if (GameUI* ui = ui_.get()) ui->isDriver = false;
            } else {
                if (GameUI* ui = ui_.get()) ui->isDriver = true;
                if (a) a->SetBool("IsRight_side_Vehicle", false);
                sitPoint = car->sitPoint;
                handleTrigger = car->handleTrigger;
                camera_get_in = car->camera_get_in_left;
                if (Transform* s = sitPoint.get()) transform()->set_position_and_rotation(s->position(), s->rotation());
                if (CarController* cc = m_CarController.get()) cc->canControl = true;
            }
            // Makes Update return before its request part, so a press during the ride cannot start
            // another boarding.
            is_Trigger_Stay = false;
            set_status(4);
            car->game_object()->send_message("GetIn", {}, SendMode::Optional);
            restart();
            play_door(1);
            playerCarStatus = PlayerCarStatus::Sit;
            UI_element::player_vehicles_current = car->game_object();
            follow(car->cameraViewSetting, car);
            break;
        case PlayerCarStatus::Sit: {
            VehicleInputHub* h = hub();
            // The sitting clip has to play through once before the player can leave, and then the
            // step holds for as long as the hub reports driving. Without a hub the player gets out
            // when the clip ends.
            if (t < 1 || (h && h->isDriving)) break;
            restart();
            set_status(5);
            play_door(0);
            playerCarStatus = PlayerCarStatus::OutCar;
            break;
        }
        case PlayerCarStatus::OutCar:
            if (t > 0.3f) {
                approach(handleTrigger.get());
                switch_on(vehicleCamera.get(), false);
            }
            if (t < 1) break;
            set_status(6);
            restart();
            playerCarStatus = PlayerCarStatus::CloseDoor;
            if (mark) mark->Enable();
            if (DashboardInputs* d = scr_DashboardInputs.get()) d->Enable_Disable_fuel_attantions(false);
            break;
        case PlayerCarStatus::CloseDoor:
            // Released well before the step ends at 0.7, giving the animator time to leave the
            // driving state.
            if (t > 0.2f && a) a->SetBool("DriveCar", false);
            if (t <= 0.7f) break;
            if (car->isTaxi) switch_on(playerCamera.get(), true);
            gettingOnCar = false;
            // The player is set down at a free spot before the collider and physics come back; the
            // other order would wake them inside the car.
            step_out(handleTrigger.get());
            ComponentsStatus(true);
            play_door(1);
            playerCarStatus = PlayerCarStatus::Idle;
            if (a) a->SetBool("DriveCar", false);
            if (!car->isTaxi) {
                switch_on(playerCamera.get(), true);
                switch_on(vehicleCamera.get(), false);
                if (CarController* cc = m_CarController.get()) cc->canControl = false;
            }
            UI_element::player_vehicles_current = nullptr;
            break;
    }
}

// The two-wheeler's counterpart of car_machine, with no door steps: getting on, sitting and
// getting off, numbered 1 to 3 in BikeStatus. A bike that has disappeared ends the ride through
// end_bike_ride.
void DriveVehicle::bike_machine() {
    Animator* a = m_Animator.get();
    BikeComponents* bike = bikeComponents.get();
    if (!bike) {
        log_error("DriveVehicle: the two-wheeler in use is gone; the player is back on foot");
        end_bike_ride();
        return;
    }
    if (a) a->speed = 1;
    const float t = state_time();
    auto set_status = [&](int v) {
        if (a) a->SetFloat("BikeStatus", static_cast<float>(v));
    };
    Radar_target* mark = bike->get_component<Radar_target>();
    BikeController* ctl = m_TwoWheelerController.get();
    switch (playerBikeStatus) {
        case PlayerBikeStatus::Idle:
            board(bike->sitPoint.get(), "BikeStatus", "DriveBike", "Drive Bike");
            if (DashboardInputs* d = scr_DashboardInputs.get()) d->SetActivable(false);
            playerBikeStatus = PlayerBikeStatus::GettingOn;
            break;
        case PlayerBikeStatus::GettingOn:
            bike->driving = false;
            if (t > 0.4f) approach(sitPoint.get());
            if (t < 1) break;
            set_status(2);
            restart();
            playerBikeStatus = PlayerBikeStatus::Sit;
            if (mark) mark->Disable_non_deactive();
            break;
        case PlayerBikeStatus::Sit: {
            // The cameras and the controller status are set again on each seated frame, so they
            // hold for the whole ride.
            switch_on(playerCamera.get(), false);
            follow(bike->cameraViewSetting, bike);
            if (ctl) ctl->status = VehicleStatus::PlayerDriven;
            if (t < 1) break;
            VehicleInputHub* h = hub();
            if (!h || !h->isDriving) {
                set_status(3);
                restart();
                // Overrides the PlayerDriven set a few lines above in this same frame, so the bike
                // is released as soon as getting off begins.
                if (ctl) ctl->status = VehicleStatus::EmptyEngineOn;
                playerBikeStatus = PlayerBikeStatus::GettingOff;
                if (h) h->isGetIn = false;
            }
            // Also runs in the frame that starts getting off; the next step lets hands and feet go
            // while its clip is below 0.4.
            set_ik(true);
            break;
        }
        case PlayerBikeStatus::GettingOff:
            switch_on(playerCamera.get(), true);
            switch_on(vehicleCamera.get(), false);
            if (t < 0.4f) set_ik(false);
            // The middle of the clip carries the player to the handle. Past 0.8 the ride is closed
            // and exit_point picks the final spot.
            if (t > 0.4f && t <= 0.8f) {
                approach(handleTrigger.get());
                if (a) a->SetBool("DriveBike", false);
            }
            if (t <= 0.8f) break;
            if (mark) mark->Enable();
            gettingOnBike = false;
            step_out(handleTrigger.get());
            ComponentsStatus(true);
            playerBikeStatus = PlayerBikeStatus::Idle;
            break;
    }
}

// Ends a ride on a two-wheeler (or the walk to one) at once, leaving the player on foot beside it.
void DriveVehicle::end_bike_ride() {
    // Serves both a walk and a ride. Someone still walking has an Idle status, so they are not
    // moved and the bike's controller and radar mark are left alone.
    if (isMove_path) cancel_path();
    set_ik(false);
    if (BikeController* ctl = m_TwoWheelerController.get(); ctl && playerBikeStatus != PlayerBikeStatus::Idle)
        ctl->status = VehicleStatus::EmptyEngineOn;
    BikeComponents* bike = bikeComponents.get();
    if (bike && playerBikeStatus != PlayerBikeStatus::Idle)
        if (Radar_target* mark = bike->get_component<Radar_target>()) mark->Enable();
    // Has to come before the status is reset, since exit_point reads it to find the bike. With the
    // handle gone, the player's own position is the fallback.
    if (playerBikeStatus != PlayerBikeStatus::Idle) step_out(handleTrigger ? handleTrigger.get() : nullptr);
    gettingOnBike = false;
    playerBikeStatus = PlayerBikeStatus::Idle;
    if (VehicleInputHub* h = hub()) h->isDriving = false;
    if (Animator* a = m_Animator.get()) {
        a->Play("Grounded", 0);
        a->SetFloat("BikeStatus", 0);
        a->SetBool("DriveBike", false);
    }
    switch_on(vehicleCamera.get(), false);
    switch_on(playerCamera.get(), true);
    ComponentsStatus(true);
}

// Seats the player as a right-hand passenger at once, without walk or door clips. It sets by hand
// what those steps would have left behind, so that car_machine carries on from Sit and handles the
// way out. An object without CarComponents is ignored.
void DriveVehicle::SetSitInCar(GameObject* object) {
    CarComponents* car = object ? object->get_component<CarComponents>() : nullptr;
    if (!car) return;
    if (!car->sitPoint_right || !car->handleTrigger_right) {
        log_error("DriveVehicle: '{}' has no right-hand seat; the passenger stays on foot", car->object_name());
        return;
    }
    carComponents = car;
    m_CarController = car->get_component<CarController>();
    VehicleRigidbody = car->get_component<Rigidbody>();
    // Together with gettingOnCar this makes Update run car_machine. The hub's isDriving set below
    // then keeps it in Sit until it is cleared.
    isReady_to_getIn = true;
    sitPoint = car->sitPoint_right;
    Animator* a = m_Animator.get();
    if (a) a->SetBool("IsRight_side_Vehicle", true);
    handleTrigger = car->handleTrigger_right;
    camera_get_in = car->camera_get_in_right;
    gettingOnCar = true;
    show_button(false);
    if (VehicleInputHub* h = hub()) {
        h->isGetIn = false;
        h->isDriving = true;
    }
    if (a) {
        a->Play("Drive Car Right", 0);
        // The same CarStatus value that the RollDoor step sets on entering Sit.
        a->SetFloat("CarStatus", 4);
        a->SetBool("DriveCar", true);
    }
    if (GameUI* ui = ui_.get()) ui->isDriver = false;
    car->driving = false;
    transform()->set_position_and_rotation(sitPoint->position(), sitPoint->rotation());
    playerCarStatus = PlayerCarStatus::Sit;
    UI_element::player_vehicles_current = object;
    ComponentsStatus(false);
    follow(car->cameraViewSetting, car);
    switch_on(playerCamera.get(), false);
}

// Ends a ride immediately instead of playing the way out, for either kind of vehicle. The bike is
// tested first because carComponents can still refer to an earlier car.
void DriveVehicle::SetGetOutFromCar() {
    if (gettingOnBike || playerBikeStatus != PlayerBikeStatus::Idle) {
        log_info("SetGetoutofCar");
        end_bike_ride();
        switch_on(this, true);
        return;
    }
    CarComponents* car = carComponents.get();
    if (!car) return;
    log_info("SetGetoutofCar");
    if (isMove_path) cancel_path();
    isReady_to_getIn = true;
    Animator* a = m_Animator.get();
    if (a) a->SetBool("IsRight_side_Vehicle", false);
    // The left handle is preferred even for a passenger; exit_point tries the other places if that
    // side is blocked.
    handleTrigger = car->handleTrigger;
    // With this off, Update no longer runs car_machine, although isReady_to_getIn stays true.
    gettingOnCar = false;
    step_out(handleTrigger.get());
    if (VehicleInputHub* h = hub()) h->isDriving = false;
    if (a) {
        a->Play("Grounded", 0);
        a->SetFloat("CarStatus", 0);
        a->SetBool("DriveCar", false);
    }
    if (GameUI* ui = ui_.get()) ui->isDriver = false;
    car->driving = false;
    if (CarController* cc = m_CarController.get()) cc->canControl = false;
    playerCarStatus = PlayerCarStatus::Idle;
    UI_element::player_vehicles_current = nullptr;
    ComponentsStatus(true);
    switch_on(vehicleCamera.get(), false);
    switch_on(playerCamera.get(), true);
    // Enables this component itself, so Update looks for handles again even if it had been
    // switched off during the ride.
    switch_on(this, true);
}

}  // namespace qn
