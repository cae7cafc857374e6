#include "core/maps/Radar_Source.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/render/Sprite.hpp"

namespace qn {

void Radar_Source::bind(RecordBinder<Radar_Source>& b) {
    b.field("target", &Radar_Source::target);
    b.field("sprite", &Radar_Source::sprite);
    b.field("scale", &Radar_Source::scale);
    b.field("sortingOrder", &Radar_Source::sortingOrder);
    b.field("isInBorder", &Radar_Source::isInBorder);
}

void Radar_Source::set_IsInBorder(bool on) {
    isInBorder = on;
    // A listener may add another; index so a grown list stays valid.
    for (size_t i = 0; i < hookIsInBorderChange.size(); ++i) hookIsInBorderChange[i](target.get(), on);
}

}  // namespace qn
