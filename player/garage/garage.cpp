/*
 * Keeps the saved selection, the vehicles in the hub's slots and the garage door in step. Start
 * turns the saved indices into vehicles. Once OnTriggerEnter has set player, Update works each
 * frame until the player is 10 away: a button advances an id and calls start_swap, Update notices
 * the changed id, saves the choice and starts spawn_car, and close_col ends the swap. The buttons
 * count positions in name_avail_cars and name_all_bikes, while the saved keys and spawn_car use
 * indices of name_all_cars, so each choice is converted by name.
 */
#include "player/garage/garage.hpp"

#include "core/hub/GameUI.hpp"
#include "core/hub/StartPointLink.hpp"
#include "core/hub/UI_element.hpp"
#include "core/shared/Shown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/prefs/Prefs.hpp"
#include "player/entry/DriveVehicle.hpp"
#include "player/garage/Player_cars.hpp"
#include "player/vehicles/BikeComponents.hpp"
#include "player/vehicles/CarComponents.hpp"

namespace qn {

namespace {

// From this distance on the player counts as gone and the door shuts; the buttons need less than
// kSpotDistance. In between, the garage stays open without offering a swap.
constexpr float kLeaveDistance = 10;
constexpr float kSpotDistance = 1;
constexpr float kSwapSeconds = 3.5f;

// An unset point gives null, which create_player_vehicle takes as the origin and put_vehicle as a
// request to leave the vehicle where it is.
const Transform* pose_of(const Ref<GameObject>& go) { return go ? go->transform() : nullptr; }

// Hands the hub's current day-and-night material to the rig. This is for the car made at start; a
// car swapped in later goes through follow_car_material, where the hub takes over the rig's
// material instead.
void set_car_material(UI_element* hub, CarComponents* rig) {
    if (!hub || !rig || hub->materials_day_time.empty()) return;
    rig->material_car = hub->materials_day_time[0];
}

}  // namespace

void garage::bind(Binder<garage>& b) {
    b.property("player_dist", &garage::player_dist);
    b.property("id_select_car_t", &garage::id_select_car_t);
    b.property("id_select_car", &garage::id_select_car);
    b.property("id_select_bike_t", &garage::id_select_bike_t);
    b.property("id_select_bike", &garage::id_select_bike);
    b.property("select_car_b", &garage::select_car_b);
    b.property("select_bike_b", &garage::select_bike_b);
    b.property("isCan_select_bike_b", &garage::isCan_select_bike_b);
    b.field("button_next_car", &garage::button_next_car);
    b.field("button_next_bike", &garage::button_next_bike);
    b.field("point_spawn_cars", &garage::point_spawn_cars);
    b.field("point_spawn_cars2", &garage::point_spawn_cars2);
    b.field("collider_stop", &garage::collider_stop);
    b.field("Enter_Circle", &garage::Enter_Circle);
    b.field("name_all_cars", &garage::name_all_cars);
    b.field("name_all_bikes", &garage::name_all_bikes);
    b.property("name_avail_cars", &garage::name_avail_cars);
    b.field("localization_modules", &garage::localization_modules);
    b.property("player", &garage::player);
    b.field("anim_garage", &garage::anim_garage);
    b.op("select_car", &garage::select_car);
    b.op("select_bike", &garage::select_bike);
    b.op("Creating_list_avail_cars", &garage::Creating_list_avail_cars);
    b.op("spawn_car", &garage::spawn_car);
    b.op("close_col", &garage::close_col);
}

// Rebuilt from the saved ownership keys, in catalogue order. Positions here differ from catalogue
// indices: with cars A, B, C in the catalogue and only A and C owned, C is 2 there but 1 here.
void garage::Creating_list_avail_cars() {
    name_avail_cars.clear();
    for (size_t i = 0; i < name_all_cars.size(); ++i) {
        const std::string& name = name_all_cars[i];
        if (is_two_wheeler(static_cast<int>(i))) continue;
        if (vehicle_owned(static_cast<int>(i))) name_avail_cars.push_back(name);
    }
}

bool garage::is_two_wheeler(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= name_all_cars.size()) return false;
    const std::string& name = name_all_cars[static_cast<size_t>(index)];
    // Only the first two entries of name_all_bikes count as two-wheelers here; a bike listed
    // further down would pass for a car.
    for (size_t k = 0; k < 2 && k < name_all_bikes.size(); ++k)
        if (name_all_bikes[k] == name) return true;
    return false;
}

