#include "platform/vehicles/WheelModel.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/physics/WheelCollider.hpp"

namespace qn {

void WheelModel::bind(Binder<WheelModel>&) {}

void WheelModel::Awake() { wheel_ = get_component_in_parent<WheelCollider>(); }

void WheelModel::LateUpdate() {
    const WheelCollider* w = wheel_.get();
    // A wheel on the model's own object has no separate model to place (asked by object, not by a
    // search of the components: every car's wheels run this every frame).
    if (!w || w->game_object() == game_object()) return;
    Vec3 position;
    Quat rotation;
    w->GetWorldPose(position, rotation);
    transform()->set_position_and_rotation(position, rotation);
}

}  // namespace qn
