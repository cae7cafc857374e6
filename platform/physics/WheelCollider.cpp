/*
 * Holds one wheel's settings and readings and works out the pose to draw it at. Enabling hands the
 * wheel to the PhysicsWorld, and disabling takes it back out. Changes to radius or suspension
 * distance mark the body's vehicle to be built again, while torques and steering are only stored.
 * The wheel itself offers no collision shape.
 */
#include "platform/physics/WheelCollider.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BulletConvert.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"

#include <btBulletDynamicsCommon.h>

namespace qn {

void WheelCollider::bind(Binder<WheelCollider>& b) {
    b.inherit<Collider>();
    b.property<float>("radius", [](const WheelCollider& w) { return w.radius_; },
                      [](WheelCollider& w, float v) { w.set_radius(v); });
    b.property<float>("suspensionDistance", [](const WheelCollider& w) { return w.suspension_distance_; },
                      [](WheelCollider& w, float v) { w.set_suspension_distance(v); });
    b.property<JointSpring>("suspensionSpring", [](const WheelCollider& w) { return w.suspension_spring_; },
                            [](WheelCollider& w, JointSpring v) { w.set_suspension_spring(v); });
    b.field("forwardFriction", &WheelCollider::forward_friction_);
    b.field("sidewaysFriction", &WheelCollider::sideways_friction_);
    b.field("mass", &WheelCollider::mass_);
    b.property<float>("motorTorque", [](const WheelCollider& w) { return w.motor_torque_; },
                      [](WheelCollider& w, float v) { w.set_motor_torque(v); });
    b.property<float>("brakeTorque", [](const WheelCollider& w) { return w.brake_torque_; },
                      [](WheelCollider& w, float v) { w.set_brake_torque(v); });
    b.property<float>("steerAngle", [](const WheelCollider& w) { return w.steer_angle_; },
                      [](WheelCollider& w, float v) { w.set_steer_angle(v); });
    b.property<float>("rpm", [](const WheelCollider& w) { return w.rpm_; });
    b.property<bool>("isGrounded", [](const WheelCollider& w) { return w.grounded_; });
}

void WheelCollider::OnEnable() { game_object()->app().service<PhysicsWorld>().add_wheel(this); }

void WheelCollider::OnDisable() {
    // Without a world there is nothing to leave, so a second call does nothing.
    if (!world_) return;
    world_->remove_wheel(this);
    world_ = nullptr;
    id_ = 0;
    rpm_ = 0;
}

void WheelCollider::vehicle_changed() {
    // This only sets a flag on the body, so several changes before a step cost a single rebuild. A
    // wheel without a body has no vehicle to mark.
    if (wheel_body_) wheel_body_->wheels_changed();
}

void WheelCollider::shape_changed() { vehicle_changed(); }

void WheelCollider::set_radius(float r) {
    // Written as !(r > 0) so that NaN, which fails every comparison, is refused too.
    if (!(r > 0) || !std::isfinite(r)) {
        log_error("WheelCollider on '{}': radius {} is not a positive number; kept {}", object_name(), r, radius_);
        return;
    }
    radius_ = r;
    vehicle_changed();
}

void WheelCollider::set_suspension_distance(float d) {
    if (!(d >= 0) || !std::isfinite(d)) {
        log_error("WheelCollider on '{}': suspension distance {} is not zero or more; kept {}", object_name(), d,
                  suspension_distance_);
        return;
    }
    suspension_distance_ = d;
    vehicle_changed();
}

void WheelCollider::set_suspension_spring(const JointSpring& s) {
    if (!(s.spring >= 0) || !(s.damper >= 0) || !std::isfinite(s.spring) || !std::isfinite(s.damper) ||
        !std::isfinite(s.targetPosition)) {
        log_error("WheelCollider on '{}': spring and damper must be numbers of zero or more", object_name());
        return;
    }
    suspension_spring_ = s;
}

void WheelCollider::set_motor_torque(float t) {
    if (!check_finite(t, "motor torque")) return;
    motor_torque_ = t;
}

void WheelCollider::set_brake_torque(float t) {
    if (!check_finite(t, "brake torque")) return;
    // A negative torque counts as no braking: -50 is stored as 0.
    brake_torque_ = std::max(0.0f, t);
}

void WheelCollider::set_steer_angle(float a) {
    if (!check_finite(a, "steer angle")) return;
    steer_angle_ = a;
}

// False means no shape, so the inherited shape_changed is redirected to the vehicle instead.
bool WheelCollider::make_shape(Vec3, ShapeGeom&) const { return false; }

bool WheelCollider::GetGroundHit(WheelHit& hit) const {
    // hit is left as the caller passed it when the wheel is off the ground.
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
    const Transform* t = transform();
    const Quat body_rot = wheel_body_ ? wheel_body_->rotation() : t->rotation();
    const Vec3 up = body_rot * Vec3(0, 1, 0);
    const float travel = drawn_travel();
    // The suspension drops the wheel along the body's up axis, not that of the wheel's own object.
    position = t->transform_point(center()) - up * travel;
    // Applied from right to left: spin about the axle, then steer about up, then the body's turn.
    // In another order the axle would not follow the steering. steer_angle_ is in degrees, while
    // spin_ is in radians and needs converting.
    rotation = body_rot * angle_axis(steer_angle_, Vec3(0, 1, 0)) * angle_axis(spin_ * kRad2Deg, Vec3(1, 0, 0));
}

// The same pose as GetWorldPose, but in the space of the wheel's own object. It works only when
// that object carries the body or is its direct child; otherwise it returns false with the outputs
// untouched.
bool WheelCollider::local_pose(Vec3& position, Quat& rotation) const {
    const Transform* t = transform();
    Quat body_rot(1, 0, 0, 0);  // the body's turn seen from the wheel's object
    if (wheel_body_) {
        const Transform* bt = wheel_body_->transform();
        if (bt != t) {
            if (t->parent() != bt) return false;
            // The wheel's world turn is the body's times the local one, so undoing the local turn
            // leaves the body's as the wheel sees it.
            body_rot = inverse(t->local_rotation());
        }
    }
    // Travel is a world distance: under a scale of 2, a drop of 0.1 would be 0.05 in local units.
    if (t->lossy_scale() != Vec3(1)) return false;
    const float travel = drawn_travel();
    position = center() - body_rot * Vec3(0, 1, 0) * travel;
    rotation = body_rot * angle_axis(steer_angle_, Vec3(0, 1, 0)) * angle_axis(spin_ * kRad2Deg, Vec3(1, 0, 0));
    return true;
}

// Gathers the values that local_pose reads, so for one wheel equal keys mean an equal local pose.
// A new input there must be added here.
WheelCollider::PoseKey WheelCollider::pose_key() const {
    const Transform* t = transform();
    return {.body = wheel_body_,
            .parent = t->parent(),
            .turn = t->local_rotation(),
            .scale = t->lossy_scale(),
            .center = center(),
            .steer = steer_angle_,
            .spin = spin_,
            .travel = drawn_travel()};
}

}  // namespace qn
