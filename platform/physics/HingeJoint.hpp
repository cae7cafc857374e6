#pragma once
// Turns about `axis` through `anchor`. The angle is 0 where the joint was made and grows as this body
// turns about the axis relative to the connected one (degrees).
#include "platform/physics/Joint.hpp"

namespace qn {

class HingeJoint : public Joint {
 public:
    static void bind(Binder<HingeJoint>& b);

    bool use_spring() const { return use_spring_; }
    void set_use_spring(bool on) { use_spring_ = on; }
    // Spring in newton metres per radian toward targetPosition (degrees); damper in newton metre
    // seconds per radian against the turning speed.
    JointSpring spring() const { return spring_; }
    void set_spring(const JointSpring& s);
    bool use_limits() const { return use_limits_; }
    void set_use_limits(bool on);
    JointLimits limits() const { return limits_; }
    void set_limits(const JointLimits& l);
    bool use_motor() const { return use_motor_; }
    void set_use_motor(bool on);
    JointMotor motor() const { return motor_; }
    void set_motor(const JointMotor& m);

    // Degrees, and degrees per second.
    float angle() const;
    float velocity() const;

 protected:
    std::unique_ptr<btTypedConstraint> make_constraint(btRigidBody& a, btRigidBody* b) override;
    void apply_settings() override;
    void before_step(float dt) override;

 private:
    bool use_spring_ = false;
    JointSpring spring_{};
    bool use_limits_ = false;
    JointLimits limits_{};
    bool use_motor_ = false;
    JointMotor motor_{};
};

}  // namespace qn
