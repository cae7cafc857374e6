/*
 * Joins two bodies, or one body and the world, so that they turn about a single axis, with
 * optional limits, motor and spring. The setters only check and store values in degrees.
 * apply_settings passes the limits to the Bullet constraint, while before_step drives the motor
 * and spring, whose impulses depend on the step length. Both need an existing constraint; angle
 * and velocity return 0 without one.
 */
#include "platform/physics/HingeJoint.hpp"

#include "platform/log/Log.hpp"
#include "platform/physics/BulletConvert.hpp"
#include "platform/physics/Rigidbody.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace qn {

void HingeJoint::bind(Binder<HingeJoint>& b) {
    b.inherit<Joint>();
    b.property<bool>("useSpring", [](const HingeJoint& j) { return j.use_spring_; },
                     [](HingeJoint& j, bool v) { j.set_use_spring(v); });
    b.property<JointSpring>("spring", [](const HingeJoint& j) { return j.spring_; },
                            [](HingeJoint& j, JointSpring v) { j.set_spring(v); });
    b.property<bool>("useLimits", [](const HingeJoint& j) { return j.use_limits_; },
                     [](HingeJoint& j, bool v) { j.set_use_limits(v); });
    b.property<JointLimits>("limits", [](const HingeJoint& j) { return j.limits_; },
                            [](HingeJoint& j, JointLimits v) { j.set_limits(v); });
    b.property<bool>("useMotor", [](const HingeJoint& j) { return j.use_motor_; },
                     [](HingeJoint& j, bool v) { j.set_use_motor(v); });
    b.property<JointMotor>("motor", [](const HingeJoint& j) { return j.motor_; },
                           [](HingeJoint& j, JointMotor v) { j.set_motor(v); });
    b.property<float>("angle", [](const HingeJoint& j) { return j.angle(); });
    b.property<float>("velocity", [](const HingeJoint& j) { return j.velocity(); });
}

void HingeJoint::set_spring(const JointSpring& s) {
    // Finiteness needs its own test because NaN < 0 is false and would pass the sign checks.
    if (!std::isfinite(s.spring) || !std::isfinite(s.damper) || !std::isfinite(s.targetPosition) || s.spring < 0 ||
        s.damper < 0) {
        log_error("HingeJoint on '{}': spring and damper must be numbers of zero or more", object_name());
        return;
    }
    spring_ = s;
}

void HingeJoint::set_use_limits(bool on) { use_limits_ = on; }

void HingeJoint::set_limits(const JointLimits& l) {
    if (!std::isfinite(l.min) || !std::isfinite(l.max)) {
        log_error("HingeJoint on '{}': limits must be numbers", object_name());
        return;
    }
    limits_ = l;
    // Swapping keeps min at or below max, since Bullet reads a lower limit above the upper one as
    // no limit. The warning prints l, so it shows the order that was passed in.
    if (limits_.min > limits_.max) {
        log_warning("HingeJoint on '{}': limits min {} above max {}; swapped", object_name(), l.min, l.max);
        std::swap(limits_.min, limits_.max);
    }
}

void HingeJoint::set_use_motor(bool on) { use_motor_ = on; }

void HingeJoint::set_motor(const JointMotor& m) {
    if (!std::isfinite(m.targetVelocity) || !std::isfinite(m.force) || m.force < 0) {
        log_error("HingeJoint on '{}': motor velocity and force must be numbers, the force zero or more", object_name());
        return;
    }
    motor_ = m;
}

