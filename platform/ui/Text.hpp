#pragma once
// A text label. Fields "text", "color", "fontSize", "raycastTarget"; operation
// CrossFadeAlpha(alpha, duration, ignore_time_scale) from Graphic.
#include "platform/ui/Graphic.hpp"

#include <string>

namespace qn {

class Text : public Graphic {
 public:
    static void bind(Binder<Text>& b);

    std::string text;
    int font_size = 14;
};

}  // namespace qn
