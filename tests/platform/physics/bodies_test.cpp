// Rigid bodies: falling, resting, contacts with relative velocity, layers, forces, teleports, and the
// guards against bad values.
#include "tests/platform/physics/test_util.hpp"

#include <cmath>
#include <limits>

using namespace qn;
using namespace qn::physics_test;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_F(PhysicsTest, ADroppedBallHitsTheFloorWithItsSpeedAndComesToAnExactRest) {
    GameObject* ground = floor();
    auto* floor_probe = ground->add_component<ContactProbe>();
    GameObject* ball = object("Ball", {0, 3, 0});
    sphere(ball, 0.5f);
    Rigidbody* rb = body(ball);
    auto* probe = ball->add_component<ContactProbe>();

    // Steps one at a time and stops at the first contact, so the list holds the landing and not a
    // later touch. Falling 2.5 m takes about 0.71 s, or 36 steps of 0.02 s, well below the limit
    // of 100.
    for (int i = 0; i < 100 && probe->collisions.empty(); ++i) steps(1);
    ASSERT_EQ(probe->events, std::vector<std::string>{"CollisionEnter Floor"});
    const Collision& hit = probe->collisions.front();
    // Fallen 2.5 m: about 7 m/s, measured before the floor stopped it.
    EXPECT_NEAR(hit.relative_velocity.y, std::sqrt(2 * 9.81f * 2.5f), 0.4f);
    // The floor has a collider but no body, so there is none to report.
    EXPECT_EQ(hit.rigidbody.get(), nullptr);
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_NEAR(hit.contacts[0].normal.y, 1, 1e-3f);
    EXPECT_NEAR(hit.contacts[0].point.y, 0, 0.1f);
    EXPECT_EQ(hit.contacts[0].this_collider, ball->get_component<SphereCollider>());

    ASSERT_EQ(floor_probe->collisions.size(), 1u);
    const Collision& seen = floor_probe->collisions.front();
    EXPECT_EQ(seen.rigidbody.get(), rb);
    // The floor sees the same contact from its side: the ball's body is named, and both velocity
    // and normal change sign.
    EXPECT_NEAR(seen.relative_velocity.y, -hit.relative_velocity.y, 1e-4f);
    EXPECT_NEAR(seen.contacts[0].normal.y, -1, 1e-3f);

    steps(200);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);
    EXPECT_TRUE(rb->IsSleeping());
    // Exact zeros, not small numbers: a sleeping body must not keep a remainder that lets it
    // creep.
    EXPECT_EQ(rb->velocity(), Vec3(0));
    EXPECT_EQ(rb->angular_velocity(), Vec3(0));
    // The ball goes on reporting its contact while it lies there, so stays pile up after the
    // single enter.
    EXPECT_GT(probe->collision_stays, 50);
}

TEST_F(PhysicsTest, IgnoredLayersPassThroughEachOtherWithoutCallbacks) {
    GameObject* ground = floor();
    ground->set_layer(9);
    GameObject* ball = object("Ball", {0, 1, 0});
    ball->set_layer(8);
    sphere(ball, 0.5f);
    body(ball);
    auto* probe = ball->add_component<ContactProbe>();

    Physics::IgnoreLayerCollision(8, 9);
    // Asked in the opposite order to the call above, so the matrix has to be symmetric. The next
    // line checks that a layer's pair with itself is untouched.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 8));
    steps(50);
    // 50 steps are one second, in which a free fall covers about 4.9 m and takes the ball from 1
    // to nearly -4.
    EXPECT_LT(ball->transform()->position().y, -2);
    EXPECT_TRUE(probe->events.empty());

    // Collision again once the matrix allows it (a ball resting on it from above).
    Physics::IgnoreLayerCollision(8, 9, false);
    ball->transform()->set_position({0, 1, 0});
    // The ball still carries the speed of its long fall; without this reset it would hit the floor
    // at around 10 m/s and not drop gently from 1 m.
    ball->get_component<Rigidbody>()->set_velocity(Vec3(0));
    steps(50);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
    // The list was empty before, so a single enter also shows that the ball did not bounce off and
    // land again.
    EXPECT_EQ(probe->events, std::vector<std::string>{"CollisionEnter Floor"});
}

