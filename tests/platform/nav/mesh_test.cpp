/*
 * Builds small levels from boxes and asks the resulting mesh for triangles, nearest points and
 * paths, comparing the answers with the geometry. A NavScene owns the App and hands the built mesh
 * to its NavMeshWorld; the static NavMesh calls then answer from that world. Building again
 * replaces the mesh and clear_mesh() removes it, and queries have to follow both at once. Bad
 * settings, broken boxes and queries without a mesh must fail in a defined way, mostly with a log
 * line.
 */
#include "tests/platform/nav/test_util.hpp"

#include "platform/log/Log.hpp"
#include "platform/nav/NavMesh.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace qn;
using namespace qn::navtest;

namespace {

// Adds up the straight pieces between neighbouring corners. Starting at 1 makes a path of no
// corners or one corner come out as 0.
float path_length(const NavMeshPath& p) {
    float len = 0;
    for (size_t i = 1; i < p.corners.size(); ++i) len += distance(p.corners[i - 1], p.corners[i]);
    return len;
}

}  // namespace

TEST(NavMeshBuild, FloorsAreWalkableAndWallsAreHolesAcrossTiles) {
    NavScene s;
    NavMeshBuildSettings settings;
    settings.tile_size = 16;  // 3.2 m tiles: the floor spans many, paths cross their seams
    ASSERT_TRUE(s.build({floor_box(), wall_box()}, settings));
    // At 3.2 m a tile, the 30 m floor takes between nine and ten tiles along a side, so more than
    // 50 is a loose lower bound.
    EXPECT_GT(s.world().data()->tile_count(), 50);

    const NavMeshTriangulation t = NavMesh::CalculateTriangulation();
    ASSERT_FALSE(t.indices.empty());
    ASSERT_EQ(t.indices.size() % 3, 0u);
    ASSERT_EQ(t.areas.size(), t.indices.size() / 3);
    // Has to come before the loop below, which uses these indices to read the vertices without a
    // check of its own.
    for (int i : t.indices) ASSERT_TRUE(i >= 0 && i < static_cast<int>(t.vertices.size()));
    for (size_t k = 0; k < t.indices.size(); k += 3) {
        const Vec3 c = (t.vertices[t.indices[k]] + t.vertices[t.indices[k + 1]] + t.vertices[t.indices[k + 2]]) / 3.0f;
        EXPECT_NEAR(c.y, 0.0f, 0.25f) << "the wall's 1 m top is narrower than the agent: only the floor is left";
        EXPECT_LE(std::abs(c.x), 15.0f);
        EXPECT_LE(std::abs(c.z), 15.0f);
        // The wall reaches 0.5 in x, and the mesh must also keep the agent's radius away from it,
        // hence 0.9. In z the limit of 5.9 stays just short of the wall's end at 6.
        EXPECT_FALSE(std::abs(c.x) < 0.9f && std::abs(c.z) < 5.9f) << "triangle inside the wall at " << c.x << ", " << c.z;
        EXPECT_EQ(t.areas[k / 3], kNavAreaWalkable);
    }

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-8, 0, 0}, {8, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    // A start, at least one bend and an end: two corners would be a straight line through the
    // wall.
    ASSERT_GE(path.corners.size(), 3u);
    EXPECT_LT(distance(path.corners.front(), {-8, 0, 0}), 0.2f);
    EXPECT_LT(distance(path.corners.back(), {8, 0, 0}), 0.2f);
    // Around an end of the wall (z = +-6, widened by the agent's radius).
    EXPECT_GT(path_length(path), 2 * std::sqrt(8.0f * 8.0f + 6.4f * 6.4f));

    // Worker threads build the same mesh.
    auto threaded = NavMeshBuilder::build(settings, std::vector{floor_box(), wall_box()}, 4);
    ASSERT_TRUE(threaded);
    EXPECT_EQ(threaded->polygon_count(), s.world().data()->polygon_count());
    EXPECT_EQ(threaded->tile_count(), s.world().data()->tile_count());
}

