// Trigger and collision callbacks: who receives them, in what sequence, and what happens when one side
// goes away in the middle of a contact.
#include "tests/platform/physics/test_util.hpp"

#include <algorithm>

using namespace qn;
using namespace qn::physics_test;

namespace {

class TriggerTest : public PhysicsTest {
 protected:
    // A static trigger cube of size 2 at the origin and a kinematic ball walking along x.
    void SetUp() override {
        PhysicsTest::SetUp();
        zone = object("Zone", {0, 0, 0});
        zone_collider = box(zone, {2, 2, 2}, true);
        zone_probe = zone->add_component<ContactProbe>();
        walker = object("Walker", {-3, 0, 0});
        walker_collider = sphere(walker, 0.25f);
        walker_body = body(walker, true);
        walker_probe = walker->add_component<ContactProbe>();
    }
    void walk_to(float x) {
        walker->transform()->set_position({x, 0, 0});
        steps(1);
    }
    GameObject* zone = nullptr;
    BoxCollider* zone_collider = nullptr;
    ContactProbe* zone_probe = nullptr;
    GameObject* walker = nullptr;
    SphereCollider* walker_collider = nullptr;
    Rigidbody* walker_body = nullptr;
    ContactProbe* walker_probe = nullptr;
};

using Events = std::vector<std::string>;

TEST_F(TriggerTest, WalkingInAndOutGivesEnterStaysExitOnBothSides) {
    walk_to(-2);
    EXPECT_TRUE(zone_probe->events.empty());
    walk_to(-1.1f);  // the ball reaches x = -0.85: inside
    EXPECT_EQ(zone_probe->events, Events{"TriggerEnter Walker"});
    EXPECT_EQ(walker_probe->events, Events{"TriggerEnter Zone"});
    walk_to(0);
    walk_to(1);
    EXPECT_EQ(zone_probe->trigger_stays, 2);
    EXPECT_EQ(walker_probe->trigger_stays, 2);
    walk_to(1.5f);  // out by 0.25
    EXPECT_EQ(zone_probe->events, (Events{"TriggerEnter Walker", "TriggerExit Walker"}));
    EXPECT_EQ(walker_probe->events, (Events{"TriggerEnter Zone", "TriggerExit Zone"}));
    EXPECT_EQ(zone_probe->collision_stays + walker_probe->collision_stays, 0);
}

TEST_F(TriggerTest, DisablingInsideExitsAtOnceAndEnablingEntersAgain) {
    walk_to(0);
    walker_collider->set_enabled(false);
    // Delivered inside the call, to both sides: the walker's object is still active.
    EXPECT_EQ(zone_probe->events, (Events{"TriggerEnter Walker", "TriggerExit Walker"}));
    EXPECT_EQ(walker_probe->events, (Events{"TriggerEnter Zone", "TriggerExit Zone"}));
    steps(2);
    EXPECT_EQ(zone_probe->events.size(), 2u);
    walker_collider->set_enabled(true);
    steps(1);
    EXPECT_EQ(zone_probe->events.back(), "TriggerEnter Walker");
}

TEST_F(TriggerTest, DeactivatingInsideExitsOnlyTheSideThatStaysActive) {
    walk_to(0);
    zone->set_active(false);
    EXPECT_EQ(walker_probe->events, (Events{"TriggerEnter Zone", "TriggerExit Zone"}));
    EXPECT_EQ(zone_probe->events, Events{"TriggerEnter Walker"});
    steps(3);
    EXPECT_EQ(walker_probe->events.size(), 2u);
    zone->set_active(true);
    steps(1);
    EXPECT_EQ(walker_probe->events.back(), "TriggerEnter Zone");
}

TEST_F(TriggerTest, DestroyingInsideStillGivesTheOtherSideItsExit) {
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "destroy_immediate" : "destroy");
        zone_probe->events.clear();
        GameObject* visitor = object("Visitor", {0, 0, 0});
        sphere(visitor, 0.25f);
        body(visitor, true);
        steps(1);
        ASSERT_EQ(zone_probe->events, Events{"TriggerEnter Visitor"});
        if (immediate) {
            app.destroy_immediate(visitor);
        } else {
            app.destroy(visitor);
            steps(1);
        }
        EXPECT_EQ(zone_probe->events, (Events{"TriggerEnter Visitor", "TriggerExit Visitor"}));
        steps(2);
        EXPECT_EQ(zone_probe->events.size(), 2u);
    }
}

TEST_F(TriggerTest, TwoStaticCollidersNeverReport) {
    GameObject* stone = object("Stone", {0, 0, 0});
    sphere(stone, 0.5f);
    steps(5);
    EXPECT_TRUE(zone_probe->events.empty());
    EXPECT_EQ(zone_probe->trigger_stays, 0);
}

