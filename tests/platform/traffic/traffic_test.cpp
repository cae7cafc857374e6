// The traffic system without car physics: lights by the clock, the network's checks, and a driver whose
// car is moved by hand so that each rule can be seen on its own.
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/traffic/LaneNavigation.hpp"
#include "platform/traffic/TrafficDriver.hpp"
#include "platform/traffic/TrafficLight.hpp"
#include "platform/traffic/TrafficNetwork.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qn;

namespace {

TEST(TrafficLights, CycleGivesEachAxisItsTurn) {
    App app({.seed = 1, .echo_log = false});
    auto* net = app.create_object("Roads")->add_component<TrafficNetwork>();
    net->crossings = {{Vec3(0), 0}, {Vec3(0), 15}};
    using S = TrafficLightState;
    struct Case {
        float t;
        S x, z;
    };
    // Green 12 s and yellow 3 s for x, then the same for z: a 30 s cycle.
    const Case cases[] = {{0, S::Green, S::Red},   {11.9f, S::Green, S::Red}, {12.5f, S::Yellow, S::Red},
                          {15, S::Red, S::Green},  {27.5f, S::Red, S::Yellow}, {30, S::Green, S::Red},
                          {-1, S::Red, S::Yellow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(net->light(0, 0, c.t), c.x);
        EXPECT_EQ(net->light(0, 1, c.t), c.z);
        // The second crossing runs half a cycle ahead.
        EXPECT_EQ(net->light(1, 1, c.t), c.x);
    }
    EXPECT_EQ(net->light(7, 0, 0), S::Green);  // a crossing the network lacks never stops anyone
}

TEST(TrafficNetworkCheck, DropsUndrivableLinksAndCountsDeadEnds) {
    App app({.seed = 1, .echo_log = false});
    register_platform_classes();
    log_capture::clear();
    GameObject* go = app.create_object("Roads");
    go->set_active(false);
    auto* net = go->add_component<TrafficNetwork>();
    net->waypoints = {{{0, 0, 0}, {1, 0, 9, -3}, 50, -1, 0},  // itself, out of range
                      {{0, 0, 10}, {2}, 50, 4, 0},            // a crossing that does not exist
                      {{0, 0, 10}, {}, 50, -1, 0}};           // same place as 1, and a dead end
    go->set_active(true);
    EXPECT_EQ(net->waypoints[0].next, std::vector<int>({1}));
    EXPECT_TRUE(net->waypoints[1].next.empty());  // zero length
    EXPECT_EQ(net->waypoints[1].stop_crossing, -1);
    EXPECT_EQ(net->dead_ends(), 2);
    EXPECT_TRUE(log_capture::contains("Traffic: 4 lane links that cannot be driven were dropped"));
    EXPECT_TRUE(log_capture::contains("Traffic: 2 waypoints lead nowhere; drivers stop there"));
    EXPECT_TRUE(
        log_capture::contains("Traffic: 1 waypoints wait for a crossing the network does not have (0 crossings)"));
}

// Lights and drivers without a network of their own take the first active one of the scene.
TEST(TrafficNetworkFind, TakesTheFirstActiveNetworkOfTheScene) {
    App app({.seed = 1, .echo_log = false});
    EXPECT_EQ(TrafficNetwork::find(), nullptr);
    GameObject* a = app.create_object("A");
    auto* first = a->add_component<TrafficNetwork>();
    EXPECT_EQ(TrafficNetwork::find(), first);
    a->set_active(false);
    EXPECT_EQ(TrafficNetwork::find(), nullptr) << "an inactive one is not found";
    a->set_active(true);
    GameObject* holder = app.create_object("Holder");
    auto* second = app.create_object("B", holder->transform())->add_component<TrafficNetwork>();
    EXPECT_EQ(TrafficNetwork::find(), first) << "the first in scene order";
    a->set_active(false);
    EXPECT_EQ(TrafficNetwork::find(), second);
    holder->set_active(false);
    EXPECT_EQ(TrafficNetwork::find(), nullptr) << "nor one below an inactive parent";
    holder->set_active(true);
    app.destroy(a);
    app.step();
    EXPECT_EQ(TrafficNetwork::find(), second) << "the one left";
    app.destroy(second);
    EXPECT_EQ(TrafficNetwork::find(), second) << "still there until the frame ends";
    app.step();
    EXPECT_EQ(TrafficNetwork::find(), nullptr);
    auto* third = app.create_object("C")->add_component<TrafficNetwork>();
    {
        App other({.seed = 2, .echo_log = false});
        EXPECT_EQ(TrafficNetwork::find(), nullptr) << "another app's network is not this one's";
    }
    EXPECT_EQ(TrafficNetwork::find(), third);
}

TEST(TrafficLights, ALightOnACrossingTheNetworkLacksSaysSo) {
    App app({.seed = 1, .echo_log = false});
    register_platform_classes();
    auto* net = app.create_object("Roads")->add_component<TrafficNetwork>();
    net->crossings.resize(100);
    struct Case {
        int crossing, axis;
        const char* says;
    } cases[] = {{99999, 0, "crossing 99999 is not one of the 100 crossings"},
                 {-1, 1, "crossing -1 is not one of the 100 crossings"},
                 {3, 2, "axis 2 is neither 0 (x) nor 1 (z)"},
                 {99, 1, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.crossing);
        log_capture::clear();
        GameObject* go = app.create_object("Light");
        auto* light = go->add_component<TrafficLight>();
        light->crossing = c.crossing;
        light->axis = c.axis;
        app.step(0.02f);
        if (c.says) EXPECT_EQ(log_capture::count(c.says), 1);
        else EXPECT_FALSE(log_capture::contains("TrafficLight"));
        app.destroy_immediate(go);
    }
}

// A driver on a straight lane along +z, with a light at z = 60; its car moves as the test says.
class DriverTest : public ::testing::Test {
 protected:
    App app{{.seed = 1, .echo_log = false}};
    TrafficNetwork* net = nullptr;
    GameObject* car = nullptr;
    TrafficDriver* driver = nullptr;
    float car_speed = 0;
    float last_steer = 0, last_brake = 0, last_throttle = 0;

    void SetUp() override {
        register_platform_classes();
        log_capture::clear();
        net = app.create_object("Roads")->add_component<TrafficNetwork>();
        for (int i = 0; i <= 12; ++i) {
            TrafficWaypoint w;
            w.position = {0, 0, i * 10.0f};
            if (i < 12) w.next = {i + 1};
            w.speed_limit = 40;
            net->waypoints.push_back(w);
        }
        net->waypoints[6].stop_crossing = 0;
        net->waypoints[6].stop_axis = 1;  // red for z during the first 15 s
        net->crossings = {{{0, 0, 65}, 0}};
        car = make_car("Car", {0, 0, 5});
        driver = car->get_component<TrafficDriver>();
        driver->set_steering_callback([this](float s, float b, float t, bool) {
            last_steer = s;
            last_brake = b;
            last_throttle = t;
        });
        driver->set_speed_query([this](float& v) { v = car_speed; });
    }
    GameObject* make_car(const std::string& name, Vec3 at) {
        GameObject* go = app.create_object(name);
        go->transform()->set_position(at);
        go->add_component<LaneNavigation>();
        go->add_component<TrafficDriver>();
        return go;
    }
    void step() { app.step(0.02f); }
    // A step in which the car answers its pedals: up to 3 m/s^2 of throttle, 6 m/s^2 of brake.
    void drive() {
        step();
        car_speed = std::max(0.0f, car_speed + (last_throttle * 3 - last_brake * 6) * 0.02f);
        car->transform()->set_position(car->transform()->position() + car->transform()->forward() * car_speed * 0.02f);
    }
};

TEST_F(DriverTest, AcceleratesAlongTheLaneAndSteersTowardItsWaypoint) {
    step();
    EXPECT_GT(last_throttle, 0.5f);
    EXPECT_EQ(last_brake, 0);
    EXPECT_NEAR(last_steer, 0, 1e-4f);
    car->transform()->set_position({-3, 0, 5});  // left of the lane: steer right
    step();
    EXPECT_GT(last_steer, 0.1f);
    car->transform()->set_position({3, 0, 5});
    step();
    EXPECT_LT(last_steer, -0.1f);
}

TEST_F(DriverTest, StopsAtTheRedLightAndGoesOnGreen) {
    // The light for z is red for the first 15 s: driving up from z = 5, the car stands short of the line.
    for (int i = 0; i < 600; ++i) drive();
    const float z = car->transform()->position().z;
    EXPECT_GT(z, 55);
    EXPECT_LT(z, 60);
    EXPECT_LT(car_speed, 0.05f);
    EXPECT_EQ(last_throttle, 0);
    EXPECT_TRUE(driver->waiting_at_light);
    EXPECT_EQ(car->get_component<LaneNavigation>()->current_waypoint, 6);
    EXPECT_EQ(driver->stuck_time, 0);  // a red light is a reason to stand
    while (app.time() < 15.5) drive();
    EXPECT_GT(last_throttle, 0.5f);
    EXPECT_FALSE(driver->waiting_at_light);
    for (int i = 0; i < 100; ++i) drive();
    EXPECT_GT(car->transform()->position().z, 62);
}

TEST_F(DriverTest, KeepsItsDistanceToTheCarAheadAndThePlayer) {
    GameObject* ahead = make_car("Ahead", {0, 0, 12});
    ahead->get_component<TrafficDriver>()->set_steering_callback([](float, float, float, bool) {});
    car_speed = 0;
    step();
    EXPECT_TRUE(driver->blocked);
    EXPECT_EQ(last_brake, 1);
    // A car in the other lane is no obstacle.
    ahead->transform()->set_position({4, 0, 12});
    step();
    EXPECT_FALSE(driver->blocked);
    EXPECT_GT(last_throttle, 0.5f);
    // Nor is one far ahead.
    ahead->transform()->set_position({0, 0, 45});
    step();
    EXPECT_FALSE(driver->blocked);
    // The player on the lane is.
    GameObject* player = app.create_object("Player");
    player->transform()->set_position({0.5f, 0, 11});
    net->player = player->transform();
    step();
    EXPECT_TRUE(driver->blocked);
    EXPECT_EQ(last_throttle, 0);
}

// With many cars about, the look ahead reads only the cars near it: it must still see each one the
// rule sees, on the lane, up a slope along a pitched car's nose, and far above the street.
TEST_F(DriverTest, AmongManyCarsItSeesTheOneAheadAsTheRuleDoes) {
    for (int i = 0; i < 12; ++i) make_car("Parked", {60.0f + 7 * i, 0, -40.0f - 9 * (i % 3)});
    GameObject* ahead = make_car("Ahead", {0, 0, 12});
    struct Case {
        const char* what;
        float pitch;  // degrees, nose up
        Vec3 along;   // the other car, in the car's own frame (right, up, forward)
        bool blocked;
    };
    const Case cases[] = {
        {"on the lane", 0, {0, 0, 7}, true},
        {"in the other lane", 0, {4, 0, 7}, false},
        {"far ahead", 0, {0, 0, 40}, false},
        {"behind", 0, {0, 0, -7}, false},
        {"up the nose of a car pitched 60 degrees", 60, {0, 0, 7}, true},
        {"above a car pitched 60 degrees, beside its lane", 60, {0, 300, 7}, true},
        {"beside the lane of a car pitched 60 degrees", 60, {3, 0, 7}, false},
        {"up the nose of a car pitched 85 degrees", 85, {0, 0, 7}, true},
        {"2 km above the street, along the nose of a car pitched 30 degrees", 30, {0, 4000, 7}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        car->transform()->set_position({0, 0, 5});
        car->transform()->set_rotation(euler(-c.pitch, 0, 0));
        Transform* t = car->transform();
        ahead->transform()->set_position(t->position() + t->right() * c.along.x + t->up() * c.along.y +
                                         t->forward() * c.along.z);
        car_speed = 0;
        step();
        EXPECT_EQ(driver->blocked, c.blocked);
    }
}

TEST_F(DriverTest, AtADeadEndItStandsBrakedAndCountsItsTime) {
    car->transform()->set_position({0, 0, 119});
    for (int i = 0; i < 50; ++i) step();
    EXPECT_TRUE(car->get_component<LaneNavigation>()->at_dead_end());
    EXPECT_EQ(last_brake, 1);
    EXPECT_EQ(last_throttle, 0);
    EXPECT_NEAR(driver->stuck_time, 1.0f, 0.05f);
}

}  // namespace
