#pragma once
// The camera that follows the driven vehicle, on the main-camera object: enabled while the player sits
// in a car or on a two-wheeler. Declared here so the HUD can read that and switch it off under the
// phone; the following itself comes with the vehicles.
#include "platform/engine/GameObject.hpp"

namespace qn {

class VehicleCamera : public Component {
 public:
    static void bind(Binder<VehicleCamera>& b) { b.field("target", &VehicleCamera::target); }

    // The driven vehicle.
    Ref<Transform> target;
};

}  // namespace qn
