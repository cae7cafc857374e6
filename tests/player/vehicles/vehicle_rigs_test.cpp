// The game's cars and two-wheelers: the car controller's game side (empty tank, scripted drive, lights,
// the dashboard feed), the rigs and their driver models, the vehicle camera, the kit's traffic car and
// two-wheeler, and the skid marks.
#include "core/hub/UI_element.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/WheelCollider.hpp"
#include "platform/register.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/traffic/TrafficDriver.hpp"
#include "platform/vehicles/BikeController.hpp"
#include "platform/vehicles/CarController.hpp"
#include "platform/vehicles/SimpleCarController.hpp"
#include "platform/vehicles/Skidmarks.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "player/register.hpp"
#include "player/vehicles/BikeComponents.hpp"
#include "player/vehicles/CarComponents.hpp"
#include "player/vehicles/DashboardInputs.hpp"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

using namespace qn;

namespace {

class Vehicles : public ::testing::Test {
 protected:
    App app{{.seed = 1, .echo_log = false}};
    void SetUp() override {
        register_platform_classes();
        register_player_classes();
        log_capture::clear();
        GameObject* ground = app.create_object("Road");
        // The slab is one unit thick and centred half a unit down, which puts its top at y = 0. It
        // reaches from z = -200 to 600, leaving room for cars that drive off along +z.
        ground->transform()->set_position({0, -0.5f, 200});
        ground->add_component<BoxCollider>()->set_size({400, 1, 800});
    }
    // Vehicles are created slightly above the road and unrotated, facing +z, so the tests can read
    // forward travel straight from position().z.
    GameObject* spawn(const char* path, Vec3 at = {0, 0.4f, 0}) {
        GameObject* v = instantiate(Resources::load_template(path), at, Quat(1, 0, 0, 0));
        EXPECT_TRUE(v) << path;
        return v;
    }
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 50 + 0.5f); ++i) app.step(0.02f);
    }
};

TEST_F(Vehicles, EmptyTankStopsARunningEngineOnTheNextFrame) {
    GameObject* car = spawn("Prefabs/Vehicles/Player_cars/Car_player");
    auto* cc = car->get_component<CarController>();
    // The fuel level is a static shared by the dashboard and the cars, so each test that needs a
    // running engine sets it first and does not rely on what an earlier test left.
    DashboardInputs::fuel_current = 0.5f;
    seconds(0.2f);
    EXPECT_TRUE(cc->engineRunning);
    DashboardInputs::fuel_current = 0;
    // One frame has to be enough: the controller must notice the empty tank by itself, with nobody
    // calling it.
    app.step(0.02f);
    EXPECT_FALSE(cc->engineRunning);
}

TEST_F(Vehicles, ScriptedDriveHoldsOnTheHandbrakeWithTheEngineOffAndDrivesWithItOn) {
    GameObject* car = spawn("Prefabs/Vehicles/Player_cars/Car_player");
    auto* cc = car->get_component<CarController>();
    DashboardInputs::fuel_current = 1;
    cc->isAI_control = true;
    cc->isAI_forward = true;
    // The script already asks for forward here, so the handbrake and the zero throttle show that a
    // stopped engine overrides it.
    cc->engineRunning = false;
    seconds(1);
    EXPECT_EQ(cc->handbrakeInput, 1);
    EXPECT_EQ(cc->throttleInput, 0);
    EXPECT_LT(car->transform()->position().z, 0.2f);
    cc->engineRunning = true;
    seconds(3);
    EXPECT_EQ(cc->throttleInput, 1);
    EXPECT_EQ(cc->boostInput, 1);
    EXPECT_GT(car->transform()->position().z, 3);
    // The script stays in control but no longer asks for forward, which must turn into braking,
    // not coasting.
    cc->isAI_forward = false;  // stop
    seconds(4);
    EXPECT_EQ(cc->handbrakeInput, 1);
    EXPECT_LT(cc->speed, 3);
    // Nobody drives it and no script: it stands on the handbrake.
    cc->isAI_control = false;
    seconds(0.1f);
    EXPECT_EQ(cc->handbrakeInput, 1);
    EXPECT_EQ(cc->throttleInput, 0);
}

