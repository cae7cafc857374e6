/*
 * Checks that the vehicle hub picks its control mode from the platform setting, and that entering
 * and leaving a vehicle block each other for two real seconds. Each test builds its own app and
 * hub, queues a key tap and steps a frame before reading the hub's flags.
 */
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/engine/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/register.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"

#include <gtest/gtest.h>

namespace qn {
namespace {

TEST(VehicleInputHubTest, ControlModeFollowsThePlatform) {
    struct Case {
        const char* platform;
        int mode;
    };
    const Case cases[] = {{"Android", 2}, {"IPhonePlayer", 2}, {"LinuxPlayer", 1}, {"WindowsEditor", 1}};
    for (const Case& c : cases) {
        // The platform is set before the app and hub exist, because the mode is checked without
        // stepping a frame.
        Settings::set("device_platform", c.platform);
        App app({.seed = 1, .echo_log = false});
        auto* hub = app.create_object("Main Camera")->add_component<VehicleInputHub>();
        EXPECT_EQ(hub->control_mode, c.mode) << c.platform;
        Settings::reset();
    }
}

TEST(VehicleInputHubTest, GetInAndOutLockEachOtherForTwoRealSeconds) {
    App app({.seed = 1, .echo_log = false});
    GameObject* cam = app.create_object("Main Camera");
    cam->set_tag("MainCamera");
    auto* hub = cam->add_component<VehicleInputHub>();
    EXPECT_EQ(VehicleInputHub::find(), hub);
    InputDriver::key_tap(KeyCode::F);
    app.step(1 / 60.f);
    EXPECT_TRUE(hub->isGetIn);
    EXPECT_TRUE(hub->isDriving);
    EXPECT_FALSE(hub->Get_out());  // locked
    EXPECT_TRUE(hub->isDriving);
    Time::set_time_scale(0);       // the lock runs in real time
    // 121 frames of 1/60 s make about 2.02 s, just past the lock.
    for (int i = 0; i < 121; ++i) app.step(1 / 60.f);
    InputDriver::key_tap(KeyCode::F);
    app.step(1 / 60.f);
    EXPECT_FALSE(hub->isGetIn);
    EXPECT_FALSE(hub->isDriving);
    EXPECT_FALSE(hub->Get_in());
}

}  // namespace
}  // namespace qn
