#pragma once
// What the hub knows of the vehicle camera (the player's subsystem implements it): only its switch,
// from Component, which tells that the player sits in a vehicle.
#include "platform/engine/Component.hpp"

namespace qn {

class VehicleCameraLink : public Component {
 public:
    ~VehicleCameraLink() override = default;
};

}  // namespace qn
