/*
 * Adds the body, collider and joint types to the shared ClassRegistry under names spelled like
 * their C++ types; Collider goes in ahead of the specific colliders and Joint ahead of the two
 * specific joints.
 */
#include "platform/physics/register.hpp"

#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/FixedJoint.hpp"
#include "platform/physics/HingeJoint.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/SphereCollider.hpp"
#include "platform/physics/WheelCollider.hpp"

namespace qn {

void register_physics_classes() {
    ClassRegistry& r = ClassRegistry::instance();
    r.add<Rigidbody>("Rigidbody");
    r.add<Collider>("Collider");
    r.add<BoxCollider>("BoxCollider");
    r.add<SphereCollider>("SphereCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<WheelCollider>("WheelCollider");
    r.add<Joint>("Joint");
    r.add<HingeJoint>("HingeJoint");
    r.add<FixedJoint>("FixedJoint");
}

}  // namespace qn
