// The traffic car's wheel controller: its gearbox and callback as rules, then real cars on a loop of
// lanes with a light, on the physics.
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/WheelCollider.hpp"
#include "platform/register.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/traffic/LaneNavigation.hpp"
#include "platform/traffic/TrafficDriver.hpp"
#include "platform/vehicles/WheelModel.hpp"
#include "player/register.hpp"
#include "player/vehicles/CarControl.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace qn;

namespace {

TEST(CarControlGears, ShiftsByEngineRpm) {
    const std::vector<float> r{4.31f, 2.71f, 1.88f, 1.41f, 1.13f, 0.93f};
    struct Case {
        const char* name;
        int gear;
        float wheel_rpm;
        int expect;
    };
    const Case cases[] = {
        {"first gear at 700 rpm: 3017 shifts up to second (1897)", 0, 700, 1},
        {"first gear at 600 rpm (2586) stays", 0, 600, 0},
        {"standing still stays in its gear", 3, 0, 3},
        {"top gear at 300 rpm (279) drops to first (1293)", 5, 300, 0},
        {"fourth at 500 rpm (705) drops to the highest above 1000: second (1355)", 3, 500, 1},
        {"past every gear's maximum the gear stays", 0, 4000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float engine = c.wheel_rpm * r[c.gear];
        EXPECT_EQ(CarControl::shifted_gear(c.gear, engine, c.wheel_rpm, r, 1000, 3000), c.expect);
    }
}

class CarControlRules : public ::testing::Test {
 protected:
    App app{{.seed = 1, .echo_log = false}};
    CarControl* car = nullptr;
    std::vector<WheelCollider*> wheels;
    void SetUp() override {
        register_platform_classes();
        register_player_classes();
        GameObject* go = app.create_object("Car");
        for (int i = 0; i < 4; ++i) wheels.push_back(app.create_object("Wheel", go->transform())->add_component<WheelCollider>());
        car = go->add_component<CarControl>();
        for (WheelCollider* w : wheels) car->Wheel_coll.emplace_back(w);
    }
};

TEST_F(CarControlRules, CallbackSteersBrakesAndDrivesBelowFifty) {
    car->Speed = 30;
    car->OnAIUpdate(2, 0.5f, 1, false);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(wheels[i]->steer_angle(), i < 2 ? 40 : 0);  // steering clamped to 1
        EXPECT_FLOAT_EQ(wheels[i]->brake_torque(), 100);               // 200 x 0.5 on every wheel
        EXPECT_FLOAT_EQ(wheels[i]->motor_torque(), 500 / 4.31f);
    }
    EXPECT_FLOAT_EQ(car->brake, 1);
    car->OnAIUpdate(-0.5f, 0, 1, false);
    EXPECT_FLOAT_EQ(wheels[0]->steer_angle(), -20);
    EXPECT_FLOAT_EQ(car->brake, 0.95f);
    // At 50 km/h the callback gives up the throttle: rear wheels off, front left to the drive term.
    wheels[0]->set_motor_torque(7);
    car->Speed = 50;
    car->OnAIUpdate(0, 0, 1, false);
    EXPECT_FLOAT_EQ(wheels[0]->motor_torque(), 7);
    EXPECT_FLOAT_EQ(wheels[2]->motor_torque(), 0);
    EXPECT_FLOAT_EQ(wheels[3]->motor_torque(), 0);
}

TEST_F(CarControlRules, WithoutADriverTheCarStandsBraked) {
    app.step(1 / 60.f);
    EXPECT_TRUE(car->upSideAI);
    EXPECT_FALSE(car->controlsEnabled);
    EXPECT_FLOAT_EQ(wheels[0]->brake_torque(), 100);
    EXPECT_FLOAT_EQ(wheels[1]->brake_torque(), 100);
    EXPECT_FLOAT_EQ(wheels[2]->brake_torque(), 0);
    EXPECT_FLOAT_EQ(wheels[0]->motor_torque(), 0);
}

TEST_F(CarControlRules, AGearWithoutARatioDrivesAsOneAndSaysSo) {
    log_capture::clear();
    car->GearRatio.clear();
    car->Speed = 10;
    car->OnAIUpdate(0, 0, 1, false);
    EXPECT_FLOAT_EQ(wheels[0]->motor_torque(), 500);
    EXPECT_TRUE(log_capture::contains("gear 0 has no usable ratio"));
}

// Two traffic cars on a loop with a light that is red for them during the first 15 s.
class TrafficLoop : public ::testing::Test {
 protected:
    App app{{.seed = 3, .echo_log = false}};
    GameObject *lead = nullptr, *follower = nullptr;
    void SetUp() override {
        register_platform_classes();
        register_player_classes();
        std::string error;
        ASSERT_TRUE(SceneManager::load_scene_file_now(QUENNEL_SOURCE_DIR "/tests/fixtures/traffic/loop.json", &error)) << error;
        lead = app.find("Lead");
        follower = app.find("Follower");
        ASSERT_TRUE(lead && follower);
    }
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 50); ++i) app.step(0.02f);
    }
    float z(GameObject* go) const { return go->transform()->position().z; }
};

