/*
 * Reads the world angles back on each Update and writes them with yaw raised by one.
 */
#include "city/people/Rotator.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"

namespace qn {

void Rotator::Update() {
    Transform* t = transform();
    t->set_rotation(euler(t->euler_angles_world() + Vec3{0, 1, 0}));
}

}  // namespace qn
