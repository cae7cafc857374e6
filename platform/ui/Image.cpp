#include "platform/ui/Image.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Log.hpp"

#include <cmath>

namespace qn {

void Image::bind(Binder<Image>& b) {
    b.inherit<Graphic>();
    b.field("sprite", &Image::sprite);
    b.field("type", &Image::type);
    b.field("fillMethod", &Image::fill_method);
    b.property<float>("fillAmount", [](const Image& i) { return i.fill_amount(); },
                      [](Image& i, float v) { i.set_fill_amount(v); });
}

void Image::set_fill_amount(float v) {
    if (std::isnan(v)) {
        log_error("'{}': refused a fill amount that is not a number", object_name());
        return;
    }
    fill_amount_ = clamp01(v);
}

}  // namespace qn
