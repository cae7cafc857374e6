/*
 * Turns catalogue names into vehicles in the world and keeps the hub's two vehicle slots up to
 * date. take_vehicle_slot overwrites a slot without destroying what stood in it, so a caller that
 * replaces a vehicle has to destroy the old one first, while the slot still refers to it.
 */
#include "player/garage/Player_cars.hpp"

#include "core/hub/UI_element.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/vehicles/Skidmarks.hpp"
#include "player/vehicles/CarComponents.hpp"

namespace qn {

int catalogue_index(const std::vector<std::string>& catalogue, const std::string& name) {
    // The first match wins, so a name listed twice gives its lower index.
    for (size_t i = 0; i < catalogue.size(); ++i)
        if (catalogue[i] == name) return static_cast<int>(i);
    return -1;
}

bool vehicle_owned(int index) { return Prefs::get_int("buy_car_" + std::to_string(index)) == 1; }

GameObject* create_player_vehicle(const std::string& name, const Transform* at, const char* who) {
    Template* t = name.empty() ? nullptr : Resources::load_template(kPlayerCarsPath + name);
    if (!t) {
        log_error("{}: no vehicle template '{}{}'; nothing is created", who, kPlayerCarsPath, name);
        return nullptr;
    }
    const Vec3 position = at ? at->position() : Vec3(0);
    const Quat rotation = at ? at->rotation() : Quat(1, 0, 0, 0);
    return instantiate(t, position, rotation);
}

void put_vehicle(GameObject* vehicle, const Transform* at) {
    if (!vehicle || !at) return;
    vehicle->transform()->set_position_and_rotation(at->position(), at->rotation());
    // Without this a vehicle that was moving would carry its old speed and spin on from the new
    // place.
    if (auto* rb = vehicle->get_component<Rigidbody>()) {
        rb->set_velocity({0, 0, 0});
        rb->set_angular_velocity({0, 0, 0});
    }
}

void take_vehicle_slot(UI_element& hub, size_t slot, GameObject* vehicle) {
    if (hub.player_vehicles.size() < 2) hub.player_vehicles.resize(2);
    hub.player_vehicles[slot] = vehicle;
    // A null vehicle empties the slot; the skid marks are then left as they are.
    if (!vehicle) return;
    vehicle->set_name(slot == 1 ? "Player_car" : "Player_scooter");
    if (slot == 1)
        if (Skidmarks* marks = hub.skidmarks.get()) marks->Take_vehicle(vehicle);
}

void follow_car_material(UI_element& hub, GameObject* car) {
    const CarComponents* rig = car ? car->get_component<CarComponents>() : nullptr;
    // The material goes from the rig to the hub here, the opposite way to set_car_material in the
    // garage; without a rig the hub keeps its entry.
    if (rig && !hub.materials_day_time.empty()) hub.materials_day_time[0] = rig->material_car;
}

}  // namespace qn
