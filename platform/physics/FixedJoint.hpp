#pragma once
// Holds the two bodies in the pose they had when the joint was made.
#include "platform/physics/Joint.hpp"

namespace qn {

class FixedJoint : public Joint {
 public:
    static void bind(Binder<FixedJoint>& b);

 protected:
    std::unique_ptr<btTypedConstraint> make_constraint(btRigidBody& a, btRigidBody* b) override;
};

}  // namespace qn
