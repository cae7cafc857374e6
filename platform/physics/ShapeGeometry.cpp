/*
 * Answers rays, sweeps, overlaps, nearest points, bounds and volume for a box, sphere or capsule
 * by reducing each query to a few primitives. Box rays are turned into the box's own frame for
 * slab; spheres and capsules go through ray_sphere and ray_capsule in world space. A moving sphere
 * becomes a ray against the shape grown by its radius, and two boxes are compared along separating
 * axes. Nothing is kept between calls, and the ray and sweep functions of geom fill their output
 * only on a hit. Directions must be unit length, since distances come straight from the solved
 * parameter.
 */
#include "platform/physics/ShapeGeometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qn {

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();

// Any index other than 0 or 1 gives z, so a capsule's axis field never selects nothing.
Vec3 unit_axis(int i) { return i == 0 ? Vec3{1, 0, 0} : i == 1 ? Vec3{0, 1, 0} : Vec3{0, 0, 1}; }

Vec3 to_local(const ShapeGeom& g, Vec3 p) { return glm::inverse(g.rot) * (p - g.pos); }

// Slab test of a ray against an axis-aligned box centred at the origin. Gives the entry distance and
// the face it entered through; false when the ray misses or starts inside.
bool slab(Vec3 o, Vec3 d, Vec3 h, float max_t, float& t, int& axis, float& sign) {
    // The ray is inside the box while it is between all three pairs of faces, so the latest entry
    // is the hit and the earliest exit ends it. From (-5, 0, 0) along +x with half extents of 1, x
    // gives 4 and 6, so the hit is at 4 with sign -1.
    float enter = -kInf;
    float exit = max_t;
    axis = -1;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: the ray stays outside them or inside them for its whole
        // length, and dividing by d[i] would blow up.
        if (std::fabs(d[i]) < 1e-12f) {
            if (std::fabs(o[i]) > h[i]) return false;
            continue;
        }
        float t1 = (-h[i] - o[i]) / d[i];
        float t2 = (h[i] - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > enter) {
            enter = t1;
            axis = i;
            // The face entered looks back along the ray, so its normal is opposite to the
            // direction on this axis.
            sign = d[i] > 0 ? -1.0f : 1.0f;
        }
        // exit began at max_t, so a box beyond the range fails the next test without a check of
        // its own.
        exit = std::min(exit, t2);
        if (enter > exit) return false;
    }
    // A negative entry means that the origin is inside the box or the box lies behind it. axis
    // stays -1 when the direction is nearly zero on all three axes.
    if (axis < 0 || enter < 0) return false;
    t = enter;
    return true;
}
}  // namespace

Vec3 ShapeGeom::capsule_axis() const { return rot * unit_axis(axis); }

// half_height leaves out the caps, so the capsule's full length is 2 * (half_height + radius).
void ShapeGeom::segment(Vec3& a, Vec3& b) const {
    const Vec3 ax = capsule_axis() * half_height;
    a = pos - ax;
    b = pos + ax;
}

