// Rays, casts and overlaps against a small fixed scene.
#include "tests/platform/physics/test_util.hpp"

using namespace qn;
using namespace qn::physics_test;

namespace {

// The expected distances in these tests follow from the near surfaces seen from x = z = 0: the
// crate's face at z = 4, the ball's side at x = 4, the pillar's side at x = -4.5 and the zone's
// face at z = -4. Moving or resizing anything here changes those numbers.
class QueryTest : public PhysicsTest {
 protected:
    // Floor top at y = 0; a crate (2 m cube) at z = 5, a ball (r 1) at x = 5, a pillar capsule (r 0.5,
    // height 3) at x = -5, a trigger cube at z = -5 and a crate on the "Ignore Raycast" layer at z = 10.
    void SetUp() override {
        PhysicsTest::SetUp();
        floor();
        box(object("Crate", {0, 1, 5}), {2, 2, 2});
        sphere(object("Ball", {5, 1, 0}), 1);
        GameObject* pillar = object("Pillar", {-5, 1.5f, 0});
        auto* cap = pillar->add_component<CapsuleCollider>();
        cap->set_radius(0.5f);
        // The height includes both round caps: centred at 1.5, the pillar runs from y = 0 to y =
        // 3, and its straight part is 2 long.
        cap->set_height(3);
        box(object("Zone", {0, 1, -5}), {2, 2, 2}, true);
        GameObject* hidden = object("Hidden", {0, 1, 10});
        hidden->set_layer(Physics::kIgnoreRaycastLayer);
        box(hidden, {2, 2, 2});
    }
    // The dash stands for no collider, so a table row can expect a miss in the same column as a
    // name.
    static std::string name_of(const RaycastHit& h) { return h.collider ? h.collider->object_name() : "-"; }
};

TEST_F(QueryTest, RaysHitTheNearestSurfaceExactly) {
    struct Case {
        const char* name;
        Vec3 origin, dir;
        float max;
        std::string hit;
        float distance;
        Vec3 normal;
    };
    // Each distance runs from the origin to the near surface, in world units whatever the length
    // of the direction: a direction of length 7 still gives 4. The row with 3.9 stops just short
    // of the crate's face at 4. The row starting at z = 8 has the hidden crate's face 1 ahead, so
    // only its layer keeps it from being hit.
    const Case cases[] = {
        {"down onto the floor", {20, 3, 20}, {0, -1, 0}, Physics::kInfinity, "Floor", 3, {0, 1, 0}},
        {"forward into the crate", {0, 1, 0}, {0, 0, 1}, 100, "Crate", 4, {0, 0, -1}},
        {"unnormalised direction", {0, 1, 0}, {0, 0, 7}, 100, "Crate", 4, {0, 0, -1}},
        {"too short", {0, 1, 0}, {0, 0, 1}, 3.9f, "-", 0, {}},
        {"the ball's side", {0, 1, 0}, {1, 0, 0}, 100, "Ball", 4, {-1, 0, 0}},
        {"the pillar's side", {0, 1, 0}, {-1, 0, 0}, 100, "Pillar", 4.5f, {1, 0, 0}},
        {"the pillar's top cap", {-5, 10, 0}, {0, -1, 0}, 100, "Pillar", 7, {0, 1, 0}},
        {"triggers are hit", {0, 1, 0}, {0, 0, -1}, 100, "Zone", 4, {0, 0, 1}},
        {"past the ignored layer", {0, 1, 8}, {0, 0, 1}, 10, "-", 0, {}},
        {"upward into nothing", {0, 1, 0}, {0, 1, 0}, Physics::kInfinity, "-", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool found = Physics::Raycast(c.origin, c.dir, hit, c.max);
        EXPECT_EQ(found ? name_of(hit) : "-", c.hit);
        if (!found) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0, 1e-4f);
        // The direction is normalised here because the distance is not counted in multiples of it;
        // the row with length 7 would otherwise expect a point at z = 28.
        EXPECT_NEAR(glm::length(hit.point - (c.origin + glm::normalize(c.dir) * c.distance)), 0, 1e-4f);
        // For a collider without a rigidbody, the reported transform is the collider's own.
        EXPECT_EQ(hit.transform.get(), hit.collider->transform());
    }
}

TEST_F(QueryTest, MasksAndTriggerInteractionFilter) {
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({0, 1, 8}, {0, 0, 1}, hit, 10, Physics::kAllLayers));
    EXPECT_EQ(name_of(hit), "Hidden");
    // The mask ~1 clears the bit of layer 0 and so filters out the crate. The ray ends at z = 8,
    // before the hidden crate at 9, which this mask would let through.
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 8, ~1));  // all but Hidden are on layer 0
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, -1}, hit, 100, Physics::kDefaultRaycastLayers,
                                  QueryTriggerInteraction::Ignore));
    // The global switch decides only for queries that do not state a trigger interaction; an
    // explicit Collide still finds the zone.
    Physics::set_queries_hit_triggers(false);
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, -1}, hit, 100));
    EXPECT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, -1}, hit, 100, Physics::kDefaultRaycastLayers,
                                 QueryTriggerInteraction::Collide));
}

