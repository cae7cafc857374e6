#pragma once
// The seen wheel of a wheel collider: placed each frame where the collider's wheel is (down its
// suspension), turned by its steering and spun by its roll. It sits on an object under the collider's;
// the shape below it keeps its own rest turn (a cylinder on its side).
#include "platform/engine/Component.hpp"

namespace qn {

class WheelCollider;

class WheelModel : public Component {
 public:
    static void bind(Binder<WheelModel>& b);

    void Awake() override;
    void LateUpdate() override;

 private:
    Ref<WheelCollider> wheel_;
};

}  // namespace qn