TEST_F(Vehicles, LightsFollowTheInputsAndTheGlowsTheClock) {
    GameObject* car = spawn("Prefabs/Vehicles/Player_cars/Car_player");
    auto* cc = car->get_component<CarController>();
    // This is an ASSERT because the checks below index into the list.
    ASSERT_EQ(cc->brakeLights.size(), 2u);
    EXPECT_FALSE(cc->brakeLights[0]->enabled());  // all off at creation
    EXPECT_FALSE(cc->gabariteLights[0]->enabled());
    EXPECT_FALSE(cc->stop_blob->enabled());
    // One row holds the hour and inputs, then the lamps expected on, then the alpha of each glow.
    struct Case {
        float hour, brake, hand;
        bool reversing;
        bool brake_on, side_on, reverse_on;
        float stop_alpha, reverse_alpha;  // -1: glow off
    } cases[] = {
        {12, 1, 0, false, true, false, false, 0.039f, -1},
        {0, 1, 0, false, true, false, false, 0.35f, -1},
        {6, 0, 1, false, true, true, false, lerp(0.039f, 0.35f, 0.5f), -1},  // the handbrake keeps the side lights
        {0, 0, 0, true, false, true, true, -1, 0.27f},
        {0, 1, 0, true, false, true, true, -1, 0.27f},
        {18, 0, 0, false, false, true, false, -1, -1},
    };
    for (const Case& c : cases) {
        // A glow keeps the alpha it had when it came on, so one left over from the previous case
        // would spoil the next reading. The glows are cleared first, then an update with neutral
        // inputs runs before the case's own values go in.
        cc->update_lights(99);  // all glows off between cases
        cc->brakeInput = 0;
        cc->handbrakeInput = 0;
        cc->isReversing = false;
        cc->update_lights(12);
        cc->brakeInput = c.brake;
        cc->handbrakeInput = c.hand;
        cc->isReversing = c.reversing;
        cc->update_lights(c.hour);
        EXPECT_EQ(cc->brakeLights[1]->enabled(), c.brake_on) << c.hour;
        EXPECT_EQ(cc->gabariteLights[0]->enabled(), c.side_on) << c.hour;
        EXPECT_EQ(cc->reverseLights[0]->enabled(), c.reverse_on) << c.hour;
        EXPECT_EQ(cc->stop_blob->enabled(), c.stop_alpha >= 0) << c.hour;
        if (c.stop_alpha >= 0) {
            EXPECT_NEAR(cc->stop_blob->color.a, c.stop_alpha, 1e-3f) << c.hour;
        }
        EXPECT_EQ(cc->reverse_blob->enabled(), c.reverse_alpha >= 0) << c.hour;
        if (c.reverse_alpha >= 0) {
            EXPECT_NEAR(cc->reverse_blob->color.a, c.reverse_alpha, 1e-3f) << c.hour;
        }
    }
    // The alpha is taken when the glow comes on and kept while it stays on.
    cc->brakeInput = 1;
    cc->isReversing = false;
    cc->update_lights(99);
    cc->brakeInput = 0;
    // This update with the brake released, followed by one with it pressed, makes the glow come on
    // anew at noon, when the alpha is 0.039.
    cc->update_lights(12);
    cc->brakeInput = 1;
    cc->update_lights(12);
    cc->update_lights(0);
    // The midnight update would give 0.35 to a glow that was just coming on; this one was already
    // lit and keeps its noon value.
    EXPECT_NEAR(cc->stop_blob->color.a, 0.039f, 1e-3f);
}