TEST_F(PhysicsTest, ALayerChangeDuringAContactEndsIt) {
    floor();
    GameObject* ball = object("Ball", {0, 0.5f, 0});
    sphere(ball, 0.5f);
    body(ball);
    auto* probe = ball->add_component<ContactProbe>();
    steps(5);
    ASSERT_EQ(probe->events, std::vector<std::string>{"CollisionEnter Floor"});
    Physics::IgnoreLayerCollision(0, 12);
    // The ball is still lying on the floor at this point, so the exit has to come from the layer
    // change and not from the two moving apart.
    ball->set_layer(12);
    steps(1);
    EXPECT_EQ(probe->events.back(), "CollisionExit Floor");
    steps(30);
    EXPECT_LT(ball->transform()->position().y, 0);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsTheirUnitsSay) {
    struct Case {
        const char* name;
        ForceMode mode;
        float expected;  // speed after one step of a 2 kg body given 10 along x
    };
    // Force and Impulse are divided by the mass of 2 and the other two are not; Force and
    // Acceleration are multiplied by the step of 0.02 s. With 10 as input that gives speeds of
    // 0.1, 0.2, 5 and 10.
    const Case cases[] = {
        {"Force", ForceMode::Force, 10.0f / 2 * 0.02f},
        {"Acceleration", ForceMode::Acceleration, 10.0f * 0.02f},
        {"Impulse", ForceMode::Impulse, 10.0f / 2},
        {"VelocityChange", ForceMode::VelocityChange, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* go = object(c.name, {0, 10, 0});
        sphere(go, 0.5f);
        Rigidbody* rb = body(go, false, false);
        rb->set_mass(2);
        // Drag would slow the body during the second step, and its speed could not be compared
        // with the same value again.
        rb->set_drag(0);
        rb->AddForce({10, 0, 0}, c.mode);
        steps(1);
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
        steps(1);  // forces last one step, impulses once
        EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
        // The next case puts its sphere at the same place, so this one has to be gone at once and
        // not at the end of a step.
        app.destroy_immediate(go);
    }
}

TEST_F(PhysicsTest, ASteadyPushTooSmallToMoveABodyLetsItSleepAndAPushWakesItAgain) {
    floor();
    GameObject* go = object("Crate", {0, 0.5f, 0});
    box(go, {1, 1, 1});
    Rigidbody* rb = body(go);
    // Pressed down every step, as a parked car's springs press it: it rests, so it sleeps.
    int steps_awake = 0;
    for (int i = 0; i < 300; ++i) {
        // The push stops as soon as the body sleeps, because adding a force can wake it. That also
        // makes steps_awake the number of steps it took to fall asleep.
        if (!rb->IsSleeping()) {
            rb->AddForce({0, -2, 0});
            ++steps_awake;
        }
        steps(1);
    }
    EXPECT_TRUE(rb->IsSleeping());
    EXPECT_LT(steps_awake, 200);
    rb->AddForce({0, 0, 40}, ForceMode::VelocityChange);
    // Checked before the next step: the push has to wake the body right away.
    EXPECT_FALSE(rb->IsSleeping());
    steps(10);
    EXPECT_GT(go->transform()->position().z, 1);
}

TEST_F(PhysicsTest, RelativeForceAndTorqueUseTheBodysFrame) {
    GameObject* go = object("Turned", {0, 10, 0});
    go->transform()->set_rotation(euler(0, 90, 0));  // forward is +x
    box(go, {1, 1, 1});
    Rigidbody* rb = body(go, false, false);
    // The turn of 90 degrees about y takes the local z axis to world x, so the 5 along local z
    // must show up as 5 in x and nothing in z.
    rb->AddRelativeForce({0, 0, 5}, ForceMode::VelocityChange);
    rb->AddRelativeTorque({0, 0, 2}, ForceMode::VelocityChange);  // about the local forward: world +x
    steps(1);
    EXPECT_NEAR(rb->velocity().x, 5, 1e-3f);
    EXPECT_NEAR(rb->velocity().z, 0, 1e-3f);
    EXPECT_NEAR(rb->angular_velocity().x, 2, 1e-2f);
    EXPECT_NEAR(rb->angular_velocity().z, 0, 1e-2f);
}

TEST_F(PhysicsTest, FrozenRotationStaysExactlyAndFrozenAxesDoNotMove) {
    floor();
    GameObject* go = object("Standing", {0, 1, 0});
    auto* cap = go->add_component<CapsuleCollider>();
    cap->set_height(2);
    Rigidbody* rb = body(go);
    rb->set_constraints(kFreezeRotation | kFreezePositionX);
    // The capsule's centre is at y = 1 and the push acts at its top, 1 m higher, so without the
    // constraint it would tip over. The same push goes into x and z, which lets the frozen axis be
    // compared with the free one.
    rb->AddForceAtPosition({50, 0, 50}, {0, 2, 0}, ForceMode::Impulse);
    steps(20);
    // Compared exactly, since a frozen rotation may not pick up even a rounding error over the 20
    // steps.
    EXPECT_EQ(go->transform()->rotation(), Quat(1, 0, 0, 0));
    EXPECT_NEAR(go->transform()->position().x, 0, 1e-5f);
    EXPECT_GT(go->transform()->position().z, 1);
}

TEST_F(PhysicsTest, MovingADynamicBodysTransformTeleportsIt) {
    floor();
    GameObject* ball = object("Ball", {0, 0.5f, 0});
    sphere(ball, 0.5f);
    body(ball);
    steps(10);
    ball->transform()->set_position({7, 3, 2});
    steps(1);
    EXPECT_NEAR(ball->transform()->position().x, 7, 1e-4f);
    // One step of gravity lowers the ball by about 9.81 * 0.02 * 0.02, or 0.004 m. It must be a
    // little below 3, which shows that it is still simulated, yet nowhere near its old place.
    EXPECT_LT(ball->transform()->position().y, 3);
    EXPECT_GT(ball->transform()->position().y, 2.9f);
}

TEST_F(PhysicsTest, AKinematicBodyMovedByMovePositionPushesADynamicOne) {
    floor();
    GameObject* pusher = object("Pusher", {-2, 0.5f, 0});
    box(pusher, {1, 1, 1});
    Rigidbody* kin = body(pusher, true);
    GameObject* crate = object("Crate", {0, 0.5f, 0});
    box(crate, {1, 1, 1});
    body(crate);
    steps(5);
    for (int i = 0; i < 100; ++i) {
        // The target is taken from the current position, so one step has to follow each call for
        // the moves to add up: 100 times 0.03 takes the pusher from -2 to 1.
        kin->MovePosition(kin->position() + Vec3(0.03f, 0, 0));
        steps(1);
    }
    EXPECT_NEAR(pusher->transform()->position().x, 1, 1e-3f);
    // Both boxes are 1 m wide, so with the pusher at 1 the crate's centre is pushed to about 2;
    // 1.8 leaves room for a small overlap.
    EXPECT_GT(crate->transform()->position().x, 1.8f);
}

TEST_F(PhysicsTest, BadValuesAreRefusedWithALogLineAndNothingGoesNaN) {
    floor();
    GameObject* ball = object("Ball", {0, 0.5f, 0});
    sphere(ball, 0.5f);
    Rigidbody* rb = body(ball);
    steps(2);
    rb->AddForce({kNaN, 0, 0});
    rb->AddTorque({0, std::numeric_limits<float>::infinity(), 0}, ForceMode::Impulse);
    rb->set_velocity({0, kNaN, 0});
    rb->set_mass(-1);
    rb->set_mass(kNaN);
    rb->set_drag(-2);
    EXPECT_EQ(rb->mass(), 1);
    // Six bad calls were made above, and each has to log one line. The three counts are added
    // because the wording depends on the value that was refused.
    EXPECT_EQ(log_capture::count("not a number") + log_capture::count("not a positive number") +
                  log_capture::count("not zero or more"),
              6);
    steps(20);
    const Vec3 p = ball->transform()->position();
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    EXPECT_NEAR(p.y, 0.5f, 0.05f);

    // Degenerate shapes take no part (and say so), a body without collider still falls.
    GameObject* flat = object("Flat", {3, 2, 0});
    box(flat, {1, -1, 1});
    GameObject* bare = object("Bare", {6, 5, 0});
    Rigidbody* bare_rb = body(bare);
    steps(10);
    EXPECT_TRUE(log_capture::contains("BoxCollider on 'Flat' has no size"));
    EXPECT_TRUE(log_capture::contains("Rigidbody on 'Bare' has no collider"));
    // The ray starts at y = 5 and ends at 2.4. A box of height 1 at y = 2 has its top at 2.5, so
    // the same ray misses while the shape is refused and hits once the size is mended below.
    EXPECT_FALSE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, 2.6f));
    // A body without a collider still gets gravity: after 10 steps its speed is close to -2.
    EXPECT_LT(bare_rb->velocity().y, -1);
    flat->get_component<BoxCollider>()->set_size({1, 1, 1});
    EXPECT_TRUE(Physics::Raycast({3, 5, 0}, {0, -1, 0}, 2.6f));
}

