#pragma once
// An axis-aligned box by centre and size: a renderer's local box ("bounds" in scene data) and its world
// box, and a collider's box in the world.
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
    bool intersects(const Bounds& o) const {
        const Vec3 d = glm::abs(o.center - center), r = extents() + o.extents();
        return d.x <= r.x && d.y <= r.y && d.z <= r.z;
    }
    static Bounds from_min_max(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, hi - lo}; }

    // The box that holds this one under `m` (every corner transformed).
    Bounds transformed(const Mat4& m) const;
};

}  // namespace qn
