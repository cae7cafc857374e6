#pragma once
// An outline drawn around the graphic on the same object, offset by `effect_distance` pixels.
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

namespace qn {

class Outline : public Component {
 public:
    static void bind(Binder<Outline>& b);

    Color effect_color{0, 0, 0, 0.5f};
    Vec2 effect_distance{1, -1};
    bool use_graphic_alpha = true;
};

}  // namespace qn
