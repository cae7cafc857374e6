#pragma once
// A body moved by the physics step. Its colliders are those on its object and on the children that
// have no rigid body of their own. After each step the body writes its pose to the transform; moving
// the transform by hand teleports the body.
#include "platform/engine/Component.hpp"
#include "platform/physics/PhysicsTypes.hpp"

#include <cstddef>
#include <memory>
#include <vector>

class btRigidBody;
class btCollisionShape;
class btCompoundShape;
struct btDbvtNode;

namespace qn {

class Collider;
class PhysicsWorld;
class WheelCollider;
class WheelVehicle;

class Rigidbody : public Component {
 public:
    static void bind(Binder<Rigidbody>& b);
    Rigidbody();
    ~Rigidbody() override;

    void OnEnable() override;
    void OnDisable() override;

    float mass() const { return mass_; }
    void set_mass(float m);
    float drag() const { return drag_; }
    void set_drag(float d);
    float angular_drag() const { return angular_drag_; }
    void set_angular_drag(float d);
    bool use_gravity() const { return use_gravity_; }
    void set_use_gravity(bool on);
    bool is_kinematic() const { return is_kinematic_; }
    void set_is_kinematic(bool on);
    // Stored for a front end that draws between steps; the transform always shows the last step.
    RigidbodyInterpolation interpolation() const { return interpolation_; }
    void set_interpolation(RigidbodyInterpolation i) { interpolation_ = i; }
    // RigidbodyConstraints flags, frozen along the world axes.
    int constraints() const { return constraints_; }
    void set_constraints(int flags);
    bool detect_collisions() const { return detect_collisions_; }
    void set_detect_collisions(bool on) { detect_collisions_ = on; }

    // World space; exactly zero while the body sleeps.
    Vec3 velocity() const;
    void set_velocity(Vec3 v);
    // Radians per second, world space.
    Vec3 angular_velocity() const;
    void set_angular_velocity(Vec3 w);
    float max_angular_velocity() const { return max_angular_velocity_; }
    void set_max_angular_velocity(float w);

    // In the object's local space; computed from the colliders unless set.
    Vec3 center_of_mass() const;
    void set_center_of_mass(Vec3 c);
    void reset_center_of_mass();
    Vec3 world_center_of_mass() const;

    // The body's pose; setting it moves the transform too, at once.
    Vec3 position() const;
    void set_position(Vec3 p);
    Quat rotation() const;
    void set_rotation(Quat q);
    // Kinematic bodies: reach this pose at the next step, pushing what is in the way.
    void MovePosition(Vec3 p);
    void MoveRotation(Quat q);

    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    bool in_world() const { return bt_body_ != nullptr; }
    // Bullet's body while in the world (joints and wheels act on it).
    btRigidBody* bt_body() const { return bt_body_.get(); }
    // Wheels were added, removed or retuned: the vehicle is built again at the next step.
    void wheels_changed() { vehicle_dirty_ = true; }

 private:
    friend class PhysicsWorld;

    // Per-body work of the world's step. The compound shape, centre of mass and inertia from the
    // colliders (true when the centre of mass moved); the pose of the object as Bullet holds it;
    // gravity on or off; drag and the turning speed limit before a step.
    bool rebuild_mass();
    void clear_compound();
    void body_frame(Vec3& pos, Quat& rot) const;
    void apply_gravity(Vec3 gravity);
    void apply_drag(float dt);

    bool check_finite(Vec3 v, const char* what) const;
    void apply(Vec3 force, Vec3 torque, bool at_point, Vec3 point, ForceMode mode);

    float mass_ = 1;
    float drag_ = 0;
    float angular_drag_ = 0.05f;
    float max_angular_velocity_ = 7;
    bool use_gravity_ = true;
    bool is_kinematic_ = false;
    bool detect_collisions_ = true;
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
    int constraints_ = 0;
    Vec3 com_local_{0, 0, 0};
    bool com_explicit_ = false;
    // Held while the body is out of the world.
    Vec3 velocity_{0, 0, 0};
    Vec3 angular_velocity_{0, 0, 0};

    // Kept by the physics world.
    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btRigidBody> bt_body_;
    // Out of the world, kept with the spare vehicle that drives it: built again in place on return.
    std::unique_ptr<btRigidBody> parked_bt_body_;
    std::vector<Collider*> solids_;  // in the order of the compound's children once the shape is rebuilt
    // Shapes of parts that left, kept until the compound that still holds them is rebuilt.
    std::vector<std::unique_ptr<btCollisionShape>> retired_shapes_;
    std::vector<Collider*> triggers_;
    std::vector<WheelCollider*> wheels_;
    std::unique_ptr<WheelVehicle> vehicle_;
    // The last vehicle, holding no wheels, kept for the next one: a car whose wheels come and go (a
    // traffic car changing hands) builds its vehicle again without allocating.
    std::unique_ptr<WheelVehicle> spare_vehicle_;
    Vec3 com_frame_{0, 0, 0};  // centre of mass in the body frame (object position and rotation)
    Mat4 synced_{0.0f};
    Vec3 synced_scale_{1, 1, 1};
    Vec3 pre_step_velocity_{0, 0, 0};
    Vec3 move_position_{0, 0, 0};
    Quat move_rotation_{1, 0, 0, 0};
    bool has_move_position_ = false;
    bool has_move_rotation_ = false;
    bool mass_pending_ = false;
    bool vehicle_dirty_ = false;
    bool warned_no_collider_ = false;
    size_t list_index_ = SIZE_MAX;
    btDbvtNode* query_leaf_ = nullptr;
};

}  // namespace qn
