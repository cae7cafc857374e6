#pragma once
// The HUD and phone hub on the main camera. Declared here so the world-state hub can hold it; its
// behaviour comes with the HUD and phone.
#include "platform/engine/GameObject.hpp"

namespace qn {

class GameUI : public Component {
 public:
    static void bind(Binder<GameUI>&) {}
};

}  // namespace qn
