#pragma once
// Writes to the log when its object is switched on or off.
#include "platform/engine/GameObject.hpp"

namespace qn {

class Debugger : public Component {
 public:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace qn