TEST_F(QueryTest, NoCastReportsWhatItStartsInside) {
    RaycastHit hit;
    // A ray from inside the crate leaves it without a hit and goes on to what lies beyond.
    EXPECT_FALSE(Physics::Raycast({0, 1, 5}, {0, 0, 1}, hit, 3));
    // The crate stands flush on the floor, so the ray leaves its underside and meets the floor at
    // the same height, 1 below the start.
    EXPECT_TRUE(Physics::Raycast({0, 1, 5}, {0, -1, 0}, hit));
    EXPECT_EQ(name_of(hit), "Floor");
    EXPECT_NEAR(hit.distance, 1, 1e-4f);
    // The ground ray of a walker starts 0.1 above its feet, inside its own capsule.
    EXPECT_TRUE(Physics::Raycast({-5, 0.1f, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(name_of(hit), "Floor");

    // A sphere starting in the pillar ignores it; one touching nothing at the start does not.
    EXPECT_TRUE(Physics::SphereCast({-5, 1.5f, 0}, 0.3f, {1, 0, 0}, hit, 20));
    EXPECT_EQ(name_of(hit), "Ball");
    // The radii add up to 1.3 and the paths are 0.5 apart in height, so contact comes when the
    // centres are sqrt(1.69 - 0.25) = 1.2 apart along x, out of the 10 between pillar and ball.
    EXPECT_NEAR(hit.distance, 10 - 1.2f, 1e-3f);  // meets the ball 0.5 above its centre

    // A reach box that dips into the floor at its start still finds the crate ahead.
    EXPECT_TRUE(Physics::BoxCast({0, 1.3f, 0}, {0.35f, 1.4f, 0.05f}, {0, 0, 1}, hit, Quat(1, 0, 0, 0), 10));
    EXPECT_EQ(name_of(hit), "Crate");
    // The box's lower face starts at 1.3 - 1.4 = -0.1, inside the floor. Its half depth of 0.05 is
    // taken off the 4 to the crate, since the distance is how far the centre travels.
    EXPECT_NEAR(hit.distance, 4 - 0.05f, 1e-3f);
    // Started inside the crate: the crate is not reported.
    EXPECT_FALSE(Physics::BoxCast({0, 1.5f, 5}, {0.2f, 0.2f, 0.2f}, {0, 0, 1}, hit, Quat(1, 0, 0, 0), 3));
}

TEST_F(QueryTest, SphereAndBoxCastsAgainstEveryShape) {
    struct Case {
        const char* name;
        bool box;
        Vec3 origin, dir;
        std::string hit;
        float distance;
        Vec3 normal;
    };
    // The mover reaches 0.5 ahead of its centre, which shortens each ray distance by that much: 4
    // becomes 3.5 for the crate and 4.5 becomes 4 for the pillar. In the grazing row the centre
    // passes 0.3 beside the crate's edge, so it stops sqrt(0.25 - 0.09) = 0.4 before z = 4, and
    // the normal points from the edge to the centre, along (0.3, 0, -0.4).
    const Case cases[] = {
        {"sphere into crate face", false, {0, 1, 0}, {0, 0, 1}, "Crate", 3.5f, {0, 0, -1}},
        {"sphere grazing crate edge", false, {1.3f, 1, 0}, {0, 0, 1}, "Crate", 4 - 0.4f, glm::normalize(Vec3(0.3f, 0, -0.4f))},
        {"sphere into ball", false, {0, 1, 0}, {1, 0, 0}, "Ball", 3.5f, {-1, 0, 0}},
        {"sphere into pillar", false, {0, 1, 0}, {-1, 0, 0}, "Pillar", 4, {1, 0, 0}},
        {"box into crate face", true, {0, 1, 0}, {0, 0, 1}, "Crate", 3.5f, {0, 0, -1}},
        {"box into ball", true, {0, 1, 0}, {1, 0, 0}, "Ball", 3.5f, {-1, 0, 0}},
        {"box into pillar", true, {0, 1, 0}, {-1, 0, 0}, "Pillar", 4, {1, 0, 0}},
        {"box down onto floor", true, {20, 3, 20}, {0, -1, 0}, "Floor", 2.5f, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RaycastHit hit;
        const bool found = c.box ? Physics::BoxCast(c.origin, {0.5f, 0.5f, 0.5f}, c.dir, hit, Quat(1, 0, 0, 0), 20)
                                 : Physics::SphereCast(c.origin, 0.5f, c.dir, hit, 20);
        // A miss ends the test here, because the checks below would read a hit that was not filled
        // in.
        ASSERT_TRUE(found);
        EXPECT_EQ(name_of(hit), c.hit);
        EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
        EXPECT_NEAR(glm::length(hit.normal - c.normal), 0, 2e-3f);
    }
}

TEST_F(QueryTest, RaycastAllListsEveryColliderNearestFirst) {
    box(object("Far", {0, 1, 20}), {2, 2, 2});
    // The ray runs from z = -10 to 30 and enters the four cubes at -6, 4, 9 and 19. All layers are
    // asked for so that the hidden crate is listed too.
    const auto hits = Physics::RaycastAll({0, 1, -10}, {0, 0, 1}, 40, Physics::kAllLayers);
    std::vector<std::string> names;
    for (const RaycastHit& h : hits) names.push_back(name_of(h));
    EXPECT_EQ(names, (std::vector<std::string>{"Zone", "Crate", "Hidden", "Far"}));
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LE(hits[i - 1].distance, hits[i].distance);
}

TEST_F(QueryTest, OverlapsFindWhatTheVolumeTouches) {
    // Names are sorted so that the comparisons do not depend on the order in which an overlap
    // returns its colliders.
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->object_name());
        std::sort(out.begin(), out.end());
        return out;
    };
    // The sphere reaches z = 4.1, just past the crate's face at 4.
    EXPECT_EQ(names(Physics::OverlapSphere({0, 1, 3.6f}, 0.5f)), std::vector<std::string>{"Crate"});
    EXPECT_EQ(names(Physics::OverlapSphere({0, 2, 0}, 0.5f)), std::vector<std::string>{});
    // The sphere's lowest point is at -0.3, below the floor's top, and its centre lies on the
    // zone's face, so it touches both.
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0.2f, -4}, 0.5f)), (std::vector<std::string>{"Floor", "Zone"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0.2f, -4}, 0.5f, Physics::kAllLayers, QueryTriggerInteraction::Ignore)),
              std::vector<std::string>{"Floor"});
    // A box turned 45 degrees reaches the pillar that its unturned self would miss.
    const Quat turned = euler(0, 45, 0);
    // Unturned, the box gets no closer to the pillar's axis than z = -0.8, while the pillar
    // reaches only -0.5. Turned, the middle of its end face lies near (-4.7, -0.3) in x and z,
    // about 0.42 from the axis and within the radius of 0.5.
    EXPECT_EQ(names(Physics::OverlapBox({-4, 1.5f, -1}, {1, 0.2f, 0.2f}, turned)), std::vector<std::string>{"Pillar"});
    EXPECT_EQ(names(Physics::OverlapBox({-4, 1.5f, -1}, {1, 0.2f, 0.2f})), std::vector<std::string>{});

    Ref<Collider> buffer[2];
    // The flat box spans z from 2 to 8 and y from 0.9 to 1.1, so it touches neither the hidden
    // crate at 9 nor the floor. The count tells how many slots were filled; the second stays
    // empty.
    EXPECT_EQ(Physics::OverlapBoxNonAlloc({0, 1, 5}, {3, 0.1f, 3}, buffer), 1);
    EXPECT_EQ(buffer[0]->object_name(), "Crate");
    EXPECT_FALSE(buffer[1]);
    // The sphere touches far more than one collider, but the count is capped by the span, so a
    // full buffer does not prove that everything was found.
    EXPECT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 0}, 30, std::span<Ref<Collider>>(buffer, 1)), 1);
    // The ball's surface is at z = 1 here: a sphere at 1.2 reaches back to 0.9 and touches, one at
    // 1.4 reaches only 1.1.
    EXPECT_TRUE(Physics::CheckSphere({5, 1, 1.2f}, 0.3f));
    EXPECT_FALSE(Physics::CheckSphere({5, 1, 1.4f}, 0.3f));
}

