/*
 * Exposes the texture and its shown part by name, beside Graphic's bindings.
 */
#include "platform/ui/RawImage.hpp"

#include "platform/engine/GameObject.hpp"

namespace qn {

void RawImage::bind(Binder<RawImage>& b) {
    b.inherit<Graphic>();
    b.field("texture", &RawImage::texture);
    b.field("uvRect", &RawImage::uv_rect);
}

}  // namespace qn
