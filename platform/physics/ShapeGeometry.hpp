#pragma once
// Exact geometry of the three primitive shapes in world space, for queries: rays, sphere and box sweeps,
// overlaps and closest points. Bullet's own casts round the corners of boxes and drift by a margin; the
// game's rays (ground checks, parking probes) want the surface exactly.
#include "platform/math/Math.hpp"

namespace qn {

enum class ShapeKind : unsigned char { None, Box, Sphere, Capsule };

struct ShapeGeom {
    ShapeKind kind = ShapeKind::None;
    Vec3 pos{0, 0, 0};  // centre of the shape
    Quat rot{1, 0, 0, 0};
    Vec3 half{0, 0, 0};     // box half extents
    float radius = 0;       // sphere and capsule
    float half_height = 0;  // capsule: half the length of the segment between the cap centres
    int axis = 1;           // capsule: 0 x, 1 y, 2 z in the shape's frame

    Vec3 capsule_axis() const;
    // Segment end points of a capsule.
    void segment(Vec3& a, Vec3& b) const;
};

// The result of a sweep: distance along the (unit) direction, surface point and normal on the hit shape.
struct SweepResult {
    float t = 0;
    Vec3 point{0, 0, 0};
    Vec3 normal{0, 0, 0};
};

// An oriented box used as a query volume.
struct QueryBox {
    Vec3 center{0, 0, 0};
    Vec3 half{0, 0, 0};
    Quat rot{1, 0, 0, 0};
};

namespace geom {

// Strictly inside (a point on the surface is outside).
bool contains(const ShapeGeom& g, Vec3 p);
// The point of the shape nearest to p (p itself when inside).
Vec3 closest_point(const ShapeGeom& g, Vec3 p);
float volume(const ShapeGeom& g);
// Bounds of the shape: centre and half size.
void aabb(const ShapeGeom& g, Vec3& center, Vec3& extents);

// First hit of a ray (unit direction) in [0, max_t]; the caller has ruled out an origin inside.
bool ray(const ShapeGeom& g, Vec3 o, Vec3 d, float max_t, SweepResult& out);
// A sphere of radius r moving from o along unit d.
bool sphere_sweep(const ShapeGeom& g, Vec3 o, float r, Vec3 d, float max_t, SweepResult& out);
// A box moving along unit d against a box or a sphere. Capsules are left to the caller (returns false).
bool box_sweep(const ShapeGeom& g, const QueryBox& b, Vec3 d, float max_t, SweepResult& out);

bool sphere_overlaps(const ShapeGeom& g, Vec3 c, float r);
// Box against box or sphere; capsules are left to the caller.
bool box_overlaps(const ShapeGeom& g, const QueryBox& b);

// Primitive helpers shared by the tests above.
Vec3 closest_on_segment(Vec3 a, Vec3 b, Vec3 p);
bool ray_sphere(Vec3 o, Vec3 d, Vec3 c, float r, float max_t, float& t);
bool ray_capsule(Vec3 o, Vec3 d, Vec3 a, Vec3 b, float r, float max_t, float& t);

}  // namespace geom
}  // namespace qn
