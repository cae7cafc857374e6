#pragma once
// Puts the player's carry-hands animation back to rest when its object is switched off (a carried
// object handed over or returned to the pool).
#include "platform/engine/GameObject.hpp"

namespace qn {

class GameUI;

class OnDisabe_hands_up : public Component {
 public:
    static void bind(Binder<OnDisabe_hands_up>& b);

    Ref<GameUI> scr_GameUI;

    void OnDisable() override;
};

}  // namespace qn
