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
    Transform* t = transform();
    const bool under_wheel = t->parent() == w->transform();
    const WheelCollider::PoseKey key = w->pose_key();
    if (under_wheel && placed_ && key == key_ && t->local_position() == placed_position_ &&
        t->local_rotation() == placed_rotation_)
        return;
    Vec3 position;
    Quat rotation;
    if (!under_wheel || !w->local_pose(position, rotation)) {
        placed_ = false;
        w->GetWorldPose(position, rotation);
        t->set_position_and_rotation(position, rotation);
        return;
    }
    // Placed by local values: the same wheel state gives the same bits, wherever the car is.
    t->set_local_position(position);
    t->set_local_rotation(rotation);
    placed_ = true;
    key_ = key;
    placed_position_ = t->local_position();
    placed_rotation_ = t->local_rotation();
}

}  // namespace qn