void garage::Start() {
    for (Localization_module& m : localization_modules) m.Initialization();
    if (GameObject* cam = main_camera_object()) {
        scr_UI_element = cam->get_component<UI_element>();
        scr_GameUI = cam->get_component<GameUI>();
        scr_zorl_start = cam->get_component<StartPointLink>();
    }
    if (!scr_UI_element) log_error("garage: no hub on the main camera; the player's vehicles are not created");
    if (name_all_bikes.size() < 2)
        log_error("garage: name_all_bikes needs the starter scooter and the bike, it has {}", name_all_bikes.size());
    // Has to come before the defaults below and before create_car_at_start, which both take the
    // first owned car from this list.
    Creating_list_avail_cars();
    // A stored 0 counts as no choice made yet. The bike is then selected if it is owned, else the
    // scooter, and the first owned car becomes the stored car.
    if (Prefs::get_int("select_bike") == 0) {
        if (vehicle_owned(kBuyableBike)) {
            Prefs::set_int("buy_bike", 1);
            Prefs::set_int("select_bike", kBuyableBike);
        } else {
            Prefs::set_int("select_bike", kStarterScooter);
        }
        if (!name_avail_cars.empty())
            Prefs::set_int("select_car", std::max(0, catalogue_index(name_all_cars, name_avail_cars.front())));
    }
    // Still a catalogue index at this point, as startable_car expects.
    id_select_car = Prefs::get_int("select_car");
    const int car = create_car_at_start();
    // The car's place in the owned-car list, where it is there.
    const int owned_at = car < 0 ? -1 : catalogue_index(name_avail_cars, name_all_cars[static_cast<size_t>(car)]);
    // From here on the id is a position in name_avail_cars. If the stored index is 4 and the owned
    // cars are 0, 2 and 4, the id becomes 2. When no car was created it keeps the stored value,
    // and select_car wraps it to 0 if that lies at or past the end.
    if (owned_at >= 0) id_select_car = owned_at;
    // Equal ids mean no change to Update, so the start itself does not set off a swap.
    id_select_car_t = id_select_car;
    id_select_bike = Prefs::get_int("select_bike");
    create_bike_at_start();
    log_info("garage: car {} and two-wheeler {} at start", id_select_car, id_select_bike);
}

int garage::startable_car(int stored) const {
    if (stored >= 0 && static_cast<size_t>(stored) < name_all_cars.size() && vehicle_owned(stored) &&
        !is_two_wheeler(stored))
        return stored;
    // The list holds names, so the first owned car has to be looked up again to get its catalogue
    // index.
    const int first = name_avail_cars.empty() ? -1 : catalogue_index(name_all_cars, name_avail_cars.front());
    log_warning("garage: the stored car {} is not an owned car of the catalogue; {}", stored,
                first < 0 ? "no car is created" : "the first owned car stands in");
    return first;
}

int garage::startable_bike(int stored) const {
    bool listed = false;
    for (const std::string& name : name_all_bikes)
        listed = listed || (stored >= 0 && static_cast<size_t>(stored) < name_all_cars.size() &&
                            name_all_cars[static_cast<size_t>(stored)] == name);
    if (listed && vehicle_owned(stored)) return stored;
    // The fallback is the first entry of name_all_bikes, taken without an ownership test; -1 comes
    // out only when that list is empty or the catalogue does not hold the name.
    const int scooter = name_all_bikes.empty() ? -1 : catalogue_index(name_all_cars, name_all_bikes.front());
    log_warning("garage: the stored two-wheeler {} is not an owned two-wheeler of the catalogue; {}", stored,
                scooter < 0 ? "none is created" : "the starter scooter stands in");
    return scooter;
}