TEST(NavMeshBuild, SamplePositionHitsAndMisses) {
    NavScene s;
    // A 10 m block on the floor: its roof is a floor of its own, its inside is solid.
    ASSERT_TRUE(s.build({floor_box(), wall_box(), box({8, 5, 8}, {5, 10, 5})}));
    // On a miss the position must come back as the source, which is why the missing cases repeat
    // the source in expect.
    struct Case {
        const char* what;
        Vec3 source;
        float max_distance;
        int mask;
        bool hit;
        Vec3 expect;
    };
    const Case cases[] = {
        {"just above the floor", {3, 0.5f, 3}, 1.0f, NavMesh::AllAreas, true, {3, 0, 3}},
        {"within reach on area 0 only", {3, 0.5f, 3}, 1.0f, 1 << kNavAreaWalkable, true, {3, 0, 3}},
        {"out of reach", {3, 0.5f, 3}, 0.2f, NavMesh::AllAreas, false, {3, 0.5f, 3}},
        {"no area in the mask", {3, 0.5f, 3}, 1.0f, 0, false, {3, 0.5f, 3}},
        {"inside the wall: the nearest side", {0.2f, 0, 2}, 2.0f, NavMesh::AllAreas, true, {1.0f, 0, 2}},
        {"inside the wall, too short a reach", {0.2f, 0, 2}, 0.5f, NavMesh::AllAreas, false, {0.2f, 0, 2}},
        {"on the roof", {8, 10.3f, 8}, 1.0f, NavMesh::AllAreas, true, {8, 10, 8}},
        {"inside the block: no floor in there", {8, 0.2f, 8}, 1.0f, NavMesh::AllAreas, false, {8, 0.2f, 8}},
        {"far off the mesh", {100, 0, 100}, 5.0f, NavMesh::AllAreas, false, {100, 0, 100}},
        {"a huge reach stays bounded", {8, 50, 8}, 1e30f, NavMesh::AllAreas, true, {8, 10, 8}},
    };
    // The wall's case shows the reach at work: from x = 0.2 the nearest mesh is near x = 1, about
    // 0.8 away, so a reach of 2 finds it and 0.5 does not. Inside the block the sides are 2.5 m
    // away and the roof is nearly 10 m up, both beyond the reach of 1.
    for (const Case& c : cases) {
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition(c.source, hit, c.max_distance, c.mask), c.hit) << c.what;
        EXPECT_EQ(hit.hit, c.hit) << c.what;
        EXPECT_NEAR(hit.position.x, c.expect.x, 0.25f) << c.what;
        EXPECT_NEAR(hit.position.y, c.expect.y, 0.25f) << c.what;
        EXPECT_NEAR(hit.position.z, c.expect.z, 0.25f) << c.what;
        if (c.hit) {
            // The distance is measured to the returned position, not to the expected one, so the
            // 0.25 m of tolerance above does not enter here.
            EXPECT_NEAR(hit.distance, distance(c.source, hit.position), 1e-3f) << c.what;
            EXPECT_EQ(hit.mask, 1 << kNavAreaWalkable) << c.what;
        } else {
            EXPECT_EQ(hit.distance, 0.0f) << c.what;
        }
    }
}

TEST(NavMeshBuild, TheSameQueryAsksANewMeshAgain) {
    // Many walkers ask for the same point in a frame; a new mesh must answer for itself.
    NavScene s;
    ASSERT_TRUE(s.build({floor_box()}));
    NavMeshHit hit;
    // The second round repeats the first query exactly, so an answer that is remembered has to be
    // as good as a fresh one.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(NavMesh::SamplePosition({3, 0.5f, 3}, hit, 1.0f, NavMesh::AllAreas));
        EXPECT_NEAR(hit.position.y, 0.0f, 0.25f);
    }
    ASSERT_TRUE(s.build({box({0, 0, 0}, {30, 1, 30})}));  // the floor's top now at 0.5
    ASSERT_TRUE(NavMesh::SamplePosition({3, 1.5f, 3}, hit, 2.0f, NavMesh::AllAreas));
    EXPECT_NEAR(hit.position.y, 0.5f, 0.25f);
    // The point is the same as in the call before, but it is 1 m above the floor's top at 0.5, so
    // a reach of 0.2 must miss. An answer remembered by position alone would be wrong here.
    EXPECT_FALSE(NavMesh::SamplePosition({3, 1.5f, 3}, hit, 0.2f, NavMesh::AllAreas)) << "a shorter reach, asked anew";
    s.world().clear_mesh();
    // This is the very query that succeeded in the loop above; with the mesh gone it may not be
    // answered from memory.
    EXPECT_FALSE(NavMesh::SamplePosition({3, 0.5f, 3}, hit, 1.0f, NavMesh::AllAreas));
}