TEST_F(Vehicles, ThePlayersCarFeedsTheDashboard) {
    GameObject* car = spawn("Prefabs/Vehicles/Player_cars/Car_player");
    auto* cc = car->get_component<CarController>();
    DashboardInputs::fuel_current = 1;
    // The dashboard's values are statics with room for one car, and canControl marks this car as
    // the one that writes them.
    cc->canControl = true;
    seconds(1);
    EXPECT_NEAR(DashboardInputs::KMH, cc->speed, 1e-4f);
    EXPECT_GT(DashboardInputs::RPM, 0);  // idling
    EXPECT_EQ(DashboardInputs::Gear, 0);
    cc->engineRunning = false;
    cc->engineRPM = 0;
    seconds(0.5f);
    // With the engine stopped the controller reports less than zero, not exactly zero, so code
    // that reads RPM must test for above zero and not for inequality.
    EXPECT_LT(DashboardInputs::RPM, 0);  // the gauge reads the sign
}

TEST_F(Vehicles, RigsHideTheTaxisLeftHandleAndThrowTheirDriverOut) {
    GameObject* car = spawn("Prefabs/Vehicles/Player_cars/Car_player");
    auto* rig = car->get_component<CarComponents>();
    ASSERT_TRUE(rig->handleTrigger);
    EXPECT_EQ(rig->handleTrigger->parent()->parent(), car->transform());  // found as the grandparent
    EXPECT_FALSE(log_capture::contains("missing"));
    GameObject* driver = app.create_object("Driver");
    auto* body = driver->add_component<Rigidbody>();
    // The driver starts kinematic so that the later check can show the rig handing the body back
    // to physics.
    body->set_is_kinematic(true);
    rig->driver = driver->transform();
    driver->transform()->set_parent(car->transform());
    seconds(0.1f);
    // The driver was parented without being placed, so its position on the sit point is the rig's
    // doing.
    EXPECT_NEAR(glm::length(driver->transform()->position() - rig->sitPoint->position()), 0, 1e-3f);
    // Clearing the flag makes the rig let go within one frame: it forgets the driver, detaches it
    // and makes its body dynamic.
    rig->driving = false;
    app.step(0.02f);
    EXPECT_FALSE(rig->driver);
    EXPECT_EQ(driver->transform()->parent(), nullptr);
    EXPECT_FALSE(body->is_kinematic());
    // The thrown driver is destroyed later, so the test watches it through a Ref, which turns
    // false then; the raw pointer could not be tested after that.
    Ref<GameObject> gone(driver);
    seconds(10.5f);
    EXPECT_FALSE(gone);

    // The taxi stands ten units to the side, clear of the first car, and the scooter below another
    // ten.
    GameObject* taxi = instantiate(Resources::load_template("Prefabs/Vehicles/Player_cars/Car_player"), Vec3(10, 0.4f, 0),
                                   Quat(1, 0, 0, 0));
    taxi->get_component<CarComponents>()->isTaxi = true;  // set right after creation, before its start
    app.step(0.02f);
    EXPECT_FALSE(taxi->get_component<CarComponents>()->handleTrigger->game_object()->active_self());

    GameObject* bike = spawn("Prefabs/Vehicles/Player_bikes/Scooter", {20, 0.4f, 0});
    auto* bike_rig = bike->get_component<BikeComponents>();
    // The handle sits one level deeper on a two-wheeler: the root is its great-grandparent, where
    // on a car it is the grandparent.
    EXPECT_EQ(bike_rig->handleTrigger->parent()->parent()->parent(), bike->transform());
    EXPECT_EQ(bike_rig->IK_points.size(), 4u);
}

TEST_F(Vehicles, ARigWithoutItsPointsSaysSo) {
    GameObject* bare = app.create_object("Bare");
    bare->add_component<CarComponents>();
    // The message is expected before any frame runs, so the rig checks its points while it is
    // being added. The step afterwards makes sure that an incomplete rig also gets through a
    // frame.
    EXPECT_TRUE(log_capture::contains("CarComponents on 'Bare': missing handleTrigger"));
    app.step(0.02f);
}