TEST_F(TrafficLoop, CarsQueueAtTheRedLightKeepTheirDistanceAndGoOnGreen) {
    seconds(14);
    auto* lead_driver = lead->get_component<TrafficDriver>();
    EXPECT_TRUE(lead_driver->is_active_and_enabled());  // switched on by the controller's first frame
    EXPECT_GT(z(lead), 30);
    EXPECT_LT(z(lead), 40);
    EXPECT_LT(lead_driver->speed, 0.3f);
    EXPECT_TRUE(lead_driver->waiting_at_light);
    // The follower stands behind with a gap, held by the car ahead.
    const float gap = z(lead) - z(follower);
    EXPECT_GT(gap, 6);
    EXPECT_LT(gap, 20);
    EXPECT_TRUE(follower->get_component<TrafficDriver>()->blocked);
    seconds(6);  // green from 15 s
    EXPECT_GT(z(lead), 45);
    EXPECT_GT(lead->get_component<CarControl>()->Speed, 5);
    // Round the loop and back, upright, the engine sound following the speed.
    seconds(40);
    for (GameObject* car : {lead, follower}) {
        SCOPED_TRACE(car->name());
        EXPECT_GT(car->transform()->up().y, 0.95f);
        auto* cc = car->get_component<CarControl>();
        auto* engine = car->transform()->find("Engine")->game_object()->get_component<AudioSource>();
        EXPECT_FLOAT_EQ(engine->pitch, std::min(cc->Speed / 20, 1.5f));
        EXPECT_EQ(car->get_component<TrafficDriver>()->stuck_time, 0);
    }
    EXPECT_GT(glm::length(lead->transform()->position() - follower->transform()->position()), 6);
}

// Far from the player the same cars leave their wheels and follow the lanes by themselves, by the
// same rules, and come back onto their wheels where they are, at their heading and speed.
TEST_F(TrafficLoop, FarCarsFollowTheLanesByTheSameRulesAndHandBackWithoutAJump) {
    GameObject* player = app.find("Player");
    ASSERT_TRUE(player);
    player->transform()->set_position({600, 0, 600});
    auto* lead_driver = lead->get_component<TrafficDriver>();
    auto* follower_driver = follower->get_component<TrafficDriver>();
    struct Pose {
        Vec3 at;
        float yaw, speed;
    };
    auto pose = [](GameObject* car) {
        const Transform* t = car->transform();
        return Pose{t->position(), t->euler_angles_world().y, car->get_component<TrafficDriver>()->speed};
    };
    auto yaw_step = [](float a, float b) { return std::fabs(std::remainder(a - b, 360.0f)); };
    // Each step a car moves no farther than its speed allows, turns smoothly and keeps its speed.
    auto check_steps = [&](float s) {
        for (int i = 0; i < static_cast<int>(s * 50); ++i) {
            const Pose a[2] = {pose(lead), pose(follower)};
            app.step(0.02f);
            const Pose b[2] = {pose(lead), pose(follower)};
            for (int k = 0; k < 2; ++k) {
                SCOPED_TRACE(k == 0 ? "lead" : "follower");
                Vec3 flat = b[k].at - a[k].at;
                flat.y = 0;
                ASSERT_LT(glm::length(flat), std::max(a[k].speed, b[k].speed) * 0.02f + 0.05f) << "step " << i;
                ASSERT_LT(std::fabs(b[k].at.y - a[k].at.y), 0.05f) << "step " << i;
                ASSERT_LT(yaw_step(a[k].yaw, b[k].yaw), 4.0f) << "step " << i;
                ASSERT_LT(std::fabs(b[k].speed - a[k].speed), 0.5f) << "step " << i;
            }
        }
    };
    // A far car's wheels neither steer, roll nor travel: their models rest until it is back on them.
    auto models_on = [](GameObject* car) {
        int on = 0;
        for (const WheelModel* m : car->get_components_in_children<WheelModel>()) on += m->enabled() ? 1 : 0;
        return on;
    };
    seconds(1);  // onto their wheels first, then off them: the player is far
    EXPECT_TRUE(lead_driver->kinematic);
    EXPECT_TRUE(follower_driver->kinematic);
    EXPECT_EQ(models_on(lead), 0);
    EXPECT_EQ(models_on(follower), 0);
    check_steps(13);
    // The red light and the car ahead hold them as on wheels.
    EXPECT_GT(z(lead), 30);
    EXPECT_LT(z(lead), 40);
    EXPECT_TRUE(lead_driver->waiting_at_light);
    const float gap = z(lead) - z(follower);
    EXPECT_GT(gap, 6);
    EXPECT_LT(gap, 20);
    EXPECT_TRUE(follower_driver->blocked);
    check_steps(8);  // green from 15 s
    EXPECT_GT(z(lead), 45);
    EXPECT_GT(lead_driver->speed, 3);
    // The player comes back, into the middle of the loop: onto their wheels where they are, moving on
    // without a jump.
    player->transform()->set_position({20, 0, 40});
    check_steps(1);
    EXPECT_FALSE(lead_driver->kinematic);
    EXPECT_FALSE(follower_driver->kinematic);
    check_steps(20);
    for (GameObject* car : {lead, follower}) {
        SCOPED_TRACE(car->name());
        EXPECT_GT(car->transform()->up().y, 0.95f);
        EXPECT_EQ(car->get_component<TrafficDriver>()->stuck_time, 0);
        EXPECT_EQ(models_on(car), 4);
        // The models follow their wheels again, down the springs and turned with the steering.
        for (const WheelCollider* w : car->get_components_in_children<WheelCollider>()) {
            Vec3 at;
            Quat turn;
            w->GetWorldPose(at, turn);
            const Transform* model = w->transform()->find("Mesh");
            ASSERT_TRUE(model);
            EXPECT_LT(glm::length(model->position() - at), 1e-3f);
            EXPECT_GT(std::fabs(glm::dot(model->rotation(), turn)), 0.9999f);
        }
    }
    EXPECT_GT(glm::length(lead->transform()->position() - follower->transform()->position()), 6);
}

}  // namespace
