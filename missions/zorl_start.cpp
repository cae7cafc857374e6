/*
 * Does nothing except hand back id_start; nothing is bound and phone_intro() ends at once.
 */
#include "missions/zorl_start.hpp"

namespace qn {

void zorl_start::bind(Binder<zorl_start>&) {}
void zorl_start::Start() {}
void zorl_start::Start_anim() {}
void zorl_start::Warp_palyer(int) {}
int zorl_start::Take_start_index() { return id_start; }
Routine zorl_start::phone_intro() { co_return; }
void zorl_start::place_player() {}

}  // namespace qn