TEST_F(Vehicles, CameraWidensWithSpeedAndSwingsRoundWhenReversingFast) {
    GameObject* cam_go = app.create_object("Main Camera");
    cam_go->set_tag("MainCamera");
    auto* cam = cam_go->add_component<Camera>();
    auto* vc = cam_go->add_component<VehicleCamera>();
    GameObject* target = app.create_object("Target");
    target->transform()->set_position({0, 5, 0});
    auto* rb = target->add_component<Rigidbody>();
    rb->set_use_gravity(false);
    vc->Set_Target(target->transform());
    cam_go->transform()->set_position({0, 6, -5});
    // A fov of -1 skips that check for the reversing cases. The view is 50 at rest and 70 at a
    // speed of 50, and still 70 at 80, so it is capped. Reversing at 2 keeps the camera behind,
    // and reversing at 5 brings it round to the front.
    struct Case {
        float velocity_z;
        float fov;
        bool in_front;
    } cases[] = {{0, 50, false}, {-2, -1, false}, {-5, -1, true}, {50, 70, false}, {80, 70, false}};
    for (const Case& c : cases) {
        // Target and camera go back to the starting layout, otherwise a camera that had swung to
        // the front would carry over into the next case.
        target->transform()->set_position({0, 5, 0});
        cam_go->transform()->set_position({0, 6, -5});
        cam_go->transform()->set_rotation(Quat(1, 0, 0, 0));
        for (int i = 0; i < 250; ++i) {
            // The velocity is written again before each of the 250 frames, so it holds for the
            // full 5 s whatever the physics step does to it.
            rb->set_velocity({0, 0, c.velocity_z});
            app.step(0.02f);
        }
        if (c.fov > 0) {
            EXPECT_NEAR(cam->fieldOfView, c.fov, 0.5f) << c.velocity_z;
        }
        // The target is unrotated and faces +z, so a positive difference means that the camera is
        // in front of it.
        const float ahead = cam_go->transform()->position().z - target->transform()->position().z;
        EXPECT_EQ(ahead > 0, c.in_front) << c.velocity_z << " ahead by " << ahead;
    }
}

TEST_F(Vehicles, AWallOnAMaskedLayerPullsTheCameraIn) {
    GameObject* cam_go = app.create_object("Cam");
    auto* vc = cam_go->add_component<VehicleCamera>();
    GameObject* wall = app.create_object("Wall");
    wall->set_layer(8);
    wall->transform()->set_position({0, 1, -3});
    wall->add_component<BoxCollider>()->set_size({10, 10, 0.2f});
    app.step(0.02f);
    // The second argument is a direction, and 5 is the full distance when nothing is in the way.
    // The wall is already there, so only the mask keeps it from counting.
    EXPECT_FLOAT_EQ(vc->AdjustLineOfSight({0, 1, 0}, {0, 0, -1}), 5);  // empty mask: nothing shortens
    vc->lineOfSightMask = 1 << 8;
    // The wall is centred at z = -3 and 0.2 thick, so the face towards the start of the line lies
    // at -2.9.
    EXPECT_NEAR(vc->AdjustLineOfSight({0, 1, 0}, {0, 0, -1}), 2.9f, 0.05f);
}

