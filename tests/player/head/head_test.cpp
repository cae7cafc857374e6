// Head tracking, the camera-facing marker, the turn about the vertical axis and the start-up animator
// settings: the view distance and cone, the fades, the queued target, the own-name stop, and bad input.
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/scene/Resources.hpp"
#include "player/head/Anim_play.hpp"
#include "player/head/Head_track.hpp"
#include "player/head/LookAt_Rotation.hpp"
#include "player/head/Look_at.hpp"
#include "player/register.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace qn;

namespace {

// Runs the head look, the camera-facing marker, the vertical turn and the animator start-up in
// small scenes built by code. HeadWorld gives a character an Animator and a Head_track joined to
// it; the tests hand over targets, call look_step themselves and read the weight that reaches the
// animator. The other tests build their own App and step it, so that components start and update
// before their results are read. Fields are set before the first step, because start-up reads
// them.
struct HeadWorld {
    App app{{.seed = 1, .echo_log = false}};
    GameObject* walker = nullptr;
    Head_track* head = nullptr;
    Animator* anim = nullptr;

    HeadWorld() {
        register_platform_classes();
        register_player_classes();
        walker = app.create_object("Walker");
        anim = walker->add_component<Animator>();
        head = walker->add_component<Head_track>();
        head->anim = anim;
    }
    GameObject* point(const char* name, Vec3 at) {
        GameObject* p = app.create_object(name);
        p->transform()->set_position(at);
        return p;
    }
    // IK passes of a 60th of a second.
    void passes(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) head->look_step(1 / 60.f);
    }
};

// Angles are measured from straight ahead, +z, toward +x: a distance of 10 at 74 degrees gives
// about (9.6, 0, 2.8).
Vec3 at_angle(float distance, float degrees) {
    const float r = degrees * kDeg2Rad;
    return {distance * std::sin(r), 0, distance * std::cos(r)};
}

