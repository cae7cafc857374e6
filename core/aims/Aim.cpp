/*
 * Registers an aim record's four fields; for the aims in aim_types, Objectives_manager::Start
 * replaces description with the text found under key_localization.
 */
#include "core/aims/Aim.hpp"

#include "platform/engine/GameObject.hpp"

#include "platform/render/Sprite.hpp"

namespace qn {

void Aim::bind(RecordBinder<Aim>& b) {
    b.field("description", &Aim::description);
    b.field("sprite", &Aim::sprite);
    b.field("add_mood_value", &Aim::add_mood_value);
    b.field("key_localization", &Aim::key_localization);
}

}  // namespace qn
