#include "platform/render/Light.hpp"

namespace qn {

void Light::bind(Binder<Light>& b) {
    b.field("type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("spotAngle", &Light::spotAngle)
        .field("shadows", &Light::shadows);
}

}  // namespace qn