TEST_F(PhysicsTest, TimeScaleZeroStopsTheWorld) {
    GameObject* ball = object("Ball", {0, 5, 0});
    sphere(ball, 0.5f);
    body(ball);
    steps(5);
    const float y = ball->transform()->position().y;
    app.set_time_scale(0);
    steps(10);
    // Exact equality, because with no time passing the position may not change at all.
    EXPECT_EQ(ball->transform()->position().y, y);
    app.set_time_scale(1);
    steps(1);
    EXPECT_LT(ball->transform()->position().y, y);
}

}  // namespace

TEST_F(PhysicsTest, FrictionIsThePartsOwnAndAContactTakesBothSides) {
    struct Case {
        const char* what;
        float box, floor;  // the sliding box's friction, the floor's
        bool keeps_speed;
        // Zero is a real value here, so a negative number has to stand for no change.
        float set_later;  // < 0: none; else the box's friction set once it is in the world
    };
    const Case cases[] = {
        {"both at the default", Collider::kDefaultFriction, Collider::kDefaultFriction, false, -1},
        {"a frictionless box", 0, Collider::kDefaultFriction, true, -1},
        {"a frictionless floor", Collider::kDefaultFriction, 0, true, -1},
        {"made frictionless in the world", Collider::kDefaultFriction, Collider::kDefaultFriction, true, 0},
    };
    // Side by side, each on a floor of its own.
    std::vector<Rigidbody*> bodies;
    std::vector<BoxCollider*> parts;
    for (size_t i = 0; i < std::size(cases); ++i) {
        // The floors are 40 m wide and 100 m apart, so no box can reach the floor of another case.
        const float x = 100.0f * static_cast<float>(i);
        box(object("Floor", {x, -0.5f, 0}), {40, 1, 40})->set_friction(cases[i].floor);
        GameObject* go = object("Box", {x, 0.5f, 0});
        parts.push_back(box(go, {1, 1, 1}));
        parts.back()->set_friction(cases[i].box);
        bodies.push_back(body(go));
    }
    // Lets the boxes settle first, so the last case changes the friction of a box that is already
    // touching its floor.
    steps(10);
    for (size_t i = 0; i < std::size(cases); ++i) {
        if (cases[i].set_later >= 0) parts[i]->set_friction(cases[i].set_later);
        bodies[i]->set_velocity({4, 0, 0});
    }
    steps(25);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(bodies[i]->velocity().x > 3.9f, cases[i].keeps_speed)
            << cases[i].what << ": " << bodies[i]->velocity().x;
    BoxCollider* part = object("Part", {5, 5, 5})->add_component<BoxCollider>();
    part->set_friction(-1);
    part->set_friction(kNaN);
    // Neither refused value may replace the one the part already had.
    EXPECT_FLOAT_EQ(part->friction(), Collider::kDefaultFriction);
    EXPECT_TRUE(log_capture::contains("refused a negative friction -1"));
    EXPECT_TRUE(log_capture::contains("refused a friction that is not a number"));
}

