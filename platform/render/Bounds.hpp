#pragma once
// An axis-aligned box by centre and size: a renderer's local box ("bounds" in scene data) and its world
// box.
#include "platform/engine/Binding.hpp"
#include "platform/math/Types.hpp"

namespace qn {

struct Bounds {
    Vec3 center{0, 0, 0};
    Vec3 size{0, 0, 0};

    static void bind(RecordBinder<Bounds>& b) { b.field("center", &Bounds::center).field("size", &Bounds::size); }

    Vec3 extents() const { return size * 0.5f; }
    Vec3 min() const { return center - extents(); }
    Vec3 max() const { return center + extents(); }
    bool contains(Vec3 p) const {
        Vec3 lo = min(), hi = max();
        return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
    }
    // The box that holds this one under `m` (every corner transformed).
    Bounds transformed(const Mat4& m) const;
};

}  // namespace qn
