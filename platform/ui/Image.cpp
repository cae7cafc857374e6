/*
 * Exposes the image's fields on top of those inherited from Graphic, and guards the fill amount.
 */
#include "platform/ui/Image.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"

#include <cmath>

namespace qn {

void Image::bind(Binder<Image>& b) {
    b.inherit<Graphic>();
    b.field("sprite", &Image::sprite);
    b.field("type", &Image::type);
    b.field("fillMethod", &Image::fill_method);
    b.property("fillAmount", &Image::fill_amount, &Image::set_fill_amount);
}

void Image::set_fill_amount(float v) {
    // Only NaN is refused; an infinite amount passes on and is clamped to 0 or 1.
    if (std::isnan(v)) {
        log_error("'{}': refused a fill amount that is not a number", object_name());
        return;
    }
    fill_amount_ = clamp01(v);
}

}  // namespace qn
