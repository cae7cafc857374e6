#pragma once
// The seen wheel of a wheel collider: placed each frame where the collider's wheel is (down its
// suspension), turned by its steering and spun by its roll. It sits on an object under the collider's;
// the shape below it keeps its own rest turn (a cylinder on its side).
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"
#include "platform/physics/WheelCollider.hpp"

namespace qn {

class WheelModel : public Component {
 public:
    static void bind(Binder<WheelModel>& b);

    void Awake() override;
    void LateUpdate() override;

 private:
    Ref<WheelCollider> wheel_;
    // What was last written, what it came from, and what the transform then held: a wheel that
    // neither steers, rolls nor travels (a car on its lane) is not worked out or written again.
    bool placed_ = false;
    WheelCollider::PoseKey key_{};
    Vec3 placed_position_{0};
    Quat placed_rotation_{1, 0, 0, 0};
};

}  // namespace qn
