#pragma once
// The 3D goal arrow. Declared here so the world-state hub can hold it; its behaviour comes with the
// screen-edge indicator and goal arrow.
#include "platform/engine/GameObject.hpp"

namespace qn {

class LookAtTargetController : public Component {
 public:
    static void bind(Binder<LookAtTargetController>&) {}
};

}  // namespace qn