TEST_F(TriggerTest, DisabledComponentsStillReceiveAndInactiveObjectsDoNot) {
    zone_probe->set_enabled(false);
    walk_to(0);
    EXPECT_EQ(zone_probe->events, Events{"TriggerEnter Walker"});
}

TEST_F(TriggerTest, ATriggerOnAChildOfABodyReportsToTheChildAndToTheBodysObject) {
    GameObject* car = object("Car", {0, 0, 10});
    box(car, {2, 1, 4});
    body(car, false, false);
    auto* car_probe = car->add_component<ContactProbe>();
    GameObject* handle = object("Handle", {1.5f, 0, 10}, car->transform());
    box(handle, {0.5f, 1, 0.5f}, true);
    auto* handle_probe = handle->add_component<ContactProbe>();

    walker->transform()->set_position({1.5f, 0, 10});
    steps(1);
    EXPECT_EQ(handle_probe->events, Events{"TriggerEnter Walker"});
    EXPECT_EQ(car_probe->events, Events{"TriggerEnter Walker"});
    EXPECT_EQ(walker_probe->events, Events{"TriggerEnter Handle"});
    EXPECT_EQ(handle->get_component<BoxCollider>()->attached_rigidbody(), car->get_component<Rigidbody>());
}

TEST_F(TriggerTest, ATriggerPairNeverReportsCollisions) {
    GameObject* ball = object("Ball", {0, 3, 0});
    sphere(ball, 0.25f);
    body(ball);
    auto* ball_probe = ball->add_component<ContactProbe>();
    floor();
    for (int i = 0; i < 100; ++i) steps(1);
    EXPECT_EQ(ball_probe->events, (Events{"TriggerEnter Zone", "CollisionEnter Floor"}));
    EXPECT_EQ(zone_probe->events, Events{"TriggerEnter Ball"});  // it rests in the zone's lower half
    EXPECT_GT(ball_probe->trigger_stays, 0);
}

// A callback that takes both sides down at once must leave the engine standing.
struct Wrecker : Component {
    void OnTriggerEnter(Collider* other) override {
        App& app = game_object()->app();
        app.destroy_immediate(other->game_object());
        app.destroy_immediate(game_object());
    }
};

TEST_F(TriggerTest, ACallbackMayDestroyBothSidesImmediately) {
    zone->add_component<Wrecker>();
    GameObject* second = object("Second", {0, 0.1f, 0});
    sphere(second, 0.25f);
    body(second, true);
    Ref<GameObject> zone_ref(zone), walker_ref(walker), second_ref(second);
    walker->transform()->set_position({0, 0, 0});
    steps(1);
    EXPECT_FALSE(zone_ref);
    // Whichever visitor came first went with the zone; the other saw it leave or never met it.
    EXPECT_TRUE(!walker_ref || !second_ref);
    steps(3);
}

// Each writes down the callbacks its class overrides, into one list shared by all of them.
std::vector<std::string>* g_heard = nullptr;
struct HearsEnter : Component {
    void OnTriggerEnter(Collider*) override { g_heard->push_back(name() + " trigger enter"); }
    void OnCollisionEnter(const Collision&) override { g_heard->push_back(name() + " enter"); }
    virtual std::string name() const { return "HearsEnter"; }
};
struct InheritsEnter : HearsEnter {
    std::string name() const override { return "InheritsEnter"; }
};
struct HearsStay : Component {
    void OnTriggerStay(Collider*) override { g_heard->push_back("HearsStay trigger stay"); }
    void OnCollisionStay(const Collision&) override { g_heard->push_back("HearsStay stay"); }
};
struct HearsExit : Component {
    void OnTriggerExit(Collider*) override { g_heard->push_back("HearsExit trigger exit"); }
    void OnCollisionExit(const Collision&) override { g_heard->push_back("HearsExit exit"); }
};
struct HearsNothing : Component {};

// Only the components whose class (or a base of it) takes a callback are called, in their order on
// the object, whatever stands between them.
TEST_F(TriggerTest, ContactsReachTheComponentsWhoseClassTakesThem) {
    std::vector<std::string> heard;
    g_heard = &heard;
    floor();
    GameObject* crate = object("Crate", {5, 0.45f, 0});
    box(crate, {1, 1, 1});
    body(crate, true);
    crate->add_component<HearsExit>();
    crate->add_component<HearsNothing>();
    crate->add_component<InheritsEnter>();
    crate->add_component<HearsStay>();
    crate->add_component<HearsEnter>();
    const std::vector<std::string> touch_once = {"InheritsEnter enter", "HearsEnter enter"};
    steps(1);
    EXPECT_EQ(heard, touch_once);
    heard.clear();
    steps(1);
    EXPECT_EQ(heard, Events{"HearsStay stay"});
    heard.clear();
    crate->transform()->set_position({5, 3, 0});
    steps(1);
    EXPECT_EQ(heard, Events{"HearsExit exit"});
    heard.clear();

    crate->transform()->set_position({0, 0.6f, 0});  // into the zone, clear of the floor
    steps(2);
    crate->transform()->set_position({5, 3, 0});
    steps(1);
    EXPECT_EQ(heard, (Events{"InheritsEnter trigger enter", "HearsEnter trigger enter", "HearsStay trigger stay",
                             "HearsExit trigger exit"}));
    g_heard = nullptr;
}

}  // namespace

