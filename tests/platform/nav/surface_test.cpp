/*
 * Puts a NavMeshSurface into a running App and checks which colliders below it become ground and
 * when the mesh is built. The boxes are gathered from the surface's child objects, filtered by
 * modifiers, triggers, bodies and active state, and the finished mesh goes to the App's
 * NavMeshWorld. Nothing is built until the first step runs Start, or until it is asked for, so the
 * tests set up the scene first and step afterwards.
 */
#include "tests/platform/nav/test_util.hpp"

#include "platform/log/Log.hpp"
#include "platform/nav/NavMesh.hpp"
#include "platform/nav/NavMeshModifier.hpp"
#include "platform/nav/NavMeshSurface.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/Rigidbody.hpp"

#include <gtest/gtest.h>

using namespace qn;
using namespace qn::navtest;

namespace {

// The size goes to the collider and the object keeps its scale of 1, so children would not be
// stretched.
GameObject* add_box(App& app, const char* name, Transform* parent, Vec3 position, Vec3 size) {
    GameObject* go = app.create_object(name, parent);
    go->transform()->set_position(position);
    go->add_component<BoxCollider>()->set_size(size);
    return go;
}

// The short reach of 0.3 ties the answer to the ground right at p; a larger one could find the
// floor beside an obstacle and report it as walkable.
bool walkable_at(Vec3 p) {
    NavMeshHit hit;
    return NavMesh::SamplePosition(p, hit, 0.3f, NavMesh::AllAreas);
}

}  // namespace

TEST(NavMeshSurface, BuildsFromTheStaticBoxesBelowItOnStart) {
    App app({.seed = 1, .echo_log = false});
    GameObject* level = app.create_object("Level");
    auto* surface = level->add_component<NavMeshSurface>();
    Transform* root = level->transform();
    add_box(app, "Floor", root, {0, -0.5f, 0}, {30, 1, 30});
    // Centre and scale both count: a unit box lifted by half its height, scaled into a 1 x 3 x 12 wall.
    GameObject* wall = app.create_object("Wall", root);
    // The collider's centre is scaled with the object: 0.5 * 3 puts it at y = 1.5, so the wall
    // stands from 0 to 3.
    wall->transform()->set_local_scale({1, 3, 12});
    wall->add_component<BoxCollider>()->set_center({0, 0.5f, 0});
    // Left out of the build with everything below it.
    GameObject* props = app.create_object("Props", root);
    props->add_component<NavMeshModifier>()->ignore_from_build = true;
    // As long as the floor itself, this fence would cut it in two at x = 5 if it were built in.
    add_box(app, "Fence", props->transform(), {5, 1.5f, 0}, {1, 3, 30});
    // Not walkable, though low enough to step on.
    add_box(app, "Pad", root, {-5, 0.05f, 8}, {3, 0.1f, 3})->add_component<NavMeshModifier>()->area = kNavAreaNotWalkable;
    // Neither a trigger, nor a body that moves, nor an inactive object is ground.
    add_box(app, "Zone", root, {5, 1.5f, -8}, {2, 3, 2})->get_component<BoxCollider>()->set_is_trigger(true);
    add_box(app, "Crate", root, {-5, 1.5f, -8}, {2, 3, 2})->add_component<Rigidbody>();
    add_box(app, "Hidden", root, {8, 1.5f, 8}, {2, 3, 2})->set_active(false);

    // Floor, Wall and Pad. The pad is collected although nobody may walk on it, because it has to
    // take its area out of the floor.
    EXPECT_EQ(surface->collect_sources().size(), 3u);
    EXPECT_FALSE(app.service<NavMeshWorld>().has_mesh()) << "built in Start, once the scene is there";
    log_capture::clear();
    app.step();
    ASSERT_TRUE(app.service<NavMeshWorld>().has_mesh());
    EXPECT_EQ(app.service<NavMeshWorld>().owner(), surface);
    EXPECT_TRUE(log_capture::contains("NavMeshSurface on 'Level': "));

    struct Probe {
        const char* what;
        Vec3 at;
        bool walkable;
    };
    // The obstacles that must not count are probed at the floor below them: had one been built in,
    // its box would have left a hole there.
    const Probe probes[] = {
        {"open floor", {-8, 0, 0}, true},          {"beside the wall", {0, 0, 0}, false},
        {"past the wall's end", {0, 0, 8}, true},  {"under the ignored fence", {5, 0, 3}, true},
        {"on the pad", {-5, 0.1f, 8}, false},      {"in the trigger zone", {5, 0, -8}, true},
        {"under the crate", {-5, 0, -8}, true},    {"where the hidden box is", {8, 0, 8}, true},
    };
    for (const Probe& p : probes) EXPECT_EQ(walkable_at(p.at), p.walkable) << p.what;

    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({-8, 0, 0}, {8, 0, 0}, NavMesh::AllAreas, path));
    EXPECT_GT(path.corners.size(), 2u) << "around the wall";

    app.destroy(level);
    // The check comes after a step, which gives the destruction time to take effect.
    app.step();
    EXPECT_FALSE(app.service<NavMeshWorld>().has_mesh()) << "the mesh goes with its surface";
}

TEST(NavMeshSurface, BuildsOnRequestAndReportsNothingToBuild) {
    App app({.seed = 1, .echo_log = false});
    GameObject* level = app.create_object("Level");
    auto* surface = level->add_component<NavMeshSurface>();
    // Has to be set before the first step, since that is when Start would build.
    surface->build_on_start = false;
    app.step();
    EXPECT_FALSE(app.service<NavMeshWorld>().has_mesh());

    log_capture::clear();
    EXPECT_FALSE(surface->BuildNavMesh());
    // An empty level is reported with the surface's name and the box count, so the failed build
    // can be traced to its object.
    EXPECT_TRUE(log_capture::contains("NavMeshSurface on 'Level': no navigation mesh from 0 box(es)"));

    add_box(app, "Floor", level->transform(), {0, -0.5f, 0}, {10, 1, 10});
    // Reaches the same method by its name, the way another script can ask for a rebuild without
    // knowing the type.
    level->send_message("BuildNavMesh");
    EXPECT_TRUE(app.service<NavMeshWorld>().has_mesh());
    EXPECT_TRUE(walkable_at({0, 0, 0}));
}
