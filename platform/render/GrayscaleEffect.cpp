/*
 * Gives the component an empty binding, as it has no fields.
 */
#include "platform/render/GrayscaleEffect.hpp"

namespace qn {

void GrayscaleEffect::bind(Binder<GrayscaleEffect>&) {}

}  // namespace qn