namespace geom {

Vec3 closest_on_segment(Vec3 a, Vec3 b, Vec3 p) {
    const Vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // A segment of no length acts as a point. This avoids a division by zero and lets a capsule
    // with half_height 0 behave as a sphere.
    if (len2 < 1e-12f) return a;
    // Clamping keeps the result between the ends: for a = 0, b = 4 and p = 5 on one axis, 20 / 16
    // = 1.25 becomes 1 and the answer is b.
    const float s = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
    return a + ab * s;
}

bool contains(const ShapeGeom& g, Vec3 p) {
    switch (g.kind) {
        case ShapeKind::Box: {
            const Vec3 l = to_local(g, p);
            return std::fabs(l.x) < g.half.x && std::fabs(l.y) < g.half.y && std::fabs(l.z) < g.half.z;
        }
        case ShapeKind::Sphere: {
            const Vec3 v = p - g.pos;
            return glm::dot(v, v) < g.radius * g.radius;
        }
        case ShapeKind::Capsule: {
            Vec3 a, b;
            g.segment(a, b);
            const Vec3 v = p - closest_on_segment(a, b, p);
            return glm::dot(v, v) < g.radius * g.radius;
        }
        case ShapeKind::None: break;
    }
    return false;
}

Vec3 closest_point(const ShapeGeom& g, Vec3 p) {
    switch (g.kind) {
        case ShapeKind::Box: {
            const Vec3 l = to_local(g, p);
            const Vec3 c = glm::clamp(l, -g.half, g.half);
            if (c == l) return p;  // inside: exactly the point, not a rotated copy of it
            return g.pos + g.rot * c;
        }
        case ShapeKind::Sphere: {
            const Vec3 v = p - g.pos;
            const float len = glm::length(v);
            // A point at the very centre has len 0 and returns here, which keeps the division
            // below away from zero.
            if (len <= g.radius) return p;
            return g.pos + v * (g.radius / len);
        }
        case ShapeKind::Capsule: {
            Vec3 a, b;
            g.segment(a, b);
            const Vec3 q = closest_on_segment(a, b, p);
            const Vec3 v = p - q;
            const float len = glm::length(v);
            if (len <= g.radius) return p;
            return q + v * (g.radius / len);
        }
        case ShapeKind::None: break;
    }
    return p;
}

void aabb(const ShapeGeom& g, Vec3& center, Vec3& extents) {
    center = g.pos;
    switch (g.kind) {
        case ShapeKind::Box: {
            const glm::mat3 r = glm::mat3_cast(g.rot);
            // Column j of r is the box's axis j in world space, and the absolute values add up its
            // reach along world axis i. Half extents (2, 1, 1) turned 90 degrees about z give
            // extents (1, 2, 1).
            for (int i = 0; i < 3; ++i)
                extents[i] = std::fabs(r[0][i]) * g.half.x + std::fabs(r[1][i]) * g.half.y + std::fabs(r[2][i]) * g.half.z;
            return;
        }
        case ShapeKind::Sphere: extents = Vec3(g.radius); return;
        // The segment's reach along each world axis plus the radius: an upright capsule with
        // half_height 1 and radius 0.5 gives (0.5, 1.5, 0.5).
        case ShapeKind::Capsule: extents = glm::abs(g.capsule_axis()) * g.half_height + Vec3(g.radius); return;
        case ShapeKind::None: break;
    }
    extents = Vec3(0);
}

// Solves t * t + 2 * b * t + cc = 0, whose leading term is 1 only because d has unit length. From
// (-5, 0, 0) along +x to a unit sphere at the origin, b = -5, cc = 24 and disc = 1, so the hit is
// at 4.
bool ray_sphere(Vec3 o, Vec3 d, Vec3 c, float r, float max_t, float& t) {
    const Vec3 oc = o - c;
    const float b = glm::dot(oc, d);
    const float cc = glm::dot(oc, oc) - r * r;
    // Starting outside and heading away from the centre can't hit, so the square root is skipped.
    if (cc > 0 && b > 0) return false;
    const float disc = b * b - cc;
    if (disc < 0) return false;
    // The nearer root is the entry. From inside the sphere it is negative, so the next line
    // reports no hit.
    const float hit = -b - std::sqrt(disc);
    if (hit < 0 || hit > max_t) return false;
    t = hit;
    return true;
}

// Takes the earliest of the entries into the cylinder's side and the two cap spheres. The cylinder
// equation is multiplied through by baba, so the axis needs no normalising. With ends (0, -1, 0)
// and (0, 1, 0), r = 0.5 and a ray from (-3, 0, 0) along +x, A = 4, B = -12 and C = 35 give h = 4
// and a hit at 2.5.
bool ray_capsule(Vec3 o, Vec3 d, Vec3 a, Vec3 b, float r, float max_t, float& t) {
    float best = kInf;
    const Vec3 ba = b - a;
    const float baba = glm::dot(ba, ba);
    if (baba > 1e-12f) {
        // The side of the cylinder between the caps.
        const Vec3 oa = o - a;
        const float bard = glm::dot(ba, d);
        const float baoa = glm::dot(ba, oa);
        const float rdoa = glm::dot(d, oa);
        const float oaoa = glm::dot(oa, oa);
        const float A = baba - bard * bard;
        // A shrinks to zero as the ray lines up with the axis. Such a ray can only enter through a
        // cap, and dividing by A would be meaningless.
        if (A > 1e-9f * baba) {
            const float B = baba * rdoa - baoa * bard;
            const float C = baba * oaoa - baoa * baoa - r * r * baba;
            const float h = B * B - A * C;
            if (h >= 0) {
                const float hit = (-B - std::sqrt(h)) / A;
                // y is the hit's position along the axis multiplied by the axis length, so 0 to
                // baba spans the side. Outside that range the infinite cylinder was hit where only
                // a cap may count.
                const float y = baoa + hit * bard;
                if (y > 0 && y < baba && hit >= 0) best = hit;
            }
        }
    }
    float cap = 0;
    if (ray_sphere(o, d, a, r, max_t, cap)) best = std::min(best, cap);
    // With no length between the ends, the second cap is the same sphere as the first.
    if (baba > 1e-12f && ray_sphere(o, d, b, r, max_t, cap)) best = std::min(best, cap);
    // The side hit has not been held against max_t yet; the cap hits have.
    if (!(best <= max_t)) return false;
    t = best;
    return true;
}

bool ray(const ShapeGeom& g, Vec3 o, Vec3 d, float max_t, SweepResult& out) {
    switch (g.kind) {
        case ShapeKind::Box: {
            const Quat inv = glm::inverse(g.rot);
            float t = 0, sign = 1;
            int axis = 0;
            // Turning the ray into the box's frame keeps lengths, so t is valid in world space too
            // and only the normal must be turned back.
            if (!slab(inv * (o - g.pos), inv * d, g.half, max_t, t, axis, sign)) return false;
            out.t = t;
            out.point = o + d * t;
            out.normal = g.rot * (unit_axis(axis) * sign);
            return true;
        }
        case ShapeKind::Sphere: {
            float t = 0;
            if (!ray_sphere(o, d, g.pos, g.radius, max_t, t)) return false;
            out.t = t;
            out.point = o + d * t;
            out.normal = normalized(out.point - g.pos);
            return true;
        }
        case ShapeKind::Capsule: {
            Vec3 a, b;
            g.segment(a, b);
            float t = 0;
            if (!ray_capsule(o, d, a, b, g.radius, max_t, t)) return false;
            out.t = t;
            out.point = o + d * t;
            // The direction from the nearest point of the segment is the normal on the side and on
            // both caps alike.
            out.normal = normalized(out.point - closest_on_segment(a, b, out.point));
            return true;
        }
        case ShapeKind::None: break;
    }
    return false;
}

bool sphere_sweep(const ShapeGeom& g, Vec3 o, float r, Vec3 d, float max_t, SweepResult& out) {
    switch (g.kind) {
        case ShapeKind::Sphere: {
            float t = 0;
            // The moving centre meets the grown sphere exactly when the surfaces touch. For
            // g.radius 1 at the origin, r = 0.5 and a start at (-5, 0, 0), t is 3.5, and the
            // contact point goes back to the real surface at (-1, 0, 0).
            if (!ray_sphere(o, d, g.pos, g.radius + r, max_t, t)) return false;
            const Vec3 c = o + d * t;
            out.t = t;
            out.normal = normalized(c - g.pos);
            out.point = g.pos + out.normal * g.radius;
            return true;
        }
        case ShapeKind::Capsule: {
            Vec3 a, b;
            g.segment(a, b);
            float t = 0;
            if (!ray_capsule(o, d, a, b, g.radius + r, max_t, t)) return false;
            const Vec3 c = o + d * t;
            const Vec3 q = closest_on_segment(a, b, c);
            out.t = t;
            out.normal = normalized(c - q);
            out.point = q + out.normal * g.radius;
            return true;
        }
        case ShapeKind::Box: {
            // The box grown by r is the union of three slabs, each grown along one axis, and twelve
            // capsules around the edges; the first entry into the union is the first of the entries.
            const Quat inv = glm::inverse(g.rot);
            const Vec3 lo = inv * (o - g.pos);
            const Vec3 ld = inv * d;
            const Vec3 h = g.half;
            float best = kInf;
            Vec3 best_n{0, 1, 0};
            for (int i = 0; i < 3; ++i) {
                Vec3 grown = h;
                grown[i] += r;
                float t = 0, sign = 1;
                int axis = 0;
                if (slab(lo, ld, grown, max_t, t, axis, sign) && t < best) {
                    best = t;
                    best_n = unit_axis(axis) * sign;
                }
            }
            for (int i = 0; i < 3; ++i) {
                // Edges run along axis i, and the two bits of s pick the sides on the other two
                // axes. For i = 0 and s = 1 the edge lies at y = +h.y, z = -h.z.
                const int j = (i + 1) % 3, k = (i + 2) % 3;
                for (int s = 0; s < 4; ++s) {
                    Vec3 a{0, 0, 0};
                    a[j] = (s & 1) ? h[j] : -h[j];
                    a[k] = (s & 2) ? h[k] : -h[k];
                    Vec3 b = a;
                    a[i] = -h[i];
                    b[i] = h[i];
                    float t = 0;
                    if (ray_capsule(lo, ld, a, b, r, max_t, t) && t < best) {
                        best = t;
                        const Vec3 c = lo + ld * t;
                        best_n = normalized(c - closest_on_segment(a, b, c));
                    }
                }
            }
            if (!(best <= max_t)) return false;
            out.t = best;
            out.normal = g.rot * best_n;
            // The centre at contact is r away from the box, so stepping back along the normal
            // lands on the surface.
            out.point = o + d * best - out.normal * r;
            return true;
        }
        case ShapeKind::None: break;
    }
    return false;
}

namespace {
// The columns of the rotation matrix are the box's axes in world space.
void box_axes(Quat q, Vec3 (&u)[3]) {
    const glm::mat3 m = glm::mat3_cast(q);
    u[0] = m[0];
    u[1] = m[1];
    u[2] = m[2];
}

// Separating axes of two boxes, with the extent of each box along them.
template <class F>
bool for_each_axis(const Vec3 (&ua)[3], Vec3 ea, const Vec3 (&ub)[3], Vec3 eb, F&& f) {
    // Three face axes from each box plus nine cross products of their edges are enough to separate
    // any two boxes that don't touch. The products are not normalised, so f must compare reach
    // with values projected on the same l.
    Vec3 axes[15];
    int n = 0;
    for (int i = 0; i < 3; ++i) axes[n++] = ua[i];
    for (int i = 0; i < 3; ++i) axes[n++] = ub[i];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) axes[n++] = glm::cross(ua[i], ub[j]);
    for (const Vec3& l : axes) {
        if (glm::dot(l, l) < 1e-8f) continue;  // parallel edges: covered by the face axes
        const float ra = ea.x * std::fabs(glm::dot(ua[0], l)) + ea.y * std::fabs(glm::dot(ua[1], l)) +
                         ea.z * std::fabs(glm::dot(ua[2], l));
        const float rb = eb.x * std::fabs(glm::dot(ub[0], l)) + eb.y * std::fabs(glm::dot(ub[1], l)) +
                         eb.z * std::fabs(glm::dot(ub[2], l));
        if (!f(l, ra + rb)) return false;
    }
    return true;
}
}  // namespace

