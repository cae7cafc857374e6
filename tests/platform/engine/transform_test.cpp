// Transform math: world and local poses through rotated and scaled parents, re-parenting, directions,
// look-at and rotation.
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "tests/platform/engine/test_util.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace qn;

namespace {

::testing::AssertionResult near(Vec3 got, Vec3 want, float tol = 1e-4f) {
    // Each axis is compared on its own. A NaN in any component makes its comparison false, so it
    // falls through to the failure below instead of passing.
    if (std::fabs(got.x - want.x) <= tol && std::fabs(got.y - want.y) <= tol && std::fabs(got.z - want.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << ") want (" << want.x
                                         << ", " << want.y << ", " << want.z << ")";
}

// Euler angles equal up to whole turns.
::testing::AssertionResult near_angles(Vec3 got, Vec3 want, float tol = 1e-3f) {
    // delta_angle drops whole turns, so 300 and -60 count as equal.
    if (std::fabs(delta_angle(got.x, want.x)) <= tol && std::fabs(delta_angle(got.y, want.y)) <= tol &&
        std::fabs(delta_angle(got.z, want.z)) <= tol)
        return ::testing::AssertionSuccess();
    // Angles that are close as plain numbers have already passed above, so this call is there for
    // near's failure message.
    return near(got, want, tol);
}

// The same rotation, whichever sign the quaternion carries.
::testing::AssertionResult same_rotation(Quat a, Quat b) {
    // q and -q are the same rotation, hence the inner fabs. For unit quaternions the dot is the
    // cosine of half the angle between them, so 1e-5 lets through a difference of roughly half a
    // degree.
    if (std::fabs(std::fabs(dot(a, b)) - 1) < 1e-5f) return ::testing::AssertionSuccess();
    // Euler angles are worked out for the message alone; they play no part in the comparison.
    Vec3 ea = euler_angles(a), eb = euler_angles(b);
    return ::testing::AssertionFailure() << "euler (" << ea.x << ", " << ea.y << ", " << ea.z << ") vs (" << eb.x
                                         << ", " << eb.y << ", " << eb.z << ")";
}

// One row: a root parent's pose, a point in the parent's space and the same point in the world.
// The parent has no parent of its own, so its local scale is also its world scale.
struct PoseCase {
    const char* name;
    Vec3 parent_pos, parent_euler, parent_scale;
    Vec3 local;
    Vec3 world;  // worked out by hand
};

TEST(EngineTransform, WorldAndLocalPointsThroughRotatedScaledParents) {
    // Each row is scaled, then rotated, then moved. For "yaw 180, tall", (0, 1, 2) scales to (0,
    // 3, 2), turns to (0, 3, -2) and moves by (0, 5, 0) to (0, 8, -2). In the last row the x turn
    // takes +y to +z and the y turn takes that to +x; with y applied first the result would be +z.
    const PoseCase cases[] = {
        {"identity", {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
        {"yaw 90 turns +z to +x", {10, 0, 0}, {0, 90, 0}, {1, 1, 1}, {0, 0, 1}, {11, 0, 0}},
        {"yaw 90 turns +x to -z, scaled", {10, 0, 0}, {0, 90, 0}, {2, 2, 2}, {1, 0, 0}, {10, 0, -2}},
        {"yaw 180, tall", {0, 5, 0}, {0, 180, 0}, {1, 3, 1}, {0, 1, 2}, {0, 8, -2}},
        {"roll 90 turns +x to +y", {1, 1, 1}, {0, 0, 90}, {1, 1, 1}, {1, 0, 0}, {1, 2, 1}},
        {"pitch 90 turns +z down", {0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, 0, 1}, {0, -1, 0}},
        {"scale applies before rotation", {0, 0, 0}, {0, 90, 0}, {2, 1, 1}, {1, 0, 0}, {0, 0, -2}},
        {"euler applies z, then x, then y", {0, 0, 0}, {90, 90, 0}, {1, 1, 1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const PoseCase& k : cases) {
        SCOPED_TRACE(k.name);
        // A new App for each row, so no object of an earlier row is left in the scene.
        App app(quiet());
        Transform* parent = app.create_object("P")->transform();
        parent->set_position(k.parent_pos);
        parent->set_euler_angles_world(k.parent_euler);
        parent->set_local_scale(k.parent_scale);
        Transform* child = app.create_object("C", parent)->transform();
        child->set_local_position(k.local);
        // The same point is checked by four routes: a child's world position, transform_point, its
        // inverse and the matrix. They must agree, or code that mixes them would place things
        // differently.
        EXPECT_TRUE(near(child->position(), k.world));
        EXPECT_TRUE(near(parent->transform_point(k.local), k.world));
        EXPECT_TRUE(near(parent->inverse_transform_point(k.world), k.local));
        EXPECT_TRUE(near(Vec3(parent->local_to_world_matrix() * Vec4(k.local, 1)), k.world));

        Transform* placed = app.create_object("D", parent)->transform();
        // The other direction: a world position given to a child has to be turned into local
        // values through the parent's inverse.
        placed->set_position(k.world);
        EXPECT_TRUE(near(placed->local_position(), k.local));

        // Rotations round-trip too: a world rotation set through the parent reads back.
        const Quat world_rot = euler(20, 30, 40);
        placed->set_rotation(world_rot);
        EXPECT_TRUE(same_rotation(placed->rotation(), world_rot));
        // World rotation is the parent's times the local one, in that order; swapping the factors
        // gives another rotation once both are turned. The parent's scale takes no part.
        EXPECT_TRUE(same_rotation(parent->rotation() * placed->local_rotation(), world_rot));

        // Moving the parent moves the cached world pose of the child.
        parent->set_position(k.parent_pos + Vec3(0, 100, 0));
        // The child's position was already read above, so a cached value that the parent's move
        // failed to refresh would show here. The parent's offset is added after scale and
        // rotation, so the child shifts by exactly 100 in y.
        EXPECT_TRUE(near(child->position(), k.world + Vec3(0, 100, 0)));
    }
}

TEST(EngineTransform, GrandparentsCompose) {
    // Both parents rotate and scale, and their effects cancel: yaw 90 with -90, scale 2 with 0.5.
    // What remains shows whether each level was applied in its own place.
    App app(quiet());
    Transform* g = app.create_object("G")->transform();
    g->set_euler_angles_world({0, 90, 0});
    g->set_local_scale({2, 2, 2});
    Transform* p = app.create_object("P", g)->transform();
    p->set_local_position({0, 0, 1});
    p->set_local_euler_angles({0, -90, 0});
    p->set_local_scale({0.5f, 0.5f, 0.5f});
    Transform* c = app.create_object("C", p)->transform();
    c->set_local_position({3, 0, 0});
    // (0, 0, 1) doubled is (0, 0, 2), and yaw 90 turns it to (2, 0, 0).
    EXPECT_TRUE(near(p->position(), {2, 0, 0}));
    EXPECT_TRUE(same_rotation(p->rotation(), Quat(1, 0, 0, 0)));
    EXPECT_TRUE(near(p->lossy_scale(), {1, 1, 1}));
    // (3, 0, 0) is halved to 1.5, turned by -90 to (0, 0, 1.5) and moved to (0, 0, 2.5) in G's
    // space; G doubles it to (0, 0, 5) and turns it to (5, 0, 0).
    EXPECT_TRUE(near(c->position(), {5, 0, 0}));
    // The move happens two levels above C, whose position was just read, so the change has to
    // reach further than direct children.
    g->set_position({0, 0, 7});
    EXPECT_TRUE(near(c->position(), {5, 0, 7}));
}

TEST(EngineTransform, ZeroScaleOrBadNumbersNeverGiveNaN) {
    App app(quiet());
    Transform* p = app.create_object("P")->transform();
    // With x scaled to zero, world x can't be undone by dividing. The inverse gives 0 on that axis
    // and still solves the others, so (5, 2, 0) becomes (0, 2, 0).
    p->set_local_scale({0, 1, 1});
    Transform* c = app.create_object("C", p)->transform();
    c->set_position({5, 2, 0});
    EXPECT_TRUE(near(c->local_position(), {0, 2, 0}));
    EXPECT_TRUE(near(p->inverse_transform_vector({5, 0, 0}), {0, 0, 0}));

    log_capture::clear();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A known good position, so the checks below can tell a refused value from one that was
    // stored.
    c->set_local_position({1, 1, 1});
    c->set_position({nan, 0, 0});
    c->set_local_scale({1, std::numeric_limits<float>::infinity(), 1});
    c->set_rotation(Quat(nan, 0, 0, 0));
    EXPECT_TRUE(near(c->local_position(), {1, 1, 1}));
    EXPECT_TRUE(near(c->local_scale(), {1, 1, 1}));
    // One line for each of the three refused calls: position, scale and rotation.
    EXPECT_EQ(log_capture::count("that is not a number"), 3);

    // Together: the good half is taken, and the children follow it.
    Transform* g = app.create_object("G", c)->transform();
    g->set_local_position({0, 0, 1});
    c->set_local_scale({1, 1, 1});
    c->set_position_and_rotation({nan, 0, 0}, euler(0, 90, 0));
    EXPECT_TRUE(near(c->local_position(), {1, 1, 1}));
    // C's yaw turns G's (0, 0, 1) to (1, 0, 0), and adding C's (1, 1, 1) gives (2, 1, 1) in P's
    // space. G's position was not read before this, but it must reflect the rotation that was
    // accepted along with the refused position.
    EXPECT_TRUE(near(g->position(), p->transform_point({2, 1, 1})));
    // The halves swapped: the position is taken and the rotation refused. World x is 0 because P's
    // zero scale flattens everything below it onto x = 0.
    c->set_position_and_rotation({0, 3, 0}, Quat(nan, 0, 0, 0));
    EXPECT_TRUE(near(c->position(), {0, 3, 0}));
    // The two combined calls add one line each to the earlier three.
    EXPECT_EQ(log_capture::count("that is not a number"), 5);
}

TEST(EngineTransform, SetParentKeepsTheWorldPoseOrTheLocalValues) {
    // Both modes start from the same poses, so the differences in the checks come from the flag
    // alone.
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keeping the world pose" : "keeping the local values");
        App app(quiet());
        Transform* p = app.create_object("P")->transform();
        p->set_position({10, 0, 0});
        p->set_euler_angles_world({0, 90, 0});
        p->set_local_scale({2, 2, 2});
        Transform* t = app.create_object("T")->transform();
        t->set_position({1, 2, 3});
        t->set_euler_angles_world({0, 30, 0});
        t->set_parent(p, keep);
        EXPECT_EQ(t->parent(), p);
        EXPECT_EQ(p->get_child(0), t);
        if (keep) {
            EXPECT_TRUE(near(t->position(), {1, 2, 3}));
            EXPECT_TRUE(same_rotation(t->rotation(), euler(0, 30, 0)));
            EXPECT_TRUE(near(t->lossy_scale(), {1, 1, 1}));
            // T lies at (-9, 2, 3) from P. Undoing yaw 90 gives (-3, 2, -9), and halving for P's
            // scale gives (-1.5, 1, -4.5).
            EXPECT_TRUE(near(t->local_position(), {-1.5f, 1, -4.5f}));
            EXPECT_TRUE(near(t->local_scale(), {0.5f, 0.5f, 0.5f}));
            // 30 - 90 is -60, the same angle as 300.
            EXPECT_TRUE(near_angles(t->local_euler_angles(), {0, 300, 0}));
        } else {
            EXPECT_TRUE(near(t->local_position(), {1, 2, 3}));
            // The local (1, 2, 3) doubles to (2, 4, 6), turns to (6, 4, -2) and moves by P's 10 to
            // (16, 4, -2).
            EXPECT_TRUE(near(t->position(), {16, 4, -2}));
            EXPECT_TRUE(same_rotation(t->rotation(), euler(0, 120, 0)));
        }
        const Vec3 world = t->position();
        t->set_parent(nullptr);  // keeps the world pose by default
        EXPECT_TRUE(near(t->position(), world));
        EXPECT_EQ(p->child_count(), 0);
        // P is root 0, so T goes to index 1 when it rejoins the roots.
        EXPECT_EQ(t->sibling_index(), 1) << "back among the roots, last";
    }
}

TEST(EngineTransform, DirectionsForYawNinety) {
    App app(quiet());
    Transform* t = app.create_object("T")->transform();
    t->set_euler_angles_world({0, 90, 0});
    t->set_local_scale({3, 3, 3});
    EXPECT_TRUE(near(t->forward(), {1, 0, 0}));
    EXPECT_TRUE(near(t->right(), {0, 0, -1}));
    EXPECT_TRUE(near(t->up(), {0, 1, 0}));
    EXPECT_TRUE(near(t->transform_direction({0, 0, 1}), {1, 0, 0})) << "directions ignore scale";
    EXPECT_TRUE(near(t->inverse_transform_direction({1, 0, 0}), {0, 0, 1}));
    EXPECT_TRUE(near(t->transform_vector({0, 0, 1}), {3, 0, 0})) << "vectors are scaled";
    EXPECT_TRUE(near(t->inverse_transform_vector({3, 0, 0}), {0, 0, 1}));
    EXPECT_TRUE(near_angles(t->euler_angles_world(), {0, 90, 0}));
    // The distance is not multiplied by the object's scale of 3: it moves 2 along +x, not 6.
    t->translate({0, 0, 2});  // along its own forward
    EXPECT_TRUE(near(t->position(), {2, 0, 0}));
    t->translate({0, 0, 2}, Space::World);
    EXPECT_TRUE(near(t->position(), {2, 0, 2}));
}

TEST(EngineTransform, LookAtFacesTheTarget) {
    struct Case {
        Vec3 target;
        Vec3 euler;
    };
    // T stays at the origin, so the normalized target is also the expected forward. Positive pitch
    // tips forward down, which is why the target above, (0, 5, 5), needs 315 and the one below
    // needs 45.
    const Case cases[] = {
        {{0, 0, 5}, {0, 0, 0}},   {{5, 0, 0}, {0, 90, 0}},    {{0, 0, -5}, {0, 180, 0}},
        {{-1, 0, 0}, {0, 270, 0}}, {{1, 0, 1}, {0, 45, 0}},    {{0, 5, 5}, {315, 0, 0}},
        {{0, -5, 5}, {45, 0, 0}},
    };
    App app(quiet());
    Transform* t = app.create_object("T")->transform();
    Transform* parent = app.create_object("P")->transform();
    parent->set_euler_angles_world({0, 45, 0});
    Transform* child = app.create_object("C", parent)->transform();
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.target.x << "," << k.target.y << "," << k.target.z);
        // The rotation is not reset between rows, so each result must depend on the target and not
        // on the previous facing.
        t->look_at(k.target);
        EXPECT_TRUE(near(t->forward(), normalized(k.target)));
        EXPECT_TRUE(near_angles(t->euler_angles_world(), k.euler));
        child->look_at(k.target);  // a world target, whatever the parent
        EXPECT_TRUE(near(child->forward(), normalized(k.target)));
    }
    // Looking along world up leaves the roll open, so forward alone is checked.
    t->look_at(Vec3(0, 7, 0));  // straight up: still faces it
    EXPECT_TRUE(near(t->forward(), {0, 1, 0}));
    const Quat before = t->rotation();
    t->look_at(t->position());  // no direction: unchanged
    EXPECT_TRUE(same_rotation(t->rotation(), before));
}

TEST(EngineTransform, RotateInOwnOrWorldSpaceAndAroundAPoint) {
    App app(quiet());
    Transform* t = app.create_object("T")->transform();
    t->set_euler_angles_world({0, 90, 0});
    // After yaw 90 the object faces +x; a pitch of 90 about its own right takes that to -y.
    t->rotate({90, 0, 0});  // about its own right: forward tips down
    EXPECT_TRUE(near(t->forward(), {0, -1, 0}));
    t->set_euler_angles_world({0, 90, 0});
    // The same angles about world x leave forward alone and turn up from +y to +z.
    t->rotate({90, 0, 0}, Space::World);  // about world x, along which it faces
    EXPECT_TRUE(near(t->forward(), {1, 0, 0}));
    EXPECT_TRUE(near(t->up(), {0, 0, 1}));
    t->set_rotation(Quat(1, 0, 0, 0));
    t->rotate({0, 1, 0}, 90);
    EXPECT_TRUE(near(t->forward(), {1, 0, 0}));

    t->set_rotation(Quat(1, 0, 0, 0));
    t->set_position({0, 0, 1});
    // The orbit moves the object from +z to +x and turns it by the same 90 degrees, so both
    // position and forward change.
    t->rotate_around({0, 0, 0}, {0, 1, 0}, 90);
    EXPECT_TRUE(near(t->position(), {1, 0, 0}));
    EXPECT_TRUE(near(t->forward(), {1, 0, 0}));
}

TEST(EngineTransform, EulerAnglesReadBackWithinZeroTo360) {
    App app(quiet());
    Transform* t = app.create_object("T")->transform();
    t->set_local_euler_angles({0, -90, 0});
    // near is used rather than near_angles because the range itself is under test: near_angles
    // would also accept -90 for 270.
    EXPECT_TRUE(near(t->local_euler_angles(), {0, 270, 0}, 1e-3f));
    t->set_local_euler_angles({10, -30, -5});
    EXPECT_TRUE(near(t->local_euler_angles(), {10, 330, 355}, 1e-3f));
    // Whole turns are not kept: 765 degrees reads back as 45.
    t->set_local_euler_angles({0, 720 + 45, 0});
    EXPECT_TRUE(near(t->local_euler_angles(), {0, 45, 0}, 1e-3f));
}

}  // namespace
