#pragma once
// The screen-edge indicator on the HUD. Declared here so the HUD can hide it inside interiors; its
// behaviour comes with the screen-edge indicator.
#include "platform/engine/GameObject.hpp"

namespace qn {

class miniMapBorderUI : public Component {
 public:
    static void bind(Binder<miniMapBorderUI>&) {}
};

}  // namespace qn
