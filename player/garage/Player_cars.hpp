#pragma once
// The player's vehicle catalogue, shared by the garage, the car shop and the saved keys: one ordered list
// of template names under "Prefabs/Vehicles/Player_cars/"; index i is owned while "buy_car_" + i is 1.
#include "platform/engine/GameObject.hpp"

#include <string>
#include <vector>

namespace qn {

class UI_element;

inline constexpr const char* kPlayerCarsPath = "Prefabs/Vehicles/Player_cars/";
// The starter scooter and the bike the shop sells; every other index is a car.
inline constexpr int kStarterScooter = 12;
inline constexpr int kBuyableBike = 6;

// The catalogue index of `name`; -1 when the list does not hold it.
int catalogue_index(const std::vector<std::string>& catalogue, const std::string& name);
// "buy_car_" + index is 1.
bool vehicle_owned(int index);
// The template "Prefabs/Vehicles/Player_cars/<name>" created at the pose of `at` (the origin without
// one), named for the slot it goes to; none, with an error naming `who`, when it cannot be made.
GameObject* create_player_vehicle(const std::string& name, const Transform* at, const char* who);
// Puts a vehicle at the pose of `at`, its body at rest.
void put_vehicle(GameObject* vehicle, const Transform* at);
// Makes `vehicle` the hub's car (slot 1) or two-wheeler (slot 0), named so scripts find it, and gives
// the skid marks the new car.
void take_vehicle_slot(UI_element& hub, size_t slot, GameObject* vehicle);
// The hub's day-and-night body material becomes the car rig's own (a new car in the slot).
void follow_car_material(UI_element& hub, GameObject* car);

}  // namespace qn
