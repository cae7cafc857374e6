#pragma once
// A texture drawn in the widget's rectangle; `uv_rect` picks the part of the texture shown.
#include "platform/render/Texture.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/UiTypes.hpp"

namespace qn {

class RawImage : public Graphic {
 public:
    static void bind(Binder<RawImage>& b);

    Ref<Texture> texture;  // an image or a camera's render texture
    Rect uv_rect{0, 0, 1, 1};
};

}  // namespace qn
