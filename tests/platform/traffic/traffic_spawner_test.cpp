// The spawner's cars are made ahead of need, one a frame, and wait unwoken until they come in.
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/traffic/LaneNavigation.hpp"
#include "platform/traffic/TrafficDriver.hpp"
#include "platform/traffic/TrafficNetwork.hpp"
#include "platform/traffic/TrafficSpawner.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace qn;

namespace {

struct Spawner : ::testing::Test {
    App app{{.seed = 1, .echo_log = false}};
    TrafficSpawner* spawner = nullptr;
    GameObject* player = nullptr;

    void SetUp() override {
        register_platform_classes();
        for (const char* name : {"A", "B"}) {
            const Json t = {
                {"type", "Template"},
                {"object",
                 {{"name", name}, {"components", {{{"type", "LaneNavigation"}}, {{"type", "TrafficDriver"}}}}}}};
            ASSERT_TRUE(Resources::add_from_json(std::string("Prefabs/Test/") + name, t));
        }
        auto* net = app.create_object("Roads")->add_component<TrafficNetwork>();
        // A ring of lanes 100 m out from the origin, long apart so that every spawn finds room.
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * 0.785398f;
            net->waypoints.push_back({Vec3(100 * std::cos(a), 0, 100 * std::sin(a)), {(i + 1) % 8}, 50, -1, 0});
        }
        player = app.create_object("Player");
        player->transform()->set_position({5000, 0, 0});  // too far for any spawn point
        GameObject* go = app.create_object("Traffic");
        spawner = go->add_component<TrafficSpawner>();
        spawner->car_templates = {"Prefabs/Test/A", "Prefabs/Test/B"};
        spawner->network = net;
        spawner->player = player->transform();
        spawner->despawn_distance = 10000;
    }

    std::vector<GameObject*> cars() const {
        std::vector<GameObject*> out;
        for (TrafficDriver* d : spawner->game_object()->get_components_in_children<TrafficDriver>(true))
            out.push_back(d->game_object());
        return out;
    }
};

TEST_F(Spawner, MakesItsCarsAheadOneAFrameAndTakesThemInTurn) {
    spawner->set_vehicle_amount(3);
    for (int frame = 1; frame <= 5; ++frame) {
        app.step(1.0f / 60);
        EXPECT_EQ(spawner->made_count(), std::min(frame, 3)) << frame;
    }
    EXPECT_EQ(spawner->spare_count(), 3);
    EXPECT_EQ(spawner->active_count(), 0);
    for (GameObject* car : cars()) {
        EXPECT_FALSE(car->active_in_hierarchy());
        // Not woken: a spare is no driver on the network until it comes in.
        EXPECT_FALSE(car->get_component<TrafficDriver>()->is_active_and_enabled());
    }
    EXPECT_TRUE(spawner->transform()->find("Spare cars"));

    // Near the lanes the spares come in, one a frame, in the templates' turn; none is made anew.
    player->transform()->set_position({0, 0, 0});
    std::vector<std::string> order;
    for (int frame = 0; frame < 3; ++frame) {
        app.step(1.0f / 60);
        ASSERT_EQ(spawner->active_count(), frame + 1);
    }
    for (Transform* t : spawner->transform()->children())
        if (t->game_object()->active_in_hierarchy()) order.push_back(t->game_object()->name());
    EXPECT_EQ(order, (std::vector<std::string>{"A(Clone)", "B(Clone)", "A(Clone)"}));
    EXPECT_EQ(spawner->made_count(), 3);
    EXPECT_EQ(spawner->spare_count(), 0);
    for (GameObject* car : cars()) {
        EXPECT_TRUE(car->active_in_hierarchy());
        EXPECT_TRUE(car->get_component<TrafficDriver>()->is_active_and_enabled());
    }

    // A higher amount makes its extra cars ahead as well, one a frame.
    spawner->set_vehicle_amount(5);
    app.step(1.0f / 60);
    EXPECT_EQ(spawner->made_count(), 4);
}

TEST_F(Spawner, ABrokenTemplateStopsTheSparesWithOneWarning) {
    const Json t = {{"type", "Template"}, {"object", {{"name", "Empty"}}}};
    ASSERT_TRUE(Resources::add_from_json("Prefabs/Test/Empty", t));
    spawner->car_templates = {"Prefabs/Test/Empty"};
    spawner->set_vehicle_amount(3);
    log_capture::clear();
    app.run_frames(5, 1.0f / 60);
    EXPECT_EQ(log_capture::count("Traffic: the car template 'Prefabs/Test/Empty' has no driver or lane navigation"), 1);
    EXPECT_EQ(spawner->made_count(), 0);
    EXPECT_EQ(spawner->spare_count(), 0);
}

}  // namespace