bool box_sweep(const ShapeGeom& g, const QueryBox& b, Vec3 d, float max_t, SweepResult& out) {
    if (g.kind == ShapeKind::Sphere) {
        // The sphere moving the other way against the box meets it at the same distance.
        ShapeGeom box;
        box.kind = ShapeKind::Box;
        box.pos = b.center;
        box.rot = b.rot;
        box.half = b.half;
        SweepResult r;
        // The box stands still here and the sphere moves by -d. The normal that comes back is on
        // the box, so it is negated to become the one on the sphere.
        if (!sphere_sweep(box, g.pos, g.radius, -d, max_t, r)) return false;
        out.t = r.t;
        out.normal = -r.normal;
        out.point = g.pos - r.normal * g.radius;
        return true;
    }
    if (g.kind != ShapeKind::Box) return false;
    Vec3 ua[3], ub[3];
    box_axes(b.rot, ua);
    box_axes(g.rot, ub);
    const Vec3 between = g.pos - b.center;
    float enter = -kInf, exit = kInf;
    Vec3 best_l{0, 0, 0};
    float best_v = 0;
    const bool ok = for_each_axis(ua, b.half, ub, g.half, [&](Vec3 l, float reach) {
        const float s = glm::dot(between, l);
        const float v = glm::dot(d, l);
        // No motion along this axis means the gap never changes: already apart here, the boxes
        // can't meet and the search ends. The limit scales with l because l may be short.
        if (std::fabs(v) < 1e-9f * glm::length(l)) return std::fabs(s) <= reach;
        // The boxes overlap on this axis while |s - v * t| <= reach. With s = 5, v = 1 and reach =
        // 2 that is from 3 to 7. They touch once the last axis starts to overlap, so that axis
        // supplies the normal.
        float t0 = (s - reach) / v, t1 = (s + reach) / v;
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            best_l = l;
            best_v = v;
        }
        exit = std::min(exit, t1);
        return enter <= exit;
    });
    // Overlapping at the start (enter < 0 <= exit) or moving apart: no hit.
    if (!ok || enter < 0 || enter > max_t || enter == -kInf) return false;
    out.t = enter;
    // Flipped where needed so that the normal faces against the motion.
    out.normal = normalized(best_l) * (best_v > 0 ? -1.0f : 1.0f);
    // One point stands for the whole contact: the point of g nearest to the moving box's centre on
    // arrival.
    out.point = closest_point(g, b.center + d * enter);
    return true;
}

