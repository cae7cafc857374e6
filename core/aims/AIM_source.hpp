#pragma once
// The widgets of one aim slot on the HUD.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

namespace qn {

class Animator;
class Image;
class Text;

struct AIM_source {
    Ref<Image> image_aims;
    Ref<Image> image_stars;
    Ref<Image> image_lines;
    Ref<Animator> anim_effects;  // "Enable_aim", "Stars", "Null"; an audio source on the same object
    Ref<Text> aim_description;   // the slot's panel is two levels above it

    static void bind(RecordBinder<AIM_source>& b);
};

}  // namespace qn