// What scripts and scene data read as camera_settings is the record the camera follows: the rig's
// while seated, its own otherwise; a write goes to that record too.
TEST_F(Vehicles, CameraSettingsReadAndWriteTheRecordInUse) {
    auto* vc = app.create_object("Cam")->add_component<VehicleCamera>();
    auto* rig = app.create_object("Rig")->add_component<Rigidbody>();
    const ClassInfo* info = vc->class_info();
    const FieldInfo* f = info->find_field("camera_settings");
    ASSERT_NE(f, nullptr);
    // Reads through the registered field on each call, so the lambda follows whichever record is
    // in use at that moment.
    auto height = [&] { return f->get(vc)["height"].get<float>(); };
    EXPECT_FLOAT_EQ(height(), 1);
    CameraViewSetting car;
    car.height = 1.6f;
    // The camera keeps referring to this local record and does not copy it, as the write below
    // shows by changing car.height. The record therefore has to outlive its use by the camera.
    vc->Set_Settings(car, rig);
    EXPECT_FLOAT_EQ(height(), 1.6f);
    Json j = f->get(vc);
    j["height"] = 2.5f;
    f->set(vc, j, nullptr);
    EXPECT_FLOAT_EQ(car.height, 2.5f);
    // The camera's own record must stay at 1, or the rig's settings would remain after the driver
    // gets out.
    EXPECT_FLOAT_EQ(vc->camera_settings.height, 1);
    app.destroy_immediate(rig->game_object());  // the rig gone: the camera's own record again
    EXPECT_FLOAT_EQ(height(), 1);
}