TEST_F(QueryTest, QueriesSeeTransformsMovedInTheSameFrame) {
    GameObject* crate = app.find("Crate");
    crate->transform()->set_position({0, 1, 8});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 100));
    EXPECT_NEAR(hit.distance, 7, 1e-4f);
    // The object's scale applies to its shapes.
    crate->transform()->set_local_scale({1, 1, 3});
    // Scaling z by 3 gives the crate a half depth of 3, so its near face moves from 7 to 8 - 3 =
    // 5.
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 100));
    EXPECT_NEAR(hit.distance, 5, 1e-4f);
    // With automatic syncing off, queries keep using the shapes as last synced: the distance stays
    // 5 after the move and becomes 20 - 3 = 17 only after SyncTransforms.
    Physics::set_auto_sync_transforms(false);
    crate->transform()->set_position({0, 1, 20});
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 100));
    EXPECT_NEAR(hit.distance, 5, 1e-4f);
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0, 1, 0}, {0, 0, 1}, hit, 100));
    EXPECT_NEAR(hit.distance, 17, 1e-4f);
}

TEST_F(QueryTest, BodiesAreHitWhereTheyAreWithTheirRigidbody) {
    // The cart has a body but no collider, and its child has the collider, so the hit has to lead
    // from the child's shape to the parent's body.
    GameObject* cart = object("Cart", {0, 3, 2});
    Rigidbody* rb = body(cart, false, false);
    GameObject* part = object("Part", {0, 3, 3}, cart->transform());
    box(part, {1, 1, 1});
    rb->set_velocity({0, 0, 5});
    steps(10);  // 1 m further on
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 3, 0}, {0, 0, 1}, hit, 10));
    EXPECT_EQ(name_of(hit), "Part");
    EXPECT_EQ(hit.rigidbody.get(), rb);
    // When the collider belongs to a rigidbody, the hit gives the body's transform, while the
    // collider is still the child's.
    EXPECT_EQ(hit.transform.get(), cart->transform());
    // The part's centre moved from z = 3 to 4, and its half size of 0.5 puts the near face at 3.5.
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    EXPECT_NEAR(part->get_component<BoxCollider>()->bounds().center.z, 4, 1e-3f);
    EXPECT_NEAR(glm::length(part->get_component<BoxCollider>()->ClosestPoint({0, 3, 0}) - Vec3(0, 3, 3.5f)), 0, 1e-3f);
}