TEST(HeadTrackTest, LooksOnlyWithinTheViewDistanceAndCone) {
    struct Case {
        const char* name;
        float distance;
        float degrees;
        bool looks;
    };
    // The distance limit is inclusive, and at 0 degrees the sine is 0, so the target lies at
    // exactly 100. The cone's edge is only bracketed between 74 and 80 degrees.
    const Case cases[] = {
        {"ahead, near", 5, 0, true},
        {"at the view distance", 100, 0, true},
        {"beyond the view distance", 101, 0, false},
        {"inside the cone", 10, 74, true},
        {"outside the cone", 10, 80, false},
        {"behind", 10, 180, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadWorld w;
        w.head->Take_head_target(w.point("Target", at_angle(c.distance, c.degrees))->transform());
        w.passes(3);
        // Exact equality asks more than a plain Lerp gives: 180 passes at 1.5/60 each would leave
        // the weight near 0.99, so the fade has to be finished off to a full 1.
        EXPECT_FLOAT_EQ(w.head->look_weight, c.looks ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(w.anim->look_at().weight, w.head->look_weight);
        // The look position is compared only when the target is looked at; with weight 0 the test
        // makes no demand on it.
        if (c.looks) {
            EXPECT_EQ(w.anim->look_at().position, w.head->target->position());
        }
    }
}

TEST(HeadTrackTest, FadesInAndOutAtItsRates) {
    HeadWorld w;
    GameObject* t = w.point("Target", {0, 0, 5});
    w.head->Take_head_target(t->transform());
    // One coarse step makes the rate readable: at a 60th of a second the change would be only
    // 0.025.
    w.head->look_step(0.1f);
    EXPECT_NEAR(w.head->look_weight, 0.15f, 1e-5);  // Lerp(0, 1, 0.1 x 1.5)
    w.passes(3);
    ASSERT_FLOAT_EQ(w.head->look_weight, 1);
    // Out of sight, the head comes back half as fast again.
    t->transform()->set_position({0, 0, -5});
    w.head->look_step(0.1f);
    // The fade-out rate is 1.5 x 1.5 = 2.25 per second, so 0.1 s takes 0.225 off a full weight.
    EXPECT_NEAR(w.head->look_weight, 1 - 0.225f, 1e-5);
    w.passes(3);
    EXPECT_FLOAT_EQ(w.head->look_weight, 0);
    EXPECT_TRUE(w.head->target) << "a target out of sight is kept";
}

TEST(HeadTrackTest, ASecondTargetWaitsForTheFirstToFadeOut) {
    HeadWorld w;
    GameObject* first = w.point("First", {0, 0, 5});
    GameObject* second = w.point("Second", {3, 0, 5});
    w.head->Take_head_target(first->transform());
    w.passes(3);
    // The first target still has full weight, so the second is only queued. Switching at once
    // would make the head jump from one point to the other.
    w.head->Take_head_target(second->transform());
    EXPECT_EQ(w.head->target.get(), first->transform());
    EXPECT_TRUE(w.head->isLook_to_next_target);
    w.head->look_step(0.1f);
    EXPECT_NEAR(w.head->look_weight, 1 - 0.225f, 1e-5);
    EXPECT_EQ(w.head->target.get(), first->transform());
    // Long enough for the weight to reach 0, which is when the queued target takes over and the
    // flag clears. The next three seconds give the new target time to fade in fully.
    w.passes(3);
    EXPECT_EQ(w.head->target.get(), second->transform());
    EXPECT_FALSE(w.head->isLook_to_next_target);
    w.passes(3);
    EXPECT_FLOAT_EQ(w.head->look_weight, 1);
}

TEST(HeadTrackTest, OwnNameOrNoneStopsAtOnceAndLookingOffFadesOut) {
    HeadWorld w;
    w.head->Take_head_target(w.point("Target", {0, 0, 5})->transform());
    w.passes(3);
    // A different object that merely shares the character's name, so the check goes by name and
    // not by identity. No pass runs before the result is read: the target is dropped inside the
    // call.
    w.head->Take_head_target(w.point("Walker", {0, 0, 3})->transform());
    EXPECT_FALSE(w.head->target) << "a point named as the character itself stops the look";
    w.head->Take_head_target(w.point("Target", {0, 0, 5})->transform());
    w.head->Take_head_target(nullptr);
    EXPECT_FALSE(w.head->target);

    // A fresh world keeps the earlier stops out of this part. Clearing the flag, unlike passing
    // null, lets the weight fade first, and the target is gone once the fade is over.
    HeadWorld off;
    off.head->Take_head_target(off.point("Target", {0, 0, 5})->transform());
    off.passes(3);
    off.head->isLook_to_target = false;
    off.passes(3);
    EXPECT_FALSE(off.head->target);
    EXPECT_FLOAT_EQ(off.anim->look_at().weight, 0);
}

TEST(HeadTrackTest, ATimedLookEndsWhenItsTimerIsOverOrNeverStarted) {
    // Both runs ask for a timed look and differ only in whether the timer was started. After 0.5 s
    // the 1 s timer is still running and the look goes on; without a started timer it has already
    // ended.
    for (bool started : {false, true}) {
        SCOPED_TRACE(started ? "timer started for 1 s" : "timer never started");
        HeadWorld w;
        w.head->isTimer_Head_Look = true;
        if (started) w.head->timer.StartTimer(true, 1);
        w.head->Take_head_target(w.point("Target", {0, 0, 5})->transform());
        w.app.step(0.5f);
        w.head->look_step(0.5f);
        EXPECT_EQ(w.head->isLook_to_target, started);
        w.passes(4);
        EXPECT_FALSE(w.head->isLook_to_target);
    }
}

// Look_Target is left unset, so the marker must find the camera itself, by the first step. The
// camera lies toward +x from the marker, which is a yaw of 90 degrees; mirrored, it faces the
// opposite way at 270.
TEST(LookAtTest, FollowsAndFacesTheCameraOnlyWhileSeen) {
    App app{{.seed = 1, .echo_log = false}};
    register_platform_classes();
    register_player_classes();
    GameObject* cam = app.create_object("Main Camera");
    cam->set_tag("MainCamera");
    cam->transform()->set_position({10, 5, 0});
    GameObject* carrier = app.create_object("Carrier");
    GameObject* arrow = app.create_object("Arrow");
    auto* look = arrow->add_component<Look_at>();
    look->Pos_target = carrier;
    look->Height_offset = 2;
    app.step(1 / 60.f);
    EXPECT_EQ(look->Look_Target.get(), cam);
    EXPECT_NEAR(distance(arrow->transform()->position(), Vec3{0, 2, 0}), 0, 1e-4);
    EXPECT_NEAR(euler_angles(arrow->transform()->rotation()).y, 90, 1e-3);
    look->isMirror = true;
    app.step(1 / 60.f);
    EXPECT_NEAR(euler_angles(arrow->transform()->rotation()).y, 270, 1e-3);
    EXPECT_NEAR(euler_angles(arrow->transform()->rotation()).x, 0, 1e-3);

    // Visibility is reported by calling the two methods directly. While unseen the marker must
    // ignore the carrier's move to z = 7, and it catches up in the first frame after it is seen
    // again.
    look->OnBecameInvisible();
    carrier->transform()->set_position({0, 0, 7});
    app.step(1 / 60.f);
    EXPECT_NEAR(distance(arrow->transform()->position(), Vec3{0, 2, 0}), 0, 1e-4) << "an unseen marker stays put";
    look->OnBecameVisible();
    app.step(1 / 60.f);
    EXPECT_NEAR(distance(arrow->transform()->position(), Vec3{0, 2, 7}), 0, 1e-4);
}

TEST(LookAtRotationTest, TurnsAboutTheVerticalOnly) {
    App app{{.seed = 1, .echo_log = false}};
    GameObject* me = app.create_object("Me");
    GameObject* target = app.create_object("Target");
    target->transform()->set_position({5, 3, 0});
    // Starts with pitch 10 and roll 20 so that a turn which also tilted the object toward the
    // higher target would show. A speed of 0 turns the whole way at once.
    me->transform()->set_rotation(euler(10, 0, 20));
    LookAt_Rotation::Rotation(me->transform(), target->transform(), 0);
    const Vec3 e = euler_angles(me->transform()->rotation());
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 90, 1e-3);
    EXPECT_NEAR(e.z, 20, 1e-3);
    // Smoothly: a frame's share of the way.
    me->transform()->set_rotation(Quat(1, 0, 0, 0));
    // Sets the frame time that the smooth turn uses: 0.1 s x speed 5 is half the way, so 0 toward
    // 90 degrees gives 45.
    app.step(0.1f);
    LookAt_Rotation::Rotation(me->transform(), target->transform(), 5);
    EXPECT_NEAR(euler_angles(me->transform()->rotation()).y, 45, 0.5);
    // A target straight above leaves the heading as it is.
    target->transform()->set_position({0, 4, 0});
    LookAt_Rotation::Rotation(me->transform(), target->transform(), 0);
    EXPECT_NEAR(euler_angles(me->transform()->rotation()).y, 45, 0.5);
}

TEST(AnimPlayTest, SetsTheStateAndTheNamedParametersAtStart) {
    App app{{.seed = 1, .echo_log = false}};
    register_platform_classes();
    register_player_classes();
    GameObject* go = app.create_object("Idle");
    auto* a = go->add_component<Animator>();
    // The controller must be in place before the step, since the state and parameters that
    // Anim_play sets belong to it.
    a->controller = Resources::load<AnimatorController>("Animators/Pedestrian");
    ASSERT_TRUE(a->controller);
    auto* p = go->add_component<Anim_play>();
    p->animation_name = "PhoneIdle";
    p->set_float_name = "Forward";
    p->set_float_value = 0.25f;
    p->set_bool_name = "Crouch";
    p->set_bool_value = true;
    app.step(1 / 60.f);
    EXPECT_EQ(a->current_state_name(0), "PhoneIdle");
    EXPECT_FLOAT_EQ(a->GetFloat("Forward"), 0.25f);
    EXPECT_TRUE(a->GetBool("Crouch"));
    EXPECT_FALSE(log_capture::contains("Anim_play"));
}

}  // namespace