// A kit car built by hand: four wheels and a traffic driver beside its controller.
GameObject* kit_car(App& app, std::vector<float> ratios) {
    GameObject* car = app.create_object("KitCar");
    car->transform()->set_position({0, 0.5f, 0});
    car->add_component<Rigidbody>()->set_mass(1000);
    car->add_component<BoxCollider>()->set_size({1.8f, 0.6f, 4});
    std::vector<Ref<WheelCollider>> wheels;
    // The front pair comes first and the rear pair second. The brake checks depend on this order
    // when they treat an index below 2 as a front wheel.
    const Vec3 at[4] = {{-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
    for (const Vec3& p : at) {
        GameObject* w = app.create_object("Wheel", car->transform());
        w->transform()->set_local_position(p);
        wheels.emplace_back(w->add_component<WheelCollider>());
    }
    car->add_component<TrafficDriver>();
    // The car is inactive while the controller is added and filled in, so that activation finds
    // the wheels and ratios in place.
    car->set_active(false);
    auto* kit = car->add_component<SimpleCarController>();
    kit->wheels = wheels;
    kit->gearRatios = std::move(ratios);
    car->set_active(true);
    return car;
}

TEST_F(Vehicles, KitTrafficCarTakesTheDriversSteeringAndGuardsAZeroRatio) {
    GameObject* car = kit_car(app, {2.5f});
    auto* kit = car->get_component<SimpleCarController>();
    auto* driver = car->get_component<TrafficDriver>();
    // The controller hooks itself into the traffic driver on the same object; without that
    // callback the driver's decisions would not reach the wheels.
    ASSERT_TRUE(driver->has_callback());
    EXPECT_EQ(kit->status, VehicleStatus::AIDriven);
    auto w = [&](size_t i) { return kit->wheels[i].get(); };

    // The arguments are steering, brake and throttle. Steering of 2 counts as 1 and gives the full
    // 40 degrees. Full brake cancels the drive although the throttle is also 1, and puts 5000 on
    // the front wheels but only 1 on the rear ones.
    kit->OnAIUpdate(2, 1, 1, false);  // steering clamped; full brake
    EXPECT_FLOAT_EQ(w(0)->steer_angle(), 40);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(w(i)->motor_torque(), 0);
        EXPECT_FLOAT_EQ(w(i)->brake_torque(), i < 2 ? 5000 : 1);
    }
    kit->speed = 10;
    kit->OnAIUpdate(-0.5f, 0.3f, 0.5f, false);
    EXPECT_FLOAT_EQ(w(1)->steer_angle(), -20);
    // 10000 divided by the ratio 2.5 gives 4000, and half throttle leaves 2000. The light brake of
    // 0.3 does not cut the drive; it reaches the rear wheels as 0.3 and the front ones not at all.
    EXPECT_FLOAT_EQ(w(3)->motor_torque(), 10000 / 2.5f * 0.5f);
    EXPECT_FLOAT_EQ(w(0)->brake_torque(), 0);
    EXPECT_FLOAT_EQ(w(2)->brake_torque(), 0.3f);
    kit->speed = 20;  // no more drive from here on
    kit->OnAIUpdate(0, 0, 1, false);
    EXPECT_FLOAT_EQ(w(2)->motor_torque(), 0);

    // A ratio of 0 would make the torque division infinite. The controller must give no torque and
    // log the problem instead.
    GameObject* odd = kit_car(app, {0});
    odd->get_component<SimpleCarController>()->OnAIUpdate(0, 0, 1, false);
    EXPECT_FLOAT_EQ(odd->get_component<SimpleCarController>()->wheels[2]->motor_torque(), 0);
    EXPECT_TRUE(log_capture::contains("has no usable ratio"));

    // Starts below zero, so the check passes only if the call really writes a speed.
    float s = -1;
    kit->UpdateCarSpeed(s);
    EXPECT_GE(s, 0);
    kit->status = VehicleStatus::PlayerDriven;  // the player took it: the traffic driver rests
    app.step(0.02f);
    EXPECT_FALSE(driver->enabled());
}

TEST_F(Vehicles, TheTwoWheelerRidesUprightAndACarWithoutWheelsStaysPut) {
    GameObject* bike = spawn("Prefabs/Vehicles/Player_bikes/Scooter");
    auto* bc = bike->get_component<BikeController>();
    seconds(1);
    // The y part of the up vector is the cosine of the lean, so 0.95 allows about 18 degrees, the
    // 0.9 further down about 26 and the 0.6 in the turn about 53.
    EXPECT_GT(bike->transform()->up().y, 0.95f);  // stands on its own, braked
    bc->status = VehicleStatus::PlayerDriven;
    bc->throttleInput = 1;
    seconds(5);
    EXPECT_GT(bike->transform()->position().z, 10);
    EXPECT_GT(bike->transform()->up().y, 0.9f);
    bc->steerInput = 0.5f;
    seconds(3);
    EXPECT_GT(bike->transform()->up().y, 0.6f);  // leans into the turn, stays up
    EXPECT_GT(bike->transform()->position().x, 1);

    GameObject* wheelless = app.create_object("NoWheels");
    wheelless->add_component<Rigidbody>();
    auto* cc = wheelless->add_component<BikeController>();
    // A two-wheeler without wheels is reported in the log as soon as it is added and stays in the
    // scene.
    EXPECT_FALSE(cc->has_wheels());
    EXPECT_TRUE(log_capture::contains("it will not ride"));
    // No check follows the last frames: the test passes if ten steps with a throttle that is not a
    // number run without a crash.
    cc->throttleInput = std::numeric_limits<float>::quiet_NaN();
    seconds(0.2f);
}

TEST_F(Vehicles, SkidMarksFollowASlidingCar) {
    GameObject* car = spawn("Prefabs/Vehicles/Player_cars/Car_sedan");
    auto* cc = car->get_component<CarController>();
    GameObject* drawer = app.create_object("Skidmarks");
    // The drawer starts away from the origin, so finding it at zero one frame later proves that
    // the component moved it there.
    drawer->transform()->set_position({5, 5, 5});
    auto* marks = drawer->add_component<Skidmarks>();
    app.step(0.02f);
    EXPECT_EQ(drawer->transform()->position(), Vec3(0));
    marks->Take_vehicle(car);
    EXPECT_EQ(marks->wheel_count(), 4u);
    cc->throttleInput = 1;
    seconds(5);
    // Pulling away may already leave marks, so the count after 5 s of driving is the baseline and
    // only the growth during the slide is judged.
    const size_t rolling = marks->marks().size();
    cc->throttleInput = 0;
    cc->handbrakeInput = 1;  // lock the rear wheels and throw it into a turn
    cc->steerInput = 1;
    seconds(1);
    // The slide lasts 50 frames, so more than ten new marks means it kept leaving them and did not
    // produce just a single one.
    EXPECT_GT(marks->marks().size(), rolling + 10);
}

}  // namespace
