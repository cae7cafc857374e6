/*
 * Tells the game interface to return the hands animation to 0 whenever this component is disabled.
 */
#include "player/carrying/OnDisabe_hands_up.hpp"

#include "core/hub/GameUI.hpp"

namespace qn {

void OnDisabe_hands_up::bind(Binder<OnDisabe_hands_up>& b) { b.field("scr_GameUI", &OnDisabe_hands_up::scr_GameUI); }

void OnDisabe_hands_up::OnDisable() {
    if (GameUI* ui = scr_GameUI.get()) ui->Anim_Pickup_hands(0);
}

}  // namespace qn