// The place in the city where a vehicle should stand at start. Null, for a player with a house or
// when a place is lacking, leaves the vehicle at the garage point where it was created.
const Transform* garage::start_place(bool car) {
    if (Prefs::get_int("b_house") != 0) return nullptr;
    StartPointLink* start = scr_zorl_start.get();
    if (!start) {
        log_error("garage: no start point on the main camera; the vehicles stay in the garage");
        return nullptr;
    }
    const int index = start->Take_start_index();
    const Transform* place = car ? start->start_point_car(index) : start->start_point_scooter(index);
    if (!place) log_error("garage: start point {} has no place for the {}", index, car ? "car" : "two-wheeler");
    return place;
}

int garage::create_car_at_start() {
    UI_element* hub = scr_UI_element.get();
    // "buy_car" is the key shop_car::buy_car sets to 1 when a car is bought; until then no car is
    // created, whatever the stored index says.
    if (!hub || Prefs::get_int("buy_car") != 1) return -1;
    const int index = startable_car(id_select_car);
    if (index < 0) return -1;
    GameObject* car =
        create_player_vehicle(name_all_cars[static_cast<size_t>(index)], pose_of(point_spawn_cars), "garage");
    if (!car) return -1;
    CarComponents* rig = car->get_component<CarComponents>();
    // Tested before the slot is taken, so that a car without a rig is destroyed again and never
    // reaches the hub.
    if (!rig) {
        log_error("garage: the car '{}' has no car rig; it is not used", name_all_cars[static_cast<size_t>(index)]);
        destroy(car);
        return -1;
    }
    take_vehicle_slot(*hub, 1, car);
    set_car_material(hub, rig);
    if (const Transform* place = start_place(true)) put_vehicle(car, place);
    return index;
}

void garage::create_bike_at_start() {
    // Set before the early returns below: if no two-wheeler is made, the two ids still agree and
    // Update sees no change.
    id_select_bike_t = id_select_bike;
    UI_element* hub = scr_UI_element.get();
    if (!hub) return;
    const int index = startable_bike(id_select_bike);
    if (index < 0) return;
    const std::string& name = name_all_cars[static_cast<size_t>(index)];
    GameObject* bike = create_player_vehicle(name, pose_of(point_spawn_cars2), "garage");
    if (!bike) return;
    if (hub->player_vehicles.size() < 2) hub->player_vehicles.resize(2);
    // The slot is about to be overwritten, and a two-wheeler already in it would otherwise be left
    // standing in the world with no slot.
    if (GameObject* old = hub->player_vehicles[0].get(); old && old != bike) destroy(old);
    take_vehicle_slot(*hub, 0, bike);
    if (const Transform* place = start_place(false)) put_vehicle(bike, place);
    // Turns the catalogue index into a position in the button's list. If name_all_bikes holds the
    // names of catalogue entries 12 and 6 in that order, a stored 6 becomes 1.
    const int listed_at = catalogue_index(name_all_bikes, name);
    if (listed_at >= 0) id_select_bike = listed_at;
    id_select_bike_t = id_select_bike;
}

