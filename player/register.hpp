#pragma once

namespace qn {

void register_player_classes();

}  // namespace qn
