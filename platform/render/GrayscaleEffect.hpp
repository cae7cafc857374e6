#pragma once
// A screen effect on a camera: while enabled, the camera draws its scene in shades of grey.
#include "platform/engine/Component.hpp"

namespace qn {

class GrayscaleEffect : public Component {
 public:
    static void bind(Binder<GrayscaleEffect>& b);
};

}  // namespace qn