void garage::OnTriggerEnter(Collider* other) {
    // While player is set the visit is already running; further colliders of the player or a
    // vehicle must not open the door or start close_col again.
    if (player || !other) return;
    GameObject* o = other->game_object();
    if (o->compare_tag("Player")) {
        player = o->transform();
    } else if (o->compare_tag("Vehicle")) {
        // Any collider tagged "Vehicle" starts a visit, but the distance is measured to the hub's
        // player object, not to the vehicle.
        UI_element* hub = scr_UI_element.get();
        GameObject* p = hub ? hub->player.get() : nullptr;
        if (!p) return;
        player = p->transform();
    } else {
        return;
    }
    if (!scr_DriveVehicle) scr_DriveVehicle = player->game_object()->get_component<DriveVehicle>();
    // The barrier goes down 2.5 s later. The handle is kept so that start_swap can cancel this if
    // a button is pressed earlier.
    t_cor_close_col = start_routine(close_col());
    door("open_door");
    select_car_b = select_bike_b = false;
    if (Prefs::get_int("buy_bike") > 0) isCan_select_bike_b = true;
    Creating_list_avail_cars();
    log_info("garage: the player arrives");
}

void garage::door(const char* state) {
    if (Animator* a = anim_garage.get()) a->Play(state);
}

// Anything but Idle in either status counts as seated. Without a DriveVehicle the answer is false,
// so the swap is then not held back.
bool garage::player_seated() const {
    const DriveVehicle* entry = scr_DriveVehicle.get();
    return entry && (entry->playerCarStatus != DriveVehicle::PlayerCarStatus::Idle ||
                     entry->playerBikeStatus != DriveVehicle::PlayerBikeStatus::Idle);
}

void garage::show_buttons(bool near) {
    // A swap replaces or moves the vehicles: never the one the player sits in.
    const bool offer = near && !select_car_b && !player_seated();
    set_shown(button_next_car, offer && name_avail_cars.size() > 1);
    set_shown(button_next_bike, offer && isCan_select_bike_b);
    set_shown(Enter_Circle, !near);
}

void garage::Update() {
    Transform* p = player.get();
    // No visit, no work: the distance, the buttons and the changed ids are only looked at while
    // player is set.
    if (!p) return;
    player_dist = distance(transform()->position(), p->position());
    if (player_dist >= kLeaveDistance) {
        set_shown(collider_stop, true);
        door("close_door");
        player.reset();
        log_info("garage: the player leaves");
    }
    // Also runs in the frame in which the player leaves; the distance of 10 or more hides both
    // buttons before Update goes idle.
    show_buttons(player_dist < kSpotDistance);
    if (id_select_car != id_select_car_t) {
        set_shown(collider_stop, true);
        // The flag tells a choice made with a button from an id changed in some other way, which
        // only raises the barrier and is then taken as seen.
        if (select_car_b) {
            door("close_door");
            // The position is turned back into a catalogue index by name. With owned cars A and C
            // at catalogue indices 0 and 2, id 1 gives "C" and so 2, which is saved and handed to
            // spawn_car. A position outside the list gives 0.
            const bool known = id_select_car >= 0 && static_cast<size_t>(id_select_car) < name_avail_cars.size();
            const int index =
                known ? std::max(0, catalogue_index(name_all_cars, name_avail_cars[static_cast<size_t>(id_select_car)]))
                      : 0;
            Prefs::set_int("select_car", index);
            start_routine(spawn_car(kSwapSeconds, index));
        }
        id_select_car_t = id_select_car;
    }
    if (id_select_bike != id_select_bike_t) {
        set_shown(collider_stop, true);
        if (select_bike_b) {
            door("close_door");
            // The same conversion as for the cars, from a position in name_all_bikes to the
            // catalogue index that is saved and spawned.
            const bool known = id_select_bike >= 0 && static_cast<size_t>(id_select_bike) < name_all_bikes.size();
            const int index =
                known ? std::max(0, catalogue_index(name_all_cars, name_all_bikes[static_cast<size_t>(id_select_bike)]))
                      : 0;
            Prefs::set_int("select_bike", index);
            start_routine(spawn_car(kSwapSeconds, index));
        }
        id_select_bike_t = id_select_bike;
    }
}

