/*
 * Checks the orbit camera's field of view, pitch, distance, re-centring, drag input and wall
 * handling, plus the self-turning showroom camera. The orbit tests build a fresh OrbitWorld for
 * each case, feed it faked input or a set speed, step it at 60 frames a second and read the
 * camera's fields and position. The constructor steps one frame, so the camera has met its target
 * before a test acts. Many tests call Look_camera with a pause of 100 seconds, which keeps the
 * timed return behind the target out of the measurement.
 */
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/engine/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/SphereCollider.hpp"
#include "platform/register.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"
#include "player/cameras/AngarCamera.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/register.hpp"

#include <gtest/gtest.h>

namespace qn {
namespace {

// A floating target with a body whose speed the test sets, and the orbit camera on the main camera.
struct OrbitWorld {
    App app{{.seed = 1, .echo_log = false}};
    GameObject* target = nullptr;
    Rigidbody* body = nullptr;
    Camera* camera = nullptr;
    PlayerCamera* orbit = nullptr;

    // The yaw decides which way is behind the target. Tests of re-centring pass 90, so a return to
    // the target's heading shows as pos_cam moving to 90.
    explicit OrbitWorld(float target_yaw = 0) {
        register_platform_classes();
        register_player_classes();
        target = app.create_object("Player");
        target->add_component<SphereCollider>();
        body = target->add_component<Rigidbody>();
        // Nothing holds the target up, so with gravity it would fall during the longer runs and
        // take the view with it.
        body->set_use_gravity(false);
        target->transform()->set_euler_angles_world({0, target_yaw, 0});
        GameObject* cam = app.create_object("Main Camera");
        cam->set_tag("MainCamera");
        camera = cam->add_component<Camera>();
        cam->add_component<VehicleInputHub>();
        orbit = cam->add_component<PlayerCamera>();
        // The target is set before the first step, so the camera's first frame already has
        // something to follow.
        orbit->target = target->transform();
        orbit->add_time_to_forvard = 3;
        app.step(1 / 60.f);
    }
    // Settings are shared by the whole process, so they are put back for the test that runs next.
    ~OrbitWorld() { Settings::reset(); }
    void seconds(float s) {
        // Adding 0.5 rounds to the nearest frame. Without it a product such as 1/60 x 60 that
        // lands just under 1 would be cut to 0 frames.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) {
            app.step(1 / 60.f);
        }
    }
    void at_speed(Vec3 v, float s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i) {
            // The speed is written again before each step, so whatever the physics does to it
            // during a step cannot add up.
            body->set_velocity(v);
            app.step(1 / 60.f);
        }
    }
};

TEST(PlayerCameraView, FieldOfViewFollowsSpeedAndSnapsBackTo60) {
    OrbitWorld w;
    w.at_speed({5, 0, 0}, 4);
    // At 5 m/s the view widens by 5 x 0.34 x 7 = 11.9, to 71.9 degrees.
    EXPECT_NEAR(w.camera->fieldOfView, 60 + 5 * 0.34f * 7, 0.05f);
    w.at_speed({2, 0, 0}, 6);
    // The same formula would give 64.76 at 2 m/s, so slow movement counts as standing. The exact
    // comparison demands that the view really lands on 60 instead of creeping towards it.
    EXPECT_EQ(w.camera->fieldOfView, 60);
    // A value that no speed produced here shows that switching the camera off restores 60 by
    // itself, without another frame.
    w.camera->fieldOfView = 75;
    w.orbit->set_enabled(false);
    EXPECT_EQ(w.camera->fieldOfView, 60);
}

