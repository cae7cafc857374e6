/*
 * Holds a joint's settings and its place in the physics world, while PhysicsWorld does the
 * building. OnEnable puts the joint on the world's list; disabling or destroying it takes it off.
 * Setters that alter the constraint call rebuild(), and the next step's prepare_joints() then
 * makes a new one through the subclass's make_constraint().
 */
#include "platform/physics/Joint.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BulletConvert.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"

#include <btBulletDynamicsCommon.h>

namespace qn {

void Joint::bind(Binder<Joint>& b) {
    b.property<Ref<Rigidbody>>("connectedBody", [](const Joint& j) { return j.connected_body_; },
                               [](Joint& j, Ref<Rigidbody> r) {
                                   // Stored as a Ref, not through a raw pointer: prepare_joints()
                                   // tells a reference never set (tied to the world) from one
                                   // whose body is gone (holds nothing).
                                   j.connected_body_ = r;
                                   j.rebuild();
                               });
    b.property<Vec3>("anchor", [](const Joint& j) { return j.anchor_; }, [](Joint& j, Vec3 v) { j.set_anchor(v); });
    b.property<Vec3>("axis", [](const Joint& j) { return j.axis_; }, [](Joint& j, Vec3 v) { j.set_axis(v); });
    b.property<float>("breakForce", [](const Joint& j) { return j.break_force_; },
                      [](Joint& j, float v) { j.set_break_force(v); });
    b.property<float>("breakTorque", [](const Joint& j) { return j.break_torque_; },
                      [](Joint& j, float v) { j.set_break_torque(v); });
    b.property<bool>("enableCollision", [](const Joint& j) { return j.enable_collision_; },
                     [](Joint& j, bool v) { j.set_enable_collision(v); });
}

Joint::Joint() = default;

Joint::~Joint() {
    // remove_joint() clears world_, so this does nothing after OnDisable() or once the world has
    // let go.
    if (world_) world_->remove_joint(this);
}

void Joint::OnEnable() { game_object()->app().service<PhysicsWorld>().add_joint(this); }

void Joint::OnDisable() {
    if (world_) world_->remove_joint(this);
}

void Joint::rebuild() {
    dirty_ = true;
    // A joint that still holds nothing after the change may log its reason once more.
    warned_ = false;
}

Rigidbody* Joint::connected_body() const { return connected_body_.get(); }

void Joint::set_connected_body(Rigidbody* b) {
    connected_body_ = b;
    rebuild();
}

void Joint::set_anchor(Vec3 a) {
    if (!all_finite(a)) {
        log_error("{} on '{}': refused an anchor that is not a number", class_info()->name, object_name());
        return;
    }
    anchor_ = a;
    rebuild();
}

void Joint::set_axis(Vec3 a) {
    // A squared length under 1e-12 is a length under 1e-6, too short to normalise in
    // axis_in_body(). (0, 2, 0) passes and is stored as given.
    if (!all_finite(a) || glm::dot(a, a) < 1e-12f) {
        log_error("{} on '{}': the axis must be a direction, not zero or not a number", class_info()->name, object_name());
        return;
    }
    axis_ = a;
    rebuild();
}

void Joint::set_break_force(float f) {
    // The negated test refuses NaN as well. Infinity passes and means unbreakable. check_joints()
    // reads the limit after each step, so no rebuild is needed.
    if (!(f > 0)) {
        log_error("{} on '{}': break force {} is not a positive number", class_info()->name, object_name(), f);
        return;
    }
    break_force_ = f;
}

void Joint::set_break_torque(float t) {
    if (!(t > 0)) {
        log_error("{} on '{}': break torque {} is not a positive number", class_info()->name, object_name(), t);
        return;
    }
    break_torque_ = t;
}

void Joint::set_enable_collision(bool on) {
    if (on == enable_collision_) return;
    enable_collision_ = on;
    // The flag takes effect only when the constraint is added to the Bullet world.
    rebuild();
}

// Needs own_body_, which prepare_joints() sets just before make_constraint(). The anchor goes
// through world space: with no rotation or scale, an object at (5, 0, 0), anchor (0, 1, 0) and
// centre of mass at (5, 0.5, 0) give (0, 0.5, 0).
Vec3 Joint::anchor_in_body() const {
    const btRigidBody& rb = *own_body_->bt_body();
    const btTransform& com = rb.getCenterOfMassTransform();
    return to_qn(com.inverse() * to_bt(transform()->transform_point(anchor_)));
}

// The centre-of-mass frame is turned like the object, so the local axis needs no rotation.
Vec3 Joint::axis_in_body() const { return glm::normalize(axis_); }

}  // namespace qn