TEST_F(PhysicsTest, ASideThatSlidesOnWallsHoldsNothingOnSteepSurfacesAndGripsTheRest) {
    struct Case {
        const char* what;
        float slope;  // degrees
        bool box_slides, slope_slides;
        // Friction holds a box while its value exceeds the tangent of the slope: 0.58 at 30
        // degrees and 1.19 at 50. The pair's 1.5 * 1.5 = 2.25 is above both, so a box that slips
        // does so because of the slide flag.
        bool holds;
    };
    // Both sides grip hard (2.25 together): enough to hold on 50 degrees.
    const Case cases[] = {
        {"gentle, neither slides", 30, false, false, true},
        {"gentle, the box slides on walls", 30, true, false, true},
        {"steep, neither slides", 50, false, false, true},
        {"steep, the box slides on walls", 50, true, false, false},
        {"steep, the slope slides on walls", 50, false, true, false},
    };
    std::vector<Rigidbody*> bodies;
    std::vector<Vec3> starts;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Quat tilt = euler(0, 0, cases[i].slope);
        const Vec3 at{60.0f * static_cast<float>(i), 0, 0};
        GameObject* slope = object("Slope", at);
        slope->transform()->set_rotation(tilt);
        BoxCollider* ground = box(slope, {20, 1, 20});
        ground->set_friction(1.5f);
        ground->set_slides_on_walls(cases[i].slope_slides);
        // Flat, so that it does not tip over on the steep slope.
        GameObject* go = object("Box", at + tilt * Vec3{0, 0.71f, 0});
        // Turned like the slope, so that it lies flat on it. Its offset of 0.71 along the tilted
        // up axis is half the slope's thickness, 0.5, plus half its own, 0.2, and a gap of 0.01 to
        // avoid starting in overlap.
        go->transform()->set_rotation(tilt);
        BoxCollider* part = box(go, {1, 0.4f, 1});
        part->set_friction(1.5f);
        part->set_slides_on_walls(cases[i].box_slides);
        bodies.push_back(body(go));
        starts.push_back(go->transform()->position());
    }
    steps(50);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // One second on 50 degrees without grip covers about 3.8 m, while a box that holds merely
        // settles over the small gap, so the limits of 0.1 and 1 lie far apart.
        const float moved = length(bodies[i]->transform()->position() - starts[i]);
        if (cases[i].holds) EXPECT_LT(moved, 0.1f) << cases[i].what;
        else EXPECT_GT(moved, 1.0f) << cases[i].what;
    }
}
