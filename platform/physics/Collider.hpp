#pragma once
// The base of every collider. A collider with a rigid body on its object or above it moves with that
// body (solid colliders become parts of the body's shape); one without is static. Triggers report
// overlaps and never push.
#include "platform/engine/Component.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/physics/ShapeGeometry.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>

class btCollisionShape;
class btCollisionObject;
struct btDbvtNode;

namespace qn {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
 public:
    static void bind(Binder<Collider>& b);
    Collider();
    ~Collider() override;

    void OnEnable() override;
    void OnDisable() override;

    bool is_trigger() const { return is_trigger_; }
    void set_is_trigger(bool on);
    // In the collider object's local space.
    Vec3 center() const { return center_; }
    void set_center(Vec3 c);
    // The surface's friction; a contact takes the product of its two sides' (0: nothing holds on this
    // surface). A body's parts share one: the lowest of its solid colliders'.
    static constexpr float kDefaultFriction = 0.6f;
    float friction() const { return friction_; }
    void set_friction(float f);
    // A contact against a surface steeper than 45 degrees holds nothing when either side slides on
    // walls: a walking capsule slides along a wall it is pressed into and out of a corner, while the
    // ground under it keeps its grip. A body slides when any of its solid parts does.
    bool slides_on_walls() const { return slides_on_walls_; }
    void set_slides_on_walls(bool on);

    // The rigid body this collider moves with, or none (static, or not in the world).
    Rigidbody* attached_rigidbody() const { return body_; }
    // World-space bounds as of the last sync; empty at the object's position when not in the world.
    Bounds bounds() const;
    // The point of the collider nearest to `point` (the point itself when inside).
    Vec3 ClosestPoint(Vec3 point) const;

    bool in_world() const { return id_ != 0; }
    // The exact world shape queries use.
    const ShapeGeom& world_shape() const { return geom_; }

 protected:
    // Shape dimensions for a world scale (absolute values); false when they are degenerate.
    virtual bool make_shape(Vec3 scale, ShapeGeom& g) const = 0;
    // A value that changes the shape was set.
    virtual void shape_changed();
    // Wheels have no shape: they take part through their vehicle.
    virtual bool takes_shape() const { return true; }
    // Setters refuse values that are not finite numbers.
    bool check_finite(float v, const char* what) const;
    bool check_finite(Vec3 v, const char* what) const;

 private:
    friend class PhysicsWorld;
    friend class Rigidbody;  // a body builds its compound shape from its parts

    // The shape for a world scale, logged once when it has no size; false then.
    bool build_shape(Vec3 scale);

    bool is_trigger_ = false;
    Vec3 center_{0, 0, 0};
    float friction_ = kDefaultFriction;
    bool slides_on_walls_ = false;

 protected:
    // Kept by the physics world.
    PhysicsWorld* world_ = nullptr;
    uint32_t id_ = 0;

 private:
    Rigidbody* body_ = nullptr;
    std::unique_ptr<btCollisionShape> bt_shape_;
    // Static colliders and triggers have an object of their own; solid parts of a body have none.
    std::unique_ptr<btCollisionObject> bt_object_;
    ShapeGeom geom_;
    // Pose in the body frame (solid parts of a body).
    Vec3 body_pos_{0, 0, 0};
    Quat body_rot_{1, 0, 0, 0};
    // What the last sync saw: the world matrix (own objects) or the local chain up to the body.
    Mat4 synced_{0.0f};
    Vec3 synced_scale_{1, 1, 1};
    size_t list_index_ = SIZE_MAX;
    size_t solid_index_ = SIZE_MAX;     // in its body's parts
    size_t watch_index_ = SIZE_MAX;     // in the colliders watched on its transform
    btDbvtNode* query_leaf_ = nullptr;  // in the world's query trees
    bool huge_ = false;                 // too big for the trees: tested by every query
    bool degenerate_ = false;
};

}  // namespace qn