bool sphere_overlaps(const ShapeGeom& g, Vec3 c, float r) {
    switch (g.kind) {
        case ShapeKind::Box: {
            // A centre inside the box is its own closest point, so v is zero and the overlap
            // holds. Touching counts here, unlike in contains.
            const Vec3 v = closest_point(g, c) - c;
            return glm::dot(v, v) <= r * r;
        }
        case ShapeKind::Sphere: {
            const Vec3 v = g.pos - c;
            const float rr = r + g.radius;
            return glm::dot(v, v) <= rr * rr;
        }
        case ShapeKind::Capsule: {
            Vec3 a, b;
            g.segment(a, b);
            const Vec3 v = closest_on_segment(a, b, c) - c;
            const float rr = r + g.radius;
            return glm::dot(v, v) <= rr * rr;
        }
        case ShapeKind::None: break;
    }
    return false;
}

bool box_overlaps(const ShapeGeom& g, const QueryBox& b) {
    if (g.kind == ShapeKind::Sphere) {
        ShapeGeom box;
        box.kind = ShapeKind::Box;
        box.pos = b.center;
        box.rot = b.rot;
        box.half = b.half;
        return sphere_overlaps(box, g.pos, g.radius);
    }
    if (g.kind != ShapeKind::Box) return false;
    Vec3 ua[3], ub[3];
    box_axes(b.rot, ua);
    box_axes(g.rot, ub);
    const Vec3 between = g.pos - b.center;
    // Overlap means that no axis separates the boxes; the first one that does ends the loop.
    return for_each_axis(ua, b.half, ub, g.half,
                         [&](Vec3 l, float reach) { return std::fabs(glm::dot(between, l)) <= reach; });
}

float volume(const ShapeGeom& g) {
    switch (g.kind) {
        case ShapeKind::Box: return 8 * g.half.x * g.half.y * g.half.z;
        case ShapeKind::Sphere: return 4.18879f * g.radius * g.radius * g.radius;
        case ShapeKind::Capsule:
            // A cylinder of length 2 * half_height plus two half balls, which make one whole
            // sphere.
            return kPi * g.radius * g.radius * 2 * g.half_height + 4.18879f * g.radius * g.radius * g.radius;
        case ShapeKind::None: break;
    }
    return 0;
}

}  // namespace geom
}  // namespace qn
