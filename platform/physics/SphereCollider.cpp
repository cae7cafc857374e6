/*
 * Turns a radius setting into sphere geometry, reporting each accepted change through
 * shape_changed.
 */
#include "platform/physics/SphereCollider.hpp"

#include <algorithm>

namespace qn {

void SphereCollider::bind(Binder<SphereCollider>& b) {
    b.inherit<Collider>();
    b.property<float>("radius", [](const SphereCollider& c) { return c.radius_; },
                      [](SphereCollider& c, float v) { c.set_radius(v); });
}

void SphereCollider::set_radius(float r) {
    if (!check_finite(r, "radius")) return;
    radius_ = r;
    shape_changed();
}

bool SphereCollider::make_shape(Vec3 scale, ShapeGeom& g) const {
    g.kind = ShapeKind::Sphere;
    g.radius = radius_ * std::max({scale.x, scale.y, scale.z});
    // radius_ is tested apart because a negative radius times an all-negative scale would come out
    // positive.
    return radius_ > 0 && g.radius > 0;
}

}  // namespace qn
