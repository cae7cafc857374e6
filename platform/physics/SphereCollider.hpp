#pragma once
#include "platform/physics/Collider.hpp"

namespace qn {

class SphereCollider : public Collider {
 public:
    static void bind(Binder<SphereCollider>& b);

    // Before the object's scale; the largest axis of the scale applies.
    float radius() const { return radius_; }
    void set_radius(float r);

 protected:
    bool make_shape(Vec3 scale, ShapeGeom& g) const override;

 private:
    float radius_ = 0.5f;
};

}  // namespace qn