void garage::start_swap() {
    if (DriveVehicle* entry = scr_DriveVehicle.get()) entry->CanDrive(false);
    // A close_col still waiting from the arrival or the last swap would lower the barrier and
    // clear the flags in the middle of this one.
    if (t_cor_close_col) stop_routine(t_cor_close_col);
    // Update acts on the id that changed, so setting both flags does not swap both vehicles.
    select_car_b = select_bike_b = true;
    if (GameUI* hud = scr_GameUI.get()) hud->isHide_Controls = true;
}

void garage::select_car() {
    if (player_seated()) {
        log_warning("garage: no car swap while the player sits in a vehicle");
        return;
    }
    const int last = static_cast<int>(name_avail_cars.size()) - 1;
    // Wraps after the last owned car: with three cars 2 goes to 0. With a single car the id can
    // stay the same, and Update would then start no spawn_car to give the controls back;
    // show_buttons therefore offers this only from two cars on.
    id_select_car = id_select_car >= last ? 0 : id_select_car + 1;
    start_swap();
}

void garage::select_bike() {
    if (player_seated()) {
        log_warning("garage: no two-wheeler swap while the player sits in a vehicle");
        return;
    }
    // Also wraps from past the end: a stored index the list did not hold stays as it was at start.
    const int last = static_cast<int>(name_all_bikes.size()) - 1;
    id_select_bike = id_select_bike >= last ? 0 : id_select_bike + 1;
    start_swap();
}

// Runs the second half of a swap once the door has had time to shut. `id` is a catalogue index,
// and the rig found on the new vehicle, not the id, decides which slot it takes.
Routine garage::spawn_car(float timer, int id) {
    co_await wait_seconds(timer);
    UI_element* hub = scr_UI_element.get();
    const bool known = id >= 0 && static_cast<size_t>(id) < name_all_cars.size();
    if (!known) log_error("garage: no catalogue vehicle {} to swap in", id);
    GameObject* vehicle = known && hub ? create_player_vehicle(name_all_cars[static_cast<size_t>(id)],
                                                               pose_of(point_spawn_cars), "garage")
                                       : nullptr;
    // Given back even when no vehicle could be made, since start_swap took it away and a failed
    // swap must not leave the player unable to drive.
    if (DriveVehicle* entry = scr_DriveVehicle.get()) entry->CanDrive(true);
    if (vehicle && hub) {
        if (hub->player_vehicles.size() < 2) hub->player_vehicles.resize(2);
        if (vehicle->get_component<CarComponents>()) {
            // The old car has to go before take_vehicle_slot overwrites the only reference used
            // here to find it.
            if (GameObject* old = hub->player_vehicles[1].get()) destroy(old);
            // The two-wheeler is moved to the second point and stays in its slot; put_vehicle does
            // nothing if there is none.
            put_vehicle(hub->player_vehicles[0].get(), pose_of(point_spawn_cars2));
            take_vehicle_slot(*hub, 1, vehicle);
            follow_car_material(*hub, vehicle);
        } else if (vehicle->get_component<BikeComponents>()) {
            if (GameObject* old = hub->player_vehicles[0].get()) destroy(old);
            put_vehicle(hub->player_vehicles[1].get(), pose_of(point_spawn_cars2));
            take_vehicle_slot(*hub, 0, vehicle);
        } else {
            log_error("garage: '{}' has neither a car nor a two-wheeler rig; it stands unused", vehicle->name());
        }
        log_info("garage: swapped in vehicle {}", id);
    }
    // The swap flags stay set until this routine has waited too, so the buttons are back about 3.5
    // + 2.5 = 6 s after the press, if the player still stands on the spot.
    t_cor_close_col = start_routine("close_col");
    if (select_car_b || select_bike_b) door("open_door");
    if (GameUI* hud = scr_GameUI.get()) hud->isHide_Controls = false;
}

// Ends an arrival or a swap: after the wait the way is free and the buttons may be offered again.
Routine garage::close_col() {
    co_await wait_seconds(2.5f);
    set_shown(collider_stop, false);
    select_car_b = select_bike_b = false;
}

}  // namespace qn
