#pragma once
// What the hub knows of the vehicle camera (the player's subsystem implements it): its switch, from
// Component, which tells that the player sits in a vehicle, and whether what it follows is a car.
#include "platform/engine/Component.hpp"

namespace qn {

class VehicleCameraLink : public Component {
 public:
    // The followed vehicle carries a car rig; false without a target.
    virtual bool follows_car() const = 0;
};

}  // namespace qn