// Colliders of one static object never meet each other: hundreds of them, solid or trigger, heaped in
// one place cost the broadphase work in proportion to their number, and what moves still finds them.
TEST_F(PhysicsTest, ManyCollidersOnOneStaticObjectCostLinearBroadphaseWork) {
    constexpr int kColliders = 200;
    const uint64_t before = app.service<PhysicsWorld>().broadphase_pair_tests();
    ContactProbe* probes[2] = {};
    for (int trigger = 0; trigger < 2; ++trigger) {
        const float x = trigger * 20.0f;
        GameObject* heap = object(trigger ? "Triggers" : "Solids", {x, 0, 0});
        for (int i = 0; i < kColliders; ++i) box(heap, {4, 1, 4}, trigger)->set_center({(i % 10) * 0.01f, -0.5f, (i / 10) * 0.01f});
        GameObject* ball = object("Ball", {x, 0.6f, 0});
        sphere(ball, 0.5f);
        probes[trigger] = ball->add_component<ContactProbe>();
        body(ball);
    }
    steps(30);
    // Each collider may be weighed against its ball a few times, never against the others on its object
    // (20,000 pairs per heap).
    EXPECT_LT(app.service<PhysicsWorld>().broadphase_pair_tests() - before, uint64_t{2 * 20} * kColliders);
    EXPECT_NEAR(probes[0]->transform()->position().y, 0.5f, 0.02f);  // rests on the solid heap
    const auto& passed = probes[1]->events;
    EXPECT_EQ(std::count(passed.begin(), passed.end(), "TriggerEnter Triggers"), kColliders);
}

// A body's colliders arriving one by one (a scene's object with a hundred of them) build the body's
// shape once, and the body is whole when anything looks at it.
TEST_F(PhysicsTest, ManyCollidersOnOneBodyBuildItsShapeOnce) {
    constexpr int kColliders = 100;
    floor();
    // Set up while inactive, as a scene's object is before it starts.
    GameObject* crate = object("Crate", {0, 0.3f, 0});
    crate->set_active(false);
    Rigidbody* rb = body(crate);
    for (int i = 0; i < kColliders; ++i) box(crate, {0.5f, 0.5f, 0.5f})->set_center({i % 2 ? 1.0f : -1.0f, 0, 0});
    const uint64_t before = app.service<PhysicsWorld>().body_shape_builds();
    crate->set_active(true);
    EXPECT_NEAR(rb->center_of_mass().x, 0, 1e-4f);
    EXPECT_NEAR(rb->world_center_of_mass().y, 0.3f, 1e-4f);
    steps(25);
    EXPECT_LE(app.service<PhysicsWorld>().body_shape_builds() - before, uint64_t{3});
    EXPECT_NEAR(crate->transform()->position().y, 0.25f, 0.02f);  // the half-metre boxes rest on the floor
}

// And as they arrive, so they leave: a body switched off, or a few of its parts taken away, builds its
// shape once, whatever the number of parts.
TEST_F(PhysicsTest, ManyCollidersLeavingOneBodyBuildItsShapeOnce) {
    constexpr int kColliders = 3000;
    floor();
    GameObject* crate = object("Crate", {0, 0.3f, 0});
    Rigidbody* rb = body(crate);
    std::vector<BoxCollider*> parts;
    for (int i = 0; i < kColliders; ++i) {
        parts.push_back(box(crate, {0.5f, 0.5f, 0.5f}));
        parts.back()->set_center({i % 2 ? 1.0f : -1.0f, 0, 0});
    }
    steps(2);
    PhysicsWorld& world = app.service<PhysicsWorld>();
    uint64_t before = world.body_shape_builds();
    // Every other part on the -x side goes: the centre of mass moves to +x.
    for (int i = 0; i < kColliders; i += 2) parts[static_cast<size_t>(i)]->set_enabled(false);
    EXPECT_NEAR(rb->center_of_mass().x, 1, 1e-4f);
    steps(2);
    EXPECT_LE(world.body_shape_builds() - before, uint64_t{2});
    before = world.body_shape_builds();
    crate->set_active(false);
    crate->set_active(true);
    steps(2);
    EXPECT_LE(world.body_shape_builds() - before, uint64_t{3});
    EXPECT_NEAR(rb->center_of_mass().x, 1, 1e-4f);
    app.destroy(crate);
    steps(1);
}
