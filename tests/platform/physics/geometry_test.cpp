// The exact shape tests behind the queries, checked against marching a probe along the path: the first
// distance at which the moving thing overlaps the shape, found by bisection.
#include "platform/physics/ShapeGeometry.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace qn;

namespace {

// First t in [0, max] where overlaps(t) holds, or -1; overlaps(0) must be false.
float march(const std::function<bool(float)>& overlaps, float max) {
    // An overlap that lasts less than 0.01 along the path can fall between two samples, so -1
    // means that no sampled position overlapped, not that the path is clear.
    const float step = 0.01f;
    float lo = 0;
    for (float t = step; t <= max + step; t += step) {
        // The loop runs up to one step past max and clamps, so max itself is sampled even if
        // adding up the float steps drifts slightly.
        const float hi = std::min(t, max);
        if (overlaps(hi)) {
            float a = lo, b = hi;
            // The position at lo was clear and the one at hi overlaps, so first contact lies
            // between them. Each pass keeps a clear and b overlapping, which is why b is the
            // answer. Thirty halvings of 0.01 end far below the 2e-3 the tests allow.
            for (int i = 0; i < 30; ++i) {
                const float m = (a + b) / 2;
                (overlaps(m) ? b : a) = m;
            }
            return b;
        }
        lo = hi;
    }
    return -1;
}

// All random input comes from one generator with a fixed seed, so a case number stands for the
// same shape and path on each run of a build. Adding, removing or reordering a draw changes the
// cases after it.
struct Shapes {
    std::mt19937 rng{7};
    float u(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
    Vec3 v(float a, float b) { return {u(a, b), u(a, b), u(a, b)}; }
    Quat q() { return normalized(Quat(u(-1, 1), u(-1, 1), u(-1, 1), u(-1, 1))); }
    ShapeGeom shape(int kind) {
        ShapeGeom g;
        g.pos = v(-1, 1);
        g.rot = q();
        if (kind == 0) {
            g.kind = ShapeKind::Box;
            g.half = v(0.2f, 1.5f);
        } else if (kind == 1) {
            g.kind = ShapeKind::Sphere;
            g.radius = u(0.2f, 1.5f);
        } else {
            g.kind = ShapeKind::Capsule;
            g.radius = u(0.2f, 1);
            g.half_height = u(0, 1);
            g.axis = static_cast<int>(rng() % 3);
        }
        return g;
    }
    // A start outside the shape's reach, aimed near its centre.
    void path(const ShapeGeom& g, Vec3& o, Vec3& d) {
        // The farthest reach of a shape is a box corner at 1.5 * sqrt(3), about 2.6 from the
        // centre. Starting 5 away leaves room for the largest mover, a box with half extents of
        // 0.8 whose corner reaches about 1.4.
        o = g.pos + normalized(v(-1, 1)) * 5.0f;
        // The aim point is up to 1.5 off centre on each axis, so some paths miss and both outcomes
        // are exercised.
        d = normalized(g.pos + v(-1.5f, 1.5f) - o);
    }
};

TEST(PhysicsGeometry, RaysAndSphereSweepsMeetTheShapeWhereMarchingDoes) {
    Shapes s;
    int hits = 0;
    for (int n = 0; n < 600; ++n) {
        const ShapeGeom g = s.shape(n % 3);
        Vec3 o, d;
        s.path(g, o, d);
        // Cases 0 to 2 cast a ray, 3 to 5 sweep a sphere, and so on, so each of the three kinds
        // meets both.
        const float r = (n / 3) % 2 ? s.u(0.1f, 0.8f) : 0;
        SCOPED_TRACE(testing::Message() << "case " << n << " kind " << n % 3 << " r " << r);
        if (geom::sphere_overlaps(g, o, r)) continue;
        SweepResult res;
        const bool found = r > 0 ? geom::sphere_sweep(g, o, r, d, 12, res) : geom::ray(g, o, d, 12, res);
        const float t = march([&](float t) { return r > 0 ? geom::sphere_overlaps(g, o + d * t, r) : geom::contains(g, o + d * t) || geom::sphere_overlaps(g, o + d * t, 0); }, 12);
        // Marching can step over a graze, never over a real crossing.
        if (!found) {
            EXPECT_LT(t, 0);
            continue;
        }
        ++hits;
        // A hit without a marched distance is a graze that fell between samples; there is nothing
        // to compare it with.
        if (t >= 0) {
            EXPECT_NEAR(res.t, t, 2e-3f);
        }
        // The mover just touches there; the point lies on the surface, the normal points out toward the mover.
        const Vec3 at = o + d * res.t;
        EXPECT_NEAR(glm::length(geom::closest_point(g, at) - at), r, 2e-3f);
        // Stepping 0.01 out along the normal and projecting back must give the same point. With a
        // box, an inward normal would leave the probe inside, where it is its own closest point,
        // 0.01 away and over the tolerance.
        EXPECT_NEAR(glm::length(geom::closest_point(g, res.point + res.normal * 0.01f) - res.point), 0, 2e-3f);
        EXPECT_LT(glm::dot(res.normal, d), 1e-3f);
    }
    // Keeps the test from passing on misses alone.
    EXPECT_GT(hits, 200);
}

TEST(PhysicsGeometry, BoxSweepsMeetBoxesAndSpheresWhereMarchingDoes) {
    Shapes s;
    int hits = 0;
    for (int n = 0; n < 400; ++n) {
        const ShapeGeom g = s.shape(n % 2);
        QueryBox b;
        b.half = s.v(0.1f, 0.8f);
        b.rot = s.q();
        Vec3 d;
        s.path(g, b.center, d);
        SCOPED_TRACE(testing::Message() << "case " << n);
        if (geom::box_overlaps(g, b)) continue;
        SweepResult res;
        const bool found = geom::box_sweep(g, b, d, 12, res);
        const float t = march([&](float t) {
            QueryBox m = b;
            m.center += d * t;
            return geom::box_overlaps(g, m);
        }, 12);
        if (!found) {
            EXPECT_LT(t, 0);
            continue;
        }
        ++hits;
        if (t >= 0) {
            EXPECT_NEAR(res.t, t, 2e-3f);
        }
        QueryBox at = b;
        at.center += d * res.t;
        // Contact is bracketed: with half extents grown by 1e-3 the box must overlap, and after
        // taking off 2e-3, which leaves it 1e-3 smaller than the original, it must be clear.
        at.half += Vec3(1e-3f);
        EXPECT_TRUE(geom::box_overlaps(g, at));
        at.half -= Vec3(2e-3f);
        EXPECT_FALSE(geom::box_overlaps(g, at));
        EXPECT_LT(glm::dot(res.normal, d), 1e-3f);
    }
    EXPECT_GT(hits, 120);
}

TEST(PhysicsGeometry, ClosestPointsAndBounds) {
    ShapeGeom box;
    box.kind = ShapeKind::Box;
    box.half = {1, 2, 3};
    box.rot = angle_axis(90, {0, 1, 0});  // local x becomes world -z
    // The half extent of 1 along local x now lies along world z, so the nearest point is at z = 1;
    // without the turn it would be at 3.
    EXPECT_NEAR(glm::length(geom::closest_point(box, {0, 0, 10}) - Vec3(0, 0, 1)), 0, 1e-5f);
    EXPECT_EQ(geom::closest_point(box, {0.5f, 0.5f, 0.5f}), Vec3(0.5f, 0.5f, 0.5f));
    Vec3 c, e;
    // The last argument receives half extents, not full sizes: (1, 2, 3) turned a quarter about y
    // becomes (3, 2, 1).
    geom::aabb(box, c, e);
    EXPECT_NEAR(glm::length(e - Vec3(3, 2, 1)), 0, 1e-5f);

    ShapeGeom cap;
    cap.kind = ShapeKind::Capsule;
    cap.radius = 0.5f;
    cap.half_height = 1;
    cap.axis = 2;
    // The half height leaves out the round caps, so the tip along z is at 1 + 0.5 = 1.5.
    EXPECT_NEAR(glm::length(geom::closest_point(cap, {0, 0, 5}) - Vec3(0, 0, 1.5f)), 0, 1e-5f);
    EXPECT_TRUE(geom::contains(cap, {0, 0.4f, -1}));
    EXPECT_FALSE(geom::contains(cap, {0, 0.5f, 0}));  // on the surface is outside
    geom::aabb(cap, c, e);
    EXPECT_NEAR(glm::length(e - Vec3(0.5f, 0.5f, 1.5f)), 0, 1e-5f);
}

}  // namespace
