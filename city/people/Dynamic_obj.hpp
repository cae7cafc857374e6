#pragma once
// A prop that jumps out of the way (to a spot out of sight) as soon as anything enters its trigger.
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

namespace qn {

class Dynamic_obj : public Component {
 public:
    static void bind(Binder<Dynamic_obj>& b);

    Vec3 unused_pos{0, 0, 0};

    void OnTriggerEnter(Collider* other) override;
};

}  // namespace qn
