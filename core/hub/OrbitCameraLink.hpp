#pragma once
// What the hub knows of the orbit camera (the player's subsystem implements it): its switch, from
// Component, and the player it follows.
#include "platform/engine/Component.hpp"

namespace qn {

class Transform;

class OrbitCameraLink : public Component {
 public:
    virtual Transform* followed() const = 0;
};

}  // namespace qn
