/*
 * Gives the common collider code a box: finite sizes are stored and announced as a shape change,
 * and make_shape scales them.
 */
#include "platform/physics/BoxCollider.hpp"

namespace qn {

void BoxCollider::bind(Binder<BoxCollider>& b) {
    b.inherit<Collider>();
    b.property<Vec3>("size", [](const BoxCollider& c) { return c.size_; },
                     [](BoxCollider& c, Vec3 v) { c.set_size(v); });
}

void BoxCollider::set_size(Vec3 s) {
    if (!check_finite(s, "size")) return;
    size_ = s;
    shape_changed();
}

bool BoxCollider::make_shape(Vec3 scale, ShapeGeom& g) const {
    g.kind = ShapeKind::Box;
    g.half = size_ * scale * 0.5f;
    // A valid size can still fail here through a zero scale.
    return size_.x > 0 && size_.y > 0 && size_.z > 0 && g.half.x > 0 && g.half.y > 0 && g.half.z > 0;
}

}  // namespace qn
