#pragma once
#include "platform/physics/Collider.hpp"

namespace qn {

class BoxCollider : public Collider {
 public:
    static void bind(Binder<BoxCollider>& b);

    // Full size along the local axes, before the object's scale.
    Vec3 size() const { return size_; }
    void set_size(Vec3 s);

 protected:
    bool make_shape(Vec3 scale, ShapeGeom& g) const override;

 private:
    Vec3 size_{1, 1, 1};
};

}  // namespace qn
