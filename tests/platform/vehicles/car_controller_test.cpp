// The kit's car on a long flat road: it pulls away through its gears, brakes to a stop, turns without
// rolling over, reverses, and a car without its wheels stays put.
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/register.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/vehicles/CarController.hpp"

#include <gtest/gtest.h>

using namespace qn;

namespace {

// Each test gets a fresh car already at rest on the road. The set-up is in SetUp and not in a
// constructor because ASSERT_TRUE returns from its function, and a fatal failure there keeps the
// test body from using null pointers.
class CarDrive : public ::testing::Test {
 protected:
    App app{{.seed = 1, .echo_log = false}};
    GameObject* car = nullptr;
    CarController* cc = nullptr;
    Rigidbody* rb = nullptr;
    void SetUp() override {
        register_platform_classes();
        log_capture::clear();
        GameObject* ground = app.create_object("Road");
        // The box is 1 high and centred at y -0.5, so its top is at y 0. Along z it reaches from
        // -200 to 1200, which leaves a long run ahead of the car at z 0.
        ground->transform()->set_position({0, -0.5f, 500});
        ground->add_component<BoxCollider>()->set_size({400, 1, 1400});
        car = instantiate(Resources::load_template("Prefabs/Vehicles/Player_cars/Car_sedan"), Vec3(0, 0.4f, 0), Quat(1, 0, 0, 0));
        ASSERT_TRUE(car);
        cc = car->get_component<CarController>();
        rb = car->get_component<Rigidbody>();
        seconds(1);  // settles on its springs
    }
    void seconds(float s) {
        // Time runs in fixed steps of 0.02 s, 50 to the second. Adding 0.5 rounds to the nearest
        // count, so a product just under a whole number does not lose a step.
        for (int i = 0; i < static_cast<int>(s * 50 + 0.5f); ++i) app.step(0.02f);
    }
    // This is the length of the velocity, so it has no sign; tests that care about direction take
    // the dot product with the car's forward axis.
    float kmh() const { return glm::length(rb->velocity()) * 3.6f; }
};

TEST_F(CarDrive, PullsAwayThroughItsGearsToAHundredInAPlausibleTime) {
    EXPECT_LT(kmh(), 1);
    cc->throttleInput = 1;
    float t = 0;
    // The 30 s cap ends the loop for a car that never gets to 100, and the upper bound on t then
    // fails the test.
    while (kmh() < 100 && t < 30) {
        seconds(0.1f);
        t += 0.1f;
    }
    EXPECT_GE(t, 8);
    EXPECT_LE(t, 12);
    EXPECT_GE(cc->currentGear, 1);
    EXPECT_GT(cc->engineRPM, cc->minEngineRPM);
    EXPECT_LE(cc->engineRPM, cc->maxEngineRPM);
    EXPECT_NEAR(car->transform()->position().x, 0, 1.5f);  // straight
    EXPECT_GT(car->transform()->up().y, 0.98f);
    // Full brake from 100 km/h stops it within a plausible distance.
    cc->throttleInput = 0;
    cc->brakeInput = 1;
    const float from = car->transform()->position().z;
    // Each pass is a single step, so braking is cut off within 0.02 s of the car nearly stopping;
    // 400 passes cap it at 8 s.
    for (int i = 0; i < 400 && glm::dot(rb->velocity(), car->transform()->forward()) > 0.2f; ++i) seconds(0.02f);
    cc->brakeInput = 0;  // held on, the brake would go on into reverse
    EXPECT_LT(kmh(), 1);
    // From 100 km/h, about 27.8 m/s, stopping in 70 m means a mean deceleration near 5.5 m/s², and
    // in 25 m near 15.4.
    EXPECT_LT(car->transform()->position().z - from, 70);
    EXPECT_GT(car->transform()->position().z - from, 25);
}

TEST_F(CarDrive, TurnsAtTownSpeedWithoutRollingOver) {
    cc->throttleInput = 1;
    seconds(3);
    EXPECT_GT(kmh(), 30);
    cc->throttleInput = 0.3f;
    cc->steerInput = 1;  // full lock right
    seconds(1.5f);
    const float yaw = euler_angles(car->transform()->rotation()).y;
    EXPECT_GT(yaw, 30);
    EXPECT_LT(yaw, 180);
    EXPECT_GT(car->transform()->position().x, 1);
    // An up.y of 0.9 allows a lean of about 26 degrees.
    EXPECT_GT(car->transform()->up().y, 0.9f);
    // Going straight from full right to full left lock throws the load across the car, a harder
    // test of rolling over than the first turn.
    cc->steerInput = -1;
    seconds(4);
    EXPECT_GT(car->transform()->up().y, 0.9f);
    EXPECT_GT(kmh(), 10);
}

TEST_F(CarDrive, ParkedItSleepsOnItsSpringsAndPullsAwayWhenDriven) {
    seconds(4);
    ASSERT_TRUE(rb->IsSleeping());
    const Vec3 parked = car->transform()->position();
    seconds(3);
    EXPECT_TRUE(rb->IsSleeping());
    // Exact equality is meant: a sleeping body must not creep at all.
    EXPECT_EQ(car->transform()->position(), parked);
    // Nothing else touches the body, so the throttle alone has to wake it.
    cc->throttleInput = 1;
    seconds(2);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_GT(kmh(), 10);
}

TEST_F(CarDrive, BrakeFromStandstillReversesAndThrottleLeavesReverse) {
    cc->brakeInput = 1;
    seconds(3);
    EXPECT_TRUE(cc->isReversing);
    EXPECT_LT(glm::dot(rb->velocity(), car->transform()->forward()), -1);
    EXPECT_LT(cc->front_left_rpm(), -10);
    cc->brakeInput = 0;
    cc->throttleInput = 1;  // brakes the reversing car, then drives forward
    // Four seconds have to cover both stopping the backward roll and picking up speed forwards.
    seconds(4);
    EXPECT_FALSE(cc->isReversing);
    EXPECT_GT(glm::dot(rb->velocity(), car->transform()->forward()), 1);
}

TEST_F(CarDrive, AStoppedEngineDoesNotDriveAndTheToggleRestartsIt) {
    cc->KillOrStartEngine();
    EXPECT_FALSE(cc->engineRunning);
    cc->throttleInput = 1;
    seconds(2);
    EXPECT_LT(kmh(), 1);
    EXPECT_EQ(cc->engineRPM, 0);
    // The throttle is still held at 1, so the car must drive off after the restart without new
    // input.
    cc->KillOrStartEngine();
    seconds(2);
    EXPECT_GT(kmh(), 5);
}

TEST_F(CarDrive, TheEngineHumRisesWithTheRevsAndStopsWithTheEngine) {
    auto clip = AudioClip::create("Engine", 2);
    auto* hum = app.create_object("Engine", car->transform())->add_component<AudioSource>();
    // With this off, the sound can only be playing because the controller started it.
    hum->playOnAwake = false;
    hum->loop = true;
    // The source is handed the pointer from get(), so the local clip is kept for the whole test.
    hum->clip = clip.get();
    cc->engineSound = hum;
    seconds(0.5f);
    EXPECT_TRUE(hum->isPlaying());
    const float idle = hum->pitch;
    EXPECT_NEAR(idle, 0.6f, 0.05f);
    cc->throttleInput = 1;
    seconds(3);
    EXPECT_GT(hum->pitch, idle + 0.3f);
    EXPECT_LE(hum->pitch, 2.0f);
    cc->KillEngine();
    seconds(0.5f);
    EXPECT_FALSE(hum->isPlaying());
}

TEST_F(CarDrive, OnItsRoofItIsPutBackOnItsWheels) {
    // Lifting the car first gives it room to be turned over clear of the road.
    car->transform()->set_position(car->transform()->position() + Vec3(0, 2, 0));
    car->transform()->set_rotation(euler(0, 30, 180));
    seconds(6);
    EXPECT_GT(car->transform()->up().y, 0.9f);
    EXPECT_TRUE(log_capture::contains("put back on its wheels"));
}

TEST_F(CarDrive, NonFiniteInputsAreTakenAsNone) {
    // A NAN or infinity that got into the forces would spread to the body's position, hence the
    // check that x is still finite.
    cc->throttleInput = NAN;
    cc->steerInput = INFINITY;
    seconds(1);
    EXPECT_LT(kmh(), 1);
    EXPECT_TRUE(std::isfinite(car->transform()->position().x));
}

TEST(CarWithoutWheels, SaysSoAndStaysPut) {
    App app({.seed = 1, .echo_log = false});
    register_platform_classes();
    log_capture::clear();
    GameObject* go = app.create_object("Broken");
    // Without gravity nothing but the controller could move the body, so the position can be
    // compared exactly with the origin.
    go->add_component<Rigidbody>()->set_use_gravity(false);
    auto* cc = go->add_component<CarController>();
    cc->throttleInput = 1;
    for (int i = 0; i < 50; ++i) app.step(0.02f);
    EXPECT_FALSE(cc->has_wheels());
    EXPECT_TRUE(log_capture::contains("needs a rigid body and at least three wheels (0 found)"));
    EXPECT_EQ(go->transform()->position(), Vec3(0));
}

}  // namespace
