/*
 * Registers the fields of a money goal with the binder under their member names, without further
 * logic.
 */
#include "core/needs/Dream.hpp"

#include "platform/engine/GameObject.hpp"

#include "platform/render/Sprite.hpp"

namespace qn {

void Dream::bind(RecordBinder<Dream>& b) {
    b.field("name", &Dream::name);
    b.field("localization", &Dream::localization);
    b.field("sprite", &Dream::sprite);
    b.field("cost", &Dream::cost);
}

}  // namespace qn