TEST_F(QueryTest, BadQueriesFindNothingAndSaySo) {
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 1, 0}, {0, 0, 0}, hit));
    EXPECT_FALSE(Physics::Raycast({NAN, 1, 0}, {0, 0, 1}, hit));
    EXPECT_FALSE(Physics::SphereCast({0, 1, 0}, -1, {0, 0, 1}, hit));
    EXPECT_FALSE(Physics::BoxCast({0, 1, 0}, {0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_TRUE(Physics::OverlapSphere({0, 1, 0}, NAN).empty());
    // Each of the five rejected queries leaves one message. The count is exact because SetUp
    // empties the captured log before the scene is built.
    EXPECT_EQ(log_capture::count("Physics."), 5);
}

}  // namespace

namespace {

// To be collected, a shape must be solid, on a layer in the mask and not part of a rigidbody; the
// scene and the added cart break each of these conditions once.
TEST_F(QueryTest, StaticSolidShapesCanBeCollectedByLayer) {
    GameObject* cart = object("Cart", {30, 1, 0});
    box(cart, {1, 1, 1});
    body(cart);
    std::vector<StaticShape> shapes;
    Physics::world().collect_static_shapes(1 << 0, shapes);
    std::vector<std::string> names;
    for (const StaticShape& s : shapes) names.push_back(s.collider->object_name());
    std::sort(names.begin(), names.end());
    // Not the trigger, not the body's box, not the crate on layer 2.
    EXPECT_EQ(names, (std::vector<std::string>{"Ball", "Crate", "Floor", "Pillar"}));
    for (const StaticShape& s : shapes) {
        if (s.collider->object_name() == "Crate") {
            // The collected shape holds half extents, so the crate of size 2 gives 1 on each axis.
            EXPECT_EQ(s.shape.half, Vec3(1, 1, 1));
        }
    }
}

}  // namespace
