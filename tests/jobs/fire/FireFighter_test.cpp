/*
 * Runs the fire job frame by frame in a small world with a truck, a hose and two fire places. The
 * tests move the vehicle camera and the truck, and the job answers through cur_step: 0 on foot, 2
 * driving, 3 aiming at the fire, 4 with the fire out. The longer tests call drive_in() and then
 * park_at_fire() to reach step 3; losing the truck as camera target brings the job back to 2.
 * Water works through the hose's yaw and pitch, so fire strength depends on the aim and the time
 * passed.
 */
#include "core/maps/Radar_target.hpp"
#include "jobs/fire/FireFighter_mission.hpp"
#include "jobs/fire/FireFighter_waterControl.hpp"
#include "jobs/register.hpp"
#include "platform/input/Input.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "tests/missions/mission_world.hpp"

namespace qn::test {
namespace {

// The job with its truck and two fire places in a row ahead of it (fire 1 further off).
struct FireWorld {
    MissionWorld w;
    VehicleCamera* follow = nullptr;
    FireFighter_mission* job = nullptr;
    GameObject* truck = nullptr;
    FireFighter_waterControl* hose = nullptr;
    Transform* nozzle = nullptr;

    FireWorld() {
        register_jobs_classes();
        log_capture::clear();
        follow = w.cam->add_component<VehicleCamera>();
        // A disabled vehicle camera stands for a player on foot; enabling it is how the tests get
        // in.
        follow->set_enabled(false);
        GameObject* root = w.app.create_object("Fire_mission");
        truck = w.app.create_object("Truck", root->transform());
        truck->set_active(false);
        truck->add_component<Radar_target>();
        hose = truck->add_component<FireFighter_waterControl>();
        nozzle = w.app.create_object("Nozzle", truck->transform())->transform();
        nozzle->set_local_position({0, 2, 0});
        hose->bransboint = nozzle;
        job = root->add_component<FireFighter_mission>();
        job->car_Radartarget = truck->get_component<Radar_target>();
        job->message_manager.test_message_text = {"get in", "drive", "aim", "out"};
        for (int i = 0; i < 2; ++i) {
            Transform* fire = w.app.create_object("Fire", root->transform())->transform();
            fire->set_position({0, 0, 20.0f + 40 * i});
            Transform* park = w.app.create_object("Park", root->transform())->transform();
            park->set_position({0, 0, 10.0f + 40 * i});
            job->firePoints.push_back(fire);
            job->parkingPlaceFire_points.push_back(park);
        }
        w.app.step(1.0f / 60);
    }
    void drive_in() {
        follow->set_enabled(true);
        follow->target = truck->transform();
        w.app.step(1.0f / 60);
    }
    void park_at_fire() {
        const Transform* park = job->firePlaces[0].parkingPoint.get();
        truck->transform()->set_position(park->position());
        w.app.step(1.0f / 60);
    }
    // The hose sets the nozzle every frame from its yaw and pitch; 11 degrees down meets the fire.
    void aim(float yaw, float pitch = 11) {
        // The nozzle is 2 up and 10 away from the fire; 11 degrees down drops 1.94 over that
        // distance, nearly the full 2.
        hose->pos_cam = yaw;
        hose->y = pitch;
    }
};

TEST(Fire, GettingIntoAnyVehicleLeadsToTheSecondText) {
    FireWorld f;
    EXPECT_EQ(f.job->cur_step, 0);
    EXPECT_TRUE(f.truck->active_self());
    EXPECT_EQ(f.truck->transform()->parent(), nullptr) << "the truck leaves the template";
    EXPECT_EQ(f.job->firePlaces.size(), 1u) << "difficulty 0 lights one fire";
    EXPECT_EQ(f.w.message_text()->text, "get in");
    // Unlike in drive_in(), no target is set here: an enabled vehicle camera is enough for this
    // step.
    f.follow->set_enabled(true);
    f.w.app.step(1.0f / 60);
    EXPECT_EQ(f.job->cur_step, 2);
    EXPECT_EQ(f.w.message_text()->text, "drive");
}

TEST(Fire, WaterPutsTheFireOutAndAFireOutOfTheWaterGrowsBack) {
    FireWorld f;
    f.drive_in();
    f.park_at_fire();
    ASSERT_EQ(f.job->cur_step, 3);
    EXPECT_TRUE(f.hose->isAiming);
    FirePlace& fire = f.job->firePlaces[0];
    // Aimed away, the fire keeps its fullest.
    f.aim(180);
    fire.strength = 0.5f;
    f.w.seconds(2);
    // Growth is 0.05 a second, so 0.5 becomes 0.6 after two. Under water the fire loses 0.25 a
    // second, from 0.6 to 0.35, and the next 1.5 seconds would take 0.375, which puts it out.
    EXPECT_NEAR(fire.strength, 0.6f, 0.01f);
    f.aim(0);
    f.w.seconds(1);
    EXPECT_NEAR(fire.strength, 0.35f, 0.01f);
    f.w.seconds(1.5f);
    EXPECT_EQ(f.job->cur_step, 4);
    EXPECT_FALSE(fire.firePoint->game_object()->active_self());
    EXPECT_FALSE(f.hose->isAiming);
    EXPECT_EQ(f.w.message_text()->text, "out");
    f.w.seconds(5.2f);
    EXPECT_EQ(f.w.app.find("Fire_mission"), nullptr) << "the job takes itself away";
}

TEST(Fire, LeavingTheTruckHandsTheHoseBack) {
    FireWorld f;
    f.drive_in();
    f.park_at_fire();
    ASSERT_EQ(f.job->cur_step, 3);
    f.follow->target = nullptr;
    f.w.app.step(1.0f / 60);
    EXPECT_EQ(f.job->cur_step, 2);
    EXPECT_FALSE(f.hose->isAiming);
}

TEST(Fire, AFirePlaceTakenAwayWhileBurningCountsAsOut) {
    FireWorld f;
    f.drive_in();
    f.park_at_fire();
    // The object goes while the job is in step 3. The job has to log it and go on, or it would
    // wait at a fire that can't be put out.
    destroy(f.job->firePlaces[0].firePoint->game_object());
    f.w.app.step(1.0f / 60);
    f.w.app.step(1.0f / 60);
    EXPECT_TRUE(log_capture::contains("went away while burning"));
    EXPECT_EQ(f.job->cur_step, 4);
}

TEST(Fire, TheNozzlePitchStaysInItsLimitsAndOnlyARightLowDragTurnsIt) {
    FireWorld f;
    f.drive_in();
    f.park_at_fire();
    struct Case {
        const char* name;
        Vec2 from, to;
        bool turns;
    } cases[] = {
        {"left part", {200, 100}, {260, 60}, false},
        {"top third", {1500, 900}, {1560, 860}, false},
        {"right and low", {1500, 300}, {1560, 260}, true},
    };
    auto drag = [&](Vec2 from, Vec2 to) {
        InputDriver::set_mouse_position(from);
        InputDriver::mouse_button_down(0);
        f.w.app.step(1.0f / 60);
        InputDriver::set_mouse_position(to);
        // Enough frames for the drag anchor to reach the pointer, so the turn has ended before the
        // release.
        for (int i = 0; i < 30; ++i) f.w.app.step(1.0f / 60);
        InputDriver::mouse_button_up(0);
        f.w.app.step(1.0f / 60);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Yaw returns to 0 for each case, so another value means this drag turned the nozzle. The
        // turning case stays last, since the checks after the loop read the angles it leaves.
        f.aim(0, 0);
        drag(c.from, c.to);
        EXPECT_EQ(f.hose->pos_cam != 0, c.turns);
    }
    // 5 degrees a frame until the anchor, 20 pixels a frame, has caught up: 60 pixels right, 40 down.
    EXPECT_FLOAT_EQ(f.hose->pos_cam, 15);
    EXPECT_FLOAT_EQ(f.hose->y, 10);
    f.aim(0, 19);
    // 100 pixels down are five frames of 5 degrees: 19 would become 44, so the limit has to stop
    // it.
    drag({1500, 300}, {1500, 200});
    EXPECT_FLOAT_EQ(f.hose->y, f.hose->max_angle_x);
}

}  // namespace
}  // namespace qn::test
