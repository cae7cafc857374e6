#pragma once
#include "platform/physics/Collider.hpp"

namespace qn {

class CapsuleCollider : public Collider {
 public:
    static void bind(Binder<CapsuleCollider>& b);

    float radius() const { return radius_; }
    void set_radius(float r);
    // End to end, caps included; never less than the diameter.
    float height() const { return height_; }
    void set_height(float h);
    // The axis the capsule lies along: 0 x, 1 y, 2 z.
    int direction() const { return direction_; }
    void set_direction(int d);

 protected:
    bool make_shape(Vec3 scale, ShapeGeom& g) const override;

 private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

}  // namespace qn
