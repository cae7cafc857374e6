/*
 * Registers one aim slot's five widget references by name; Objectives_manager keeps three such
 * records and tests each reference for null before it touches the widget.
 */
#include "core/aims/AIM_source.hpp"

#include "platform/engine/GameObject.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void AIM_source::bind(RecordBinder<AIM_source>& b) {
    b.field("image_aims", &AIM_source::image_aims);
    b.field("image_stars", &AIM_source::image_stars);
    b.field("image_lines", &AIM_source::image_lines);
    b.field("anim_effects", &AIM_source::anim_effects);
    b.field("aim_description", &AIM_source::aim_description);
}

}  // namespace qn
