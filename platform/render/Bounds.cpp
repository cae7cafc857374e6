#include "platform/render/Bounds.hpp"

#include <cmath>

namespace qn {

Bounds Bounds::transformed(const Mat4& m) const {
    Vec3 c = Vec3(m * Vec4(center, 1.0f));
    Vec3 e = extents();
    // Each world half-size is the sum of the box's half-sizes along the transformed axes.
    Vec3 out{0, 0, 0};
    for (int axis = 0; axis < 3; ++axis) {
        Vec3 col = Vec3(m[axis]);
        out += Vec3{std::fabs(col.x), std::fabs(col.y), std::fabs(col.z)} * e[axis];
    }
    return {c, out * 2.0f};
}

}  // namespace qn
