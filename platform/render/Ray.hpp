#pragma once
// A half-line from `origin` along `direction` (unit length when made by a camera).
#include "platform/math/Types.hpp"

namespace qn {

struct Ray {
    Vec3 origin{0, 0, 0};
    Vec3 direction{0, 0, 1};

    Vec3 get_point(float distance) const { return origin + direction * distance; }
};

}  // namespace qn
