#pragma once
// A text label. Fields "text", "color", "fontSize", "alignment", "horizontalOverflow", "raycastTarget";
// operation CrossFadeAlpha(alpha, duration, ignore_time_scale) from Graphic. Lines wrap at the
// rectangle's width unless the overflow is set; "\n" starts a new line.
#include "platform/ui/Graphic.hpp"
#include "platform/ui/UiTypes.hpp"

#include <string>

namespace qn {

enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };

class Text : public Graphic {
 public:
    static void bind(Binder<Text>& b);

    std::string text;
    int font_size = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontal_overflow = HorizontalWrapMode::Wrap;
};

}  // namespace qn
