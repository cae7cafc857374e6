#pragma once
// Moves the property's delivery carrier toward a target at a steady speed while it is active: the
// carrier is switched on by the delivery scene and off again when it reaches the marker.
#include "platform/engine/GameObject.hpp"

namespace qn {

class Carrier_travel : public Component {
 public:
    static void bind(Binder<Carrier_travel>& b);

    Ref<Transform> target;
    float speed = 10;

    void Update() override;
};

}  // namespace qn
