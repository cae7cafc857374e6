#pragma once
// Draws the streamer's grid lines in the editor overlay; nothing shows in the game.
#include "platform/engine/Component.hpp"

namespace qn {

class Gizmo_map_cells : public Component {
 public:
    static void bind(Binder<Gizmo_map_cells>& b) { b.field("gizmo_color", &Gizmo_map_cells::gizmo_color); }
    Color gizmo_color{0, 0, 1, 1};
};

}  // namespace qn