TEST(NavMeshBuild, SlopesAndNotWalkableAreas) {
    struct Case {
        const char* what;
        NavMeshBuildSource source;
        Vec3 probe;  // on the source's top surface
        bool walkable;
    };
    const Case cases[] = {
        {"a 30 degree ramp", box({0, 3, 0}, {10, 0.5f, 4}, kNavAreaWalkable, euler(0, 0, 30)), {0, 3.25f, 0}, true},
        {"a 60 degree ramp", box({0, 3, 0}, {10, 0.5f, 4}, kNavAreaWalkable, euler(0, 0, 60)), {0, 3.25f, 0}, false},
        {"a not-walkable block", box({0, 1, 0}, {4, 2, 4}, kNavAreaNotWalkable), {0, 2, 0}, false},
        // Thinner than a step: Recast would merge it into the floor below as walkable.
        {"a thin not-walkable pad", box({0, 0.05f, 0}, {4, 0.1f, 4}, kNavAreaNotWalkable), {0, 0.1f, 0}, false},
    };
    for (const Case& c : cases) {
        NavScene s;
        ASSERT_TRUE(s.build({floor_box(), c.source})) << c.what;
        NavMeshHit hit;
        // The reach of 0.4 keeps the floor from answering for the source: it lies 3.25 m below the
        // ramp probes and 2 m below the block's top. On the thin pad the nearest open floor is 2 m
        // to the side.
        EXPECT_EQ(NavMesh::SamplePosition(c.probe, hit, 0.4f, NavMesh::AllAreas), c.walkable) << c.what;
    }
    // Paths go around the not-walkable pad, though it is low enough to step on.
    NavScene s;
    ASSERT_TRUE(s.build({floor_box(), box({0, 0.05f, 0}, {4, 0.1f, 4}, kNavAreaNotWalkable)}));
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 0}, {6, 0, 0}, NavMesh::AllAreas, path));
    // The straight way is 12 m. Passing the pad's corners at x = -2 and 2, z = 2 takes 4.47 + 4 +
    // 4.47, about 12.9 m, so 12.5 tells the two apart.
    EXPECT_GT(path_length(path), 12.5f);
}

TEST(NavMeshBuild, BadInputIsLoggedAndFallsBack) {
    NavScene s;
    log_capture::clear();
    NavMeshBuildSettings bad;
    bad.cell_size = NAN;
    bad.agent_height = -2;
    bad.tile_size = 3;
    // Each bad field falls back to its own default, and the settings as a whole are not thrown
    // away.
    const NavMeshBuildSettings fixed = NavMeshBuilder::sanitized(bad);
    const NavMeshBuildSettings def;
    EXPECT_EQ(fixed.cell_size, def.cell_size);
    EXPECT_EQ(fixed.agent_height, def.agent_height);
    EXPECT_EQ(fixed.tile_size, def.tile_size);
    EXPECT_TRUE(log_capture::contains("cell size"));
    EXPECT_TRUE(log_capture::contains("tile size 3"));

    NavMeshBuildSource broken = floor_box();
    broken.transform[3].x = NAN;
    log_capture::clear();
    // Takes the unrepaired settings on purpose: build() has to cope with them itself. The broken
    // box is counted in the log and skipped.
    auto data = NavMeshBuilder::build(bad, std::vector{broken, floor_box()}, 1);
    ASSERT_TRUE(data) << "the good box still builds";
    EXPECT_TRUE(log_capture::contains("1 geometry source(s)"));

    log_capture::clear();
    EXPECT_FALSE(NavMeshBuilder::build({}, std::vector{broken}, 1));
    EXPECT_TRUE(log_capture::contains("no geometry"));
    // Only walls: nothing to stand on.
    EXPECT_FALSE(NavMeshBuilder::build({}, std::vector{box({0, 1, 0}, {0.4f, 10, 0.4f})}, 1));
    EXPECT_TRUE(log_capture::contains("nothing walkable"));
}

TEST(NavMeshBuild, QueriesWithoutAMeshFail) {
    NavScene s;
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 10, NavMesh::AllAreas));
    EXPECT_FALSE(hit.hit);
    NavMeshPath path;
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_TRUE(path.corners.empty());
    EXPECT_TRUE(NavMesh::CalculateTriangulation().vertices.empty());
    // This must come before the first call of s.world(), which asks through service() and would
    // create the service.
    EXPECT_EQ(s.app.find_service<NavMeshWorld>(), nullptr) << "queries never make the service";

    ASSERT_TRUE(s.build({floor_box()}));
    log_capture::clear();
    EXPECT_FALSE(NavMesh::SamplePosition({NAN, 0, 0}, hit, 10, NavMesh::AllAreas));
    EXPECT_TRUE(log_capture::contains("not finite"));
    // The NaN of the request must not come back in the result, where a caller might use it as a
    // position.
    EXPECT_TRUE(finite(hit.position));
    s.world().clear_mesh();
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, hit, 10, NavMesh::AllAreas));
}