TEST(PlayerCameraView, PitchLimitsAndDistance) {
    struct Case {
        float wanted;
        float pitch;
        float distance;
    };
    // Pitch is held between -40 and 60. Looking up from below shortens the distance by 1/30 m a
    // degree: at -40 it is 2.5 - 1.33 = 1.17 m, while pitches of 10 and 60 both keep the full 2.5
    // m.
    const Case cases[] = {{80, 60, 2.5f}, {10, 10, 2.5f}, {-70, -40, 2.5f - 40 / 30.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        OrbitWorld w;
        w.orbit->Look_camera(0, c.wanted, 100);
        w.seconds(0.05f);
        EXPECT_FLOAT_EQ(w.orbit->y, c.pitch);
        // The view is set again with a new pause before the 4 seconds in which the distance
        // settles.
        w.orbit->Look_camera(0, c.wanted, 100);
        w.seconds(4);
        EXPECT_NEAR(w.orbit->distance, c.distance, 1e-3f);
        // The view sits behind the look point at that distance.
        Vec3 offset = w.orbit->transform()->position() - w.target->transform()->position();
        EXPECT_NEAR(length(offset), c.distance, 0.15f);
    }
}

TEST(PlayerCameraView, ReCentreRequestsAndSnaps) {
    OrbitWorld w(90);
    // An argument of 2 must not start a re-centre; the same call with 1, sent by name below, does.
    w.orbit->Button_look_camera_forward(2);
    EXPECT_NE(w.orbit->time_to_forward, -1);
    w.orbit->game_object()->send_message("Button_look_camera_forward", Arg(1));
    EXPECT_EQ(w.orbit->time_to_forward, -1);
    w.seconds(0.05f);
    // Besides a clock time, time_to_forward holds marks: -1 for a re-centre just asked for, and -2
    // once a frame has taken it up. Code that compares it with the clock has to keep these apart.
    EXPECT_EQ(w.orbit->time_to_forward, -2);
    w.seconds(3);
    EXPECT_NEAR(w.orbit->pos_cam, 90, 0.5f);
    EXPECT_NEAR(w.orbit->y, 20, 0.5f);

    // Looking by hand replaces the -2 mark with a time, the present plus the 5 second pause.
    w.orbit->Look_camera(10, -30, 5);
    EXPECT_EQ(w.orbit->pos_cam, 10);
    EXPECT_NEAR(w.orbit->time_to_forward, Time::time() + 5, 1e-4f);
    // This one snaps: heading and pitch are right at once, with no frame stepped, unlike the
    // gradual return above.
    w.orbit->game_object()->send_message("Look_camera_forward");
    EXPECT_EQ(w.orbit->pos_cam, 90);
    EXPECT_EQ(w.orbit->y, 20);
}

TEST(PlayerCameraView, MovingPullsTheViewBehindOnlyWithBothAxes) {
    struct Case {
        const char* what;
        float h, v;
        bool pulls;
        bool resets_pause;
    };
    const Case cases[] = {
        {"straight ahead", 0, 1, false, false},
        {"diagonal", 0.5f, 1, true, true},
        {"backing up", 0.5f, -0.9f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrbitWorld w(90);
        // The view starts at 0 while the target faces 90, and the pause ends about 100 seconds
        // from now. A time_to_forward below 10 therefore means that the input replaced the pause,
        // and a pos_cam above 10 that the view was being pulled round.
        w.orbit->Look_camera(0, 0, 100);
        InputDriver::set_axis("Horizontal", c.h);
        InputDriver::set_axis("Vertical", c.v);
        // The body's velocity is the same in each case, so only the two axes can cause the
        // difference.
        w.at_speed({0, 0, 2}, 0.5f);
        EXPECT_EQ(w.orbit->pos_cam > 10, c.pulls);
        EXPECT_EQ(w.orbit->time_to_forward < 10, c.resets_pause);
    }
}

TEST(PlayerCameraView, FingerDragTurnsOnlyFromTheRightLowerArea) {
    struct Case {
        const char* what;
        Vec2 start;
        bool turns;
    };
    const Case cases[] = {
        {"right half, low", {1500, 300}, true},
        {"left half", {500, 300}, false},
        {"right half, top third", {1500, 900}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrbitWorld w;
        InputDriver::touch_begin(0, c.start);
        // The press needs a frame of its own, so that the camera judges the finger by where it
        // went down and not by where it moved to.
        w.seconds(0.05f);
        InputDriver::touch_move(0, c.start + Vec2{60, 0});
        w.seconds(1 / 60.f);
        // Sixty pixels in one frame are worth 5 degrees; the small margin only absorbs rounding.
        EXPECT_EQ(w.orbit->pos_cam >= 5 - 1e-3f, c.turns) << w.orbit->pos_cam;
        InputDriver::touch_end(0);
        w.seconds(0.05f);
    }
}

TEST(PlayerCameraView, DragLeavingTheAreaKeepsItsLastStepUntilLifted) {
    OrbitWorld w;
    InputDriver::touch_begin(0, {1500, 300});
    w.seconds(0.05f);
    InputDriver::touch_move(0, {1560, 300});
    w.seconds(1 / 60.f);
    EXPECT_FLOAT_EQ(w.orbit->cam_rot.x, 5);
    InputDriver::touch_move(0, {1560, 1000});
    float before = w.orbit->pos_cam;
    w.seconds(0.1f);
    // The finger is now above the area and still, yet its last step of 5 degrees repeats in each
    // of the 6 frames of 0.1 s, about 30 degrees in all. Only lifting it clears cam_rot.
    EXPECT_NEAR(w.orbit->pos_cam - before, 6 * 5, 0.5f);
    InputDriver::touch_end(0);
    w.seconds(1 / 60.f);
    EXPECT_EQ(w.orbit->cam_rot, (Vec2{0, 0}));
}

TEST(PlayerCameraView, DesktopMouseDragTurnsByItsLengthOffTheControls) {
    struct Case {
        const char* what;
        Vec2 start;
        int button;
        bool on_control;
        float turn;  // degrees for 75 px: 0.1 axis units a pixel, x 150 x 0.02
    };
    const Case cases[] = {
        {"left half", {500, 300}, 0, false, 22.5f},
        {"top of the right half", {1500, 900}, 0, false, 22.5f},
        {"started on a button", {500, 300}, 0, true, 0},
        {"right button, over a button too", {500, 300}, 1, true, 22.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrbitWorld w;
        // The button is placed on the press point. It blocks a left-button drag, but not one with
        // the right button.
        if (c.on_control) {
            GameObject* canvas = w.app.create_object_with_transform("Canvas", ClassRegistry::of<RectTransform>());
            canvas->add_component<Canvas>();
            GameObject* b =
                w.app.create_object_with_transform("Button", ClassRegistry::of<RectTransform>(), canvas->transform());
            static_cast<RectTransform*>(b->transform())->set_size_delta({400, 200});
            b->add_component<Image>();
            b->add_component<Button>();
            b->transform()->set_position({c.start, 0});
        }
        InputDriver::set_mouse_position(c.start);
        // One frame with the pointer in place comes before the press, so the jump to the start
        // point is not taken as part of the drag.
        w.seconds(1 / 60.f);
        InputDriver::mouse_button_down(c.button);
        w.seconds(1 / 60.f);
        const float before = w.orbit->pos_cam;
        // The same 75 px in uneven steps: the turn follows the length, not the pace.
        float x = c.start.x;
        // The steps add up to 5 + 30 + 10 + 30 = 75 px, which gives 75 x 0.1 x 150 x 0.02 = 22.5
        // degrees however they are spread over the frames.
        for (float step : {5.0f, 30.0f, 10.0f, 30.0f}) {
            x += step;
            InputDriver::set_mouse_position({x, c.start.y});
            w.seconds(1 / 60.f);
        }
        EXPECT_NEAR(w.orbit->pos_cam - before, c.turn, 0.3f);
        InputDriver::mouse_button_up(c.button);
        w.seconds(1 / 60.f);
        EXPECT_FALSE(w.orbit->mouse_looking());
    }
}

TEST(PlayerCameraView, PullsInBeforeAWallAndPastTheTargetsOwnBody) {
    for (bool wall : {false, true}) {
        SCOPED_TRACE(wall ? "a wall 1.4 m behind" : "open ground");
        OrbitWorld w;
        // A mask of -1 has each bit set, so the sight line may hit any layer, the target's own
        // sphere included. The open-ground case shows that this sphere does not pull the view in.
        w.orbit->lineOfSightMask = -1;
        if (wall) {
            GameObject* g = w.app.create_object("Wall");
            g->add_component<BoxCollider>()->set_size({20, 20, 0.2f});
            // The box is 0.2 m thick and centred at -1.5, so its near face is at -1.4. The camera
            // has to end between -1.1 and -0.5.
            g->transform()->set_position({0, 0, -1.5f});
        }
        w.orbit->Look_camera(0, 0, 100);
        w.seconds(2);
        const float z = w.camera->transform()->position().z;
        if (wall) {
            // The near plane (0.3 m) stays on this side of the face at -1.4.
            EXPECT_GT(z, -1.4f + 0.3f);
            EXPECT_LT(z, -0.5f);
        } else {
            EXPECT_NEAR(z, -2.5f + 0.1f, 0.05f);
        }
    }
}

TEST(PlayerCameraView, ClampAngleWrapsOnceThenClamps) {
    struct Case {
        float angle, min, max, out;
    };
    // One turn is added or taken off first: -370 becomes -10 and 370 becomes 10, both inside the
    // limits. 100 and -50 need no turn and are cut to 60 and -40.
    const Case cases[] = {{-370, -40, 60, -10}, {370, -40, 60, 10}, {100, -40, 60, 60}, {-50, -40, 60, -40}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(PlayerCamera::ClampAngle(c.angle, c.min, c.max), c.out) << c.angle;
}

TEST(ShowroomCamera, SpinsAloneAndTiltsBack) {
    App app({.seed = 1, .echo_log = false});
    GameObject* table = app.create_object("Turntable");
    GameObject* cam = app.create_object("Camera");
    cam->transform()->set_euler_angles_world({30, 0, 0});
    auto* angar = cam->add_component<AngarCamera>();
    angar->platform = table;
    for (int i = 0; i < 60; ++i) app.step(1 / 60.f);
    // Of the 60 steps only 59 count towards the turn, which makes about -9.83 degrees.
    EXPECT_NEAR(angar->x, -10 * 59 / 60.f, 0.3f);  // -10 degrees a second, from the first Update
    EXPECT_EQ(angar->distance, 8);
    // The tilt is pushed off by 14 degrees and must return by itself within 4 seconds to 30, the
    // angle the camera was given at the start.
    angar->y = 44;
    for (int i = 0; i < 240; ++i) app.step(1 / 60.f);
    EXPECT_NEAR(angar->y, 30, 0.1f);
}

}  // namespace
}  // namespace qn
