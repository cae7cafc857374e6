#pragma once
// A turntable: one degree of yaw a rendered frame, so its pace follows the frame rate.
#include "platform/engine/Component.hpp"

namespace qn {

class Rotator : public Component {
 public:
    static void bind(Binder<Rotator>& /*b*/) {}
    void Update() override;
};

}  // namespace qn
