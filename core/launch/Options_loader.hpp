#pragma once
// Applies the stored traffic density to the traffic spawner on the same object.
#include "platform/engine/GameObject.hpp"

namespace qn {

class Options_loader : public Component {
 public:
    static void bind(Binder<Options_loader>&) {}
    void Start() override;
};

}  // namespace qn
