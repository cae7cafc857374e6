/*
 * Holds what colliders have in common: their settings, their entry into and exit from the physics
 * world, and the building of their shape. Setters store a checked value and tell the world, if
 * there is one, that the collider changed. build_shape asks the derived class for dimensions
 * through make_shape and produces two matching forms, a Bullet shape and the ShapeGeom that bounds
 * and ClosestPoint read.
 */
#include "platform/physics/Collider.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BulletConvert.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/PhysicsWorldState.hpp"

#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include <cmath>

namespace qn {

// Writes go through the setters, so bound properties get the same checks and notifications as
// calls from C++.
void Collider::bind(Binder<Collider>& b) {
    b.property<bool>("isTrigger", [](const Collider& c) { return c.is_trigger_; },
                     [](Collider& c, bool v) { c.set_is_trigger(v); });
    b.property<Vec3>("center", [](const Collider& c) { return c.center_; },
                     [](Collider& c, Vec3 v) { c.set_center(v); });
    b.property<float>(
        "friction", [](const Collider& c) { return c.friction_; }, [](Collider& c, float v) { c.set_friction(v); });
    b.property<bool>(
        "slidesOnWalls", [](const Collider& c) { return c.slides_on_walls_; },
        [](Collider& c, bool v) { c.set_slides_on_walls(v); });
}

Collider::Collider() = default;

// Covers a collider that is destroyed while world_ is still set.
Collider::~Collider() {
    if (world_) world_->remove_collider(this);
}

void Collider::OnEnable() { game_object()->app().service<PhysicsWorld>().add_collider(this); }

void Collider::OnDisable() {
    if (world_) world_->remove_collider(this);
}

void Collider::set_is_trigger(bool on) {
    if (on == is_trigger_) return;
    // The pointer is kept in a local because world_ belongs to the physics world, which may change
    // it during removal. A collider without a shape only has its flag switched.
    PhysicsWorld* w = takes_shape() ? world_ : nullptr;
    // Solid and trigger live apart: the contacts of the old kind end here.
    if (w) w->remove_collider(this);
    // The flag changes between removal and adding, so the collider leaves as its old kind and
    // enters as the new one.
    is_trigger_ = on;
    if (w) w->add_collider(this);
}

void Collider::set_center(Vec3 c) {
    if (!check_finite(c, "center")) return;
    center_ = c;
    shape_changed();
}

void Collider::set_friction(float f) {
    if (!check_finite(f, "friction")) return;
    // Zero is allowed and means no grip; only values below it are refused.
    if (f < 0) {
        log_error("{} on '{}': refused a negative friction {}", class_info() ? class_info()->name : "Collider",
                  object_name(), f);
        return;
    }
    if (f == friction_) return;
    friction_ = f;
    if (world_) world_->collider_changed(this);
}

void Collider::set_slides_on_walls(bool on) {
    if (on == slides_on_walls_) return;
    slides_on_walls_ = on;
    if (world_) world_->collider_changed(this);
}

void Collider::shape_changed() {
    if (world_) world_->collider_changed(this);
}

bool Collider::check_finite(float v, const char* what) const {
    if (std::isfinite(v)) return true;
    log_error("{} on '{}': refused a {} that is not a number", class_info() ? class_info()->name : "Collider",
              object_name(), what);
    return false;
}

bool Collider::check_finite(Vec3 v, const char* what) const {
    return check_finite(v.x, what) && check_finite(v.y, what) && check_finite(v.z, what);
}

Bounds Collider::bounds() const {
    // The body is settled before geom_ is read; ClosestPoint keeps the same order.
    if (body_ && world_) world_->settle(body_);
    if (geom_.kind == ShapeKind::None) return {transform()->position(), Vec3(0)};
    Bounds b;
    Vec3 half;
    geom::aabb(geom_, b.center, half);
    // The geometry gives half extents while Bounds holds the full size: a half of 1 becomes 2.
    b.size = half * 2.0f;
    return b;
}

Vec3 Collider::ClosestPoint(Vec3 point) const {
    if (body_ && world_) world_->settle(body_);
    if (geom_.kind == ShapeKind::None) return point;
    return geom::closest_point(geom_, point);
}

// Replaces bt_shape_ and geom_ together at the end, once the new shape is complete. A false return
// leaves geom_ at None, which bounds and ClosestPoint answer without geometry.
bool Collider::build_shape(Vec3 scale) {
    ShapeGeom g;
    // make_shape checks that dimensions are positive, which infinity also passes, so finiteness is
    // tested here.
    const bool ok = make_shape(scale, g) && all_finite(g.half) && std::isfinite(g.radius);
    if (!ok) {
        // Logged once per degenerate spell: a later success clears the flag, and the next failure
        // is reported again.
        if (!degenerate_)
            log_error("{} on '{}' has no size (scale {}); it takes no part in physics until it has one",
                      class_info() ? class_info()->name : "Collider", object_name(), physics_detail::vec_text(scale));
        degenerate_ = true;
        geom_ = ShapeGeom{};
        return false;
    }
    degenerate_ = false;
    std::unique_ptr<btCollisionShape> shape;
    switch (g.kind) {
        case ShapeKind::Box: {
            // A half thickness of 0.02 gets a margin of 0.01, while one of 0.5 gets the cap of
            // 0.04.
            auto box = std::make_unique<btBoxShape>(to_bt(g.half));
            // Keep the box's outer size; Bullet's default margin is deeper than a thin box.
            box->setMargin(std::min(0.04f, 0.5f * std::min({g.half.x, g.half.y, g.half.z})));
            shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere: shape = std::make_unique<btSphereShape>(g.radius); break;
        case ShapeKind::Capsule: {
            // Bullet takes the length between the cap centres, not the full height: half_height
            // 0.5 gives 1, and a radius of 0.5 brings the whole capsule to 2.
            const float h = 2 * g.half_height;
            if (g.axis == 0) shape = std::make_unique<btCapsuleShapeX>(g.radius, h);
            else if (g.axis == 2) shape = std::make_unique<btCapsuleShapeZ>(g.radius, h);
            else shape = std::make_unique<btCapsuleShape>(g.radius, h);
            break;
        }
        case ShapeKind::None: return false;
    }
    bt_shape_ = std::move(shape);
    geom_ = g;
    return true;
}

}  // namespace qn
