#pragma once
// The base of the joints: ties the rigid body on this object to a connected body, or to the world when
// none is set. A joint pulled harder than its break force or torque breaks: the component is destroyed
// and "OnJointBreak" (with the force) is sent to its object.
#include "platform/engine/Component.hpp"
#include "platform/physics/PhysicsTypes.hpp"

#include <cstddef>
#include <limits>
#include <memory>

class btTypedConstraint;
class btRigidBody;
struct btJointFeedback;

namespace qn {

class PhysicsWorld;
class Rigidbody;

class Joint : public Component {
 public:
    static void bind(Binder<Joint>& b);
    Joint();
    ~Joint() override;

    void OnEnable() override;
    void OnDisable() override;

    Rigidbody* connected_body() const;
    void set_connected_body(Rigidbody* b);
    // In the object's local space.
    Vec3 anchor() const { return anchor_; }
    void set_anchor(Vec3 a);
    Vec3 axis() const { return axis_; }
    void set_axis(Vec3 a);
    float break_force() const { return break_force_; }
    void set_break_force(float f);
    float break_torque() const { return break_torque_; }
    void set_break_torque(float t);
    bool enable_collision() const { return enable_collision_; }
    void set_enable_collision(bool on);

    // Force and torque the joint applied in the last step.
    Vec3 current_force() const { return current_force_; }
    Vec3 current_torque() const { return current_torque_; }
    bool is_broken() const { return broken_; }

 protected:
    // Builds the constraint between the two bodies (b may be none: the world); frames are in the
    // bodies' centre-of-mass frames.
    virtual std::unique_ptr<btTypedConstraint> make_constraint(btRigidBody& a, btRigidBody* b) = 0;
    // Per-step settings that do not need a rebuild (limits, motor), and forces applied before a step.
    virtual void apply_settings() {}
    virtual void before_step(float /*dt*/) {}
    // Anchor and axis in the own body's centre-of-mass frame.
    Vec3 anchor_in_body() const;
    Vec3 axis_in_body() const;
    btTypedConstraint* constraint() const { return constraint_.get(); }
    Rigidbody* own_body() const { return own_body_; }
    Rigidbody* other_body() const { return other_body_; }
    // The joint must be built again at the next step.
    void rebuild();

    Ref<Rigidbody> connected_body_;
    Vec3 anchor_{0, 0, 0};
    Vec3 axis_{1, 0, 0};
    float break_force_ = std::numeric_limits<float>::infinity();
    float break_torque_ = std::numeric_limits<float>::infinity();
    bool enable_collision_ = false;

 private:
    friend class PhysicsWorld;

    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btTypedConstraint> constraint_;
    std::unique_ptr<btJointFeedback> feedback_;
    Rigidbody* own_body_ = nullptr;
    Rigidbody* other_body_ = nullptr;
    Vec3 current_force_{0, 0, 0};
    Vec3 current_torque_{0, 0, 0};
    size_t list_index_ = SIZE_MAX;
    bool dirty_ = true;
    bool broken_ = false;
    bool warned_ = false;
};

}  // namespace qn