namespace {
// A frame whose third axis is `axis`, right-handed.
btMatrix3x3 frame_for(Vec3 axis) {
    const Vec3 z = glm::normalize(axis);
    // A helper nearly parallel to z would make the cross product almost vanish, so an axis close
    // to x uses y instead. The axis (1, 0, 0) then gives x (0, 0, -1) and y (0, 1, 0). The axis
    // itself must not be zero.
    const Vec3 helper = std::fabs(z.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    const Vec3 x = glm::normalize(glm::cross(helper, z));
    const Vec3 y = glm::cross(z, x);
    // btMatrix3x3 is filled row by row, which puts x, y and z in its columns. Bullet's hinge turns
    // about the third.
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}
}  // namespace

std::unique_ptr<btTypedConstraint> HingeJoint::make_constraint(btRigidBody& a, btRigidBody* b) {
    btTransform frame_a(frame_for(axis_in_body()), to_bt(anchor_in_body()));
    if (b) {
        // Both frames coincide in the world now, so the angle starts at 0.
        const btTransform frame_b = b->getCenterOfMassTransform().inverse() * a.getCenterOfMassTransform() * frame_a;
        return std::make_unique<btHingeConstraint>(a, *b, frame_a, frame_b, false);
    }
    return std::make_unique<btHingeConstraint>(a, frame_a, false);
}

void HingeJoint::apply_settings() {
    // The cast holds because make_constraint creates nothing but btHingeConstraint.
    auto* h = static_cast<btHingeConstraint*>(constraint());
    if (use_limits_) h->setLimit(limits_.min * kDeg2Rad, limits_.max * kDeg2Rad, 0.9f, 0.3f, 1.0f);
    else h->setLimit(1, -1);  // a lower limit above the upper one leaves the hinge free
    // Only switching off happens here; before_step switches the motor on, as it needs dt.
    if (!use_motor_) h->enableMotor(false);
}

void HingeJoint::before_step(float dt) {
    auto* h = static_cast<btHingeConstraint*>(constraint());
    if (use_motor_) {
        // Bullet limits the motor by impulse per step, so the force is multiplied by dt: 100 over
        // 0.02 seconds allows 2.
        h->enableAngularMotor(true, motor_.targetVelocity * kDeg2Rad, motor_.force * dt);
        // A sleeping body would not respond to the motor.
        h->getRigidBodyA().activate(true);
    }
    if (!use_spring_ || (spring_.spring == 0 && spring_.damper == 0)) return;
    btRigidBody& a = h->getRigidBodyA();
    // For a joint to the world this is Bullet's fixed body, so the code below needs no separate
    // case.
    btRigidBody& b = h->getRigidBodyB();
    const btVector3 ax = a.getCenterOfMassTransform().getBasis() * to_bt(axis_in_body());
    // The sum of both bodies' inverse inertias about the hinge axis; a body that can't turn adds
    // 0. Two bodies of inertia 2 give k 1 and a combined inertia of 1.
    const float k = ax.dot(a.getInvInertiaTensorWorld() * ax) + ax.dot(b.getInvInertiaTensorWorld() * ax);
    // Neither body can turn about the axis, and the division below would fail.
    if (!(k > 0)) return;
    const float inertia = 1 / k;
    const float w = ax.dot(a.getAngularVelocity() - b.getAngularVelocity());
    // The remaining angle in radians. With inertia 1, w 0, dt 0.02, spring 100, no damper and 0.5
    // radians to go, w_next is 1 / 1.04, about 0.96. The spring and damper terms in the divisor
    // grow with their strength and hold the speed down.
    const float err = spring_.targetPosition * kDeg2Rad - h->getHingeAngle();
    // Implicit in time, so a stiff spring or a strong damper cannot blow up.
    const float w_next = (inertia * w + dt * spring_.spring * err) /
                         (inertia + dt * spring_.damper + dt * dt * spring_.spring);
    const btVector3 impulse = ax * (inertia * (w_next - w));
    // Equal and opposite impulses change the relative speed from w to w_next without adding
    // angular momentum to the pair.
    a.applyTorqueImpulse(impulse);
    b.applyTorqueImpulse(-impulse);
    a.activate(true);
    if (!b.isStaticOrKinematicObject()) b.activate(true);
}

float HingeJoint::angle() const {
    auto* h = static_cast<btHingeConstraint*>(constraint());
    return h ? h->getHingeAngle() * kRad2Deg : 0;
}

// The speed of a relative to b about the hinge axis, in degrees per second. The axis is stored in
// a's frame, so a's current rotation carries it into the world first.
float HingeJoint::velocity() const {
    auto* h = static_cast<btHingeConstraint*>(constraint());
    if (!h) return 0;
    const btRigidBody& a = h->getRigidBodyA();
    const btRigidBody& b = h->getRigidBodyB();
    const btVector3 ax = a.getCenterOfMassTransform().getBasis() * to_bt(axis_in_body());
    return ax.dot(a.getAngularVelocity() - b.getAngularVelocity()) * kRad2Deg;
}

}  // namespace qn
