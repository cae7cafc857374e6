#pragma once
// A start-up check that the material folder is reachable: logs whether two known materials load.
#include "platform/engine/Component.hpp"

namespace qn {

class ResLoadtest : public Component {
 public:
    static void bind(Binder<ResLoadtest>& /*b*/) {}
    void Start() override;
};

}  // namespace qn
