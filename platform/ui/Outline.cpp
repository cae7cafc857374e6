/*
 * Binds the outline's colour, distance and alpha switch to their scene data names.
 */
#include "platform/ui/Outline.hpp"

namespace qn {

void Outline::bind(Binder<Outline>& b) {
    b.field("effectColor", &Outline::effect_color);
    b.field("effectDistance", &Outline::effect_distance);
    b.field("useGraphicAlpha", &Outline::use_graphic_alpha);
}

}  // namespace qn
