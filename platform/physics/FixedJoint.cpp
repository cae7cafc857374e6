/*
 * Builds a Bullet constraint that locks a body in its current pose, relative to a second body or
 * to the world.
 */
#include "platform/physics/FixedJoint.hpp"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <btBulletDynamicsCommon.h>

namespace qn {

void FixedJoint::bind(Binder<FixedJoint>& b) { b.inherit<Joint>(); }

std::unique_ptr<btTypedConstraint> FixedJoint::make_constraint(btRigidBody& a, btRigidBody* b) {
    const btTransform frame_a = btTransform::getIdentity();
    if (b) {
        // The pose of a seen from b: unrotated, with a at x 5 and b at 2, it is 3.
        const btTransform frame_b = b->getCenterOfMassTransform().inverse() * a.getCenterOfMassTransform();
        return std::make_unique<btFixedConstraint>(a, *b, frame_a, frame_b);
    }
    return std::make_unique<btFixedConstraint>(a, btTypedConstraint::getFixedBody(), frame_a, a.getCenterOfMassTransform());
}

}  // namespace qn
