/*
 * Gives the common collider code a capsule along one local axis. The setters refuse unusable
 * values, keep the old one and otherwise announce a shape change; make_shape turns the stored
 * numbers into scaled geometry.
 */
#include "platform/physics/CapsuleCollider.hpp"

#include "platform/log/Log.hpp"

#include <algorithm>

namespace qn {

void CapsuleCollider::bind(Binder<CapsuleCollider>& b) {
    b.inherit<Collider>();
    b.property<float>("radius", [](const CapsuleCollider& c) { return c.radius_; },
                      [](CapsuleCollider& c, float v) { c.set_radius(v); });
    b.property<float>("height", [](const CapsuleCollider& c) { return c.height_; },
                      [](CapsuleCollider& c, float v) { c.set_height(v); });
    b.property<int>("direction", [](const CapsuleCollider& c) { return c.direction_; },
                    [](CapsuleCollider& c, int v) { c.set_direction(v); });
}

void CapsuleCollider::set_radius(float r) {
    if (!check_finite(r, "radius")) return;
    radius_ = r;
    shape_changed();
}

void CapsuleCollider::set_height(float h) {
    if (!check_finite(h, "height")) return;
    height_ = h;
    shape_changed();
}

void CapsuleCollider::set_direction(int d) {
    // make_shape uses the direction as an index into the scale, so it must stay within 0 to 2.
    if (d < 0 || d > 2) {
        log_error("CapsuleCollider on '{}': direction {} is not 0, 1 or 2; kept {}", object_name(), d, direction_);
        return;
    }
    direction_ = d;
    shape_changed();
}

bool CapsuleCollider::make_shape(Vec3 scale, ShapeGeom& g) const {
    g.kind = ShapeKind::Capsule;
    g.axis = direction_;
    // The two axes across the capsule: direction 1 gives j 2 and k 0. The larger of their scales
    // sets the radius, keeping the section round.
    const int j = (direction_ + 1) % 3, k = (direction_ + 2) % 3;
    g.radius = radius_ * std::max(scale[j], scale[k]);
    const float h = height_ * scale[direction_];
    // Half of the straight part only, without the caps. Height 2 and radius 0.5 give 0.5; height
    // 0.5 with that radius would be negative and is clamped to 0, leaving a sphere.
    g.half_height = std::max(0.0f, h * 0.5f - g.radius);
    return radius_ > 0 && height_ >= 0 && g.radius > 0;
}

}  // namespace qn
