/*
 * Steps a simulated player frame by frame with scripted axes, keys and touch input, and checks the
 * stamina, speed factor, tiredness, moves and jumps that come out. A test builds a world, sets the
 * input or writes a field of the control directly, lets frames run and then reads the result back.
 * StaminaWorld adds a stamina bar on top of the plain player world. The order of the steps
 * matters: a value written before the frames is changed by them, while one written just before a
 * call reaches that call untouched.
 */
#include "tests/player/player_fixture.hpp"

#include "platform/audio/AudioSource.hpp"
#include "platform/ui/Image.hpp"

namespace qn::test {
namespace {

// A player world with a stamina bar wired in. The control is handed only the fill image, yet the
// tests expect the bar above it to be shown and hidden, so the fill has to stay a child of the
// bar.
struct StaminaWorld : PlayerWorld {
    Image* fill = nullptr;
    GameObject* bar = nullptr;
    StaminaWorld() {
        bar = app->create_object("Stamina_bar");
        fill = app->create_object("Fill", bar->transform())->add_component<Image>();
        control->image_run_line = fill;
        // Runs one frame with the image already assigned, before a test writes any stamina.
        frames(1);
    }
    // Starts when a sprint takes stamina down through 0.6; the source below it plays once stamina
    // has run out.
    AudioSource* breath() const { return control->aSource_1.get(); }
    AudioSource* exhausted() const { return control->aSource_2.get(); }
};

TEST(PlayerStamina, RecoveryRatesAndSpeedBands) {
    struct Case {
        const char* what;
        float start;
        bool frozen;
        float walk;  // the Vertical axis
        float per_second;
        float run_value;
    };
    const Case cases[] = {
        {"standing, low band", 0.05f, false, 0, 0.3f, 0.92f},
        {"standing, middle band", 0.3f, false, 0, 0.3f, 0.95f},
        {"walking, top band", 0.6f, false, 1, 0.11f, 0.98f},
        {"frozen", 0.3f, true, 0, 0.01f, 0.95f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StaminaWorld w;
        InputDriver::set_axis("Vertical", c.walk);
        w.frames(2);
        // Written after the two frames, so the walk is already under way and only the half second
        // below counts towards the rate.
        w.control->fatigue_value = c.start;
        w.control->isCanInput = !c.frozen;
        w.seconds(0.5f);
        // At 60 frames a second a single extra frame of standing recovery adds 0.3 / 60 = 0.005,
        // which is already outside the tolerance of 0.002.
        EXPECT_NEAR(w.control->fatigue_value, c.start + 0.5f * c.per_second, 2e-3f);
        EXPECT_FLOAT_EQ(w.control->run_value, c.run_value);
        EXPECT_TRUE(w.bar->active_self());
        EXPECT_NEAR(w.fill->fill_amount(), w.control->fatigue_value, 1e-6f);
    }
}

// From 0.99 a tenth of a second at the standing rate would give 1.02; stamina has to stop at
// exactly 1, and reaching it hides the bar.
TEST(PlayerStamina, FullStaminaHidesTheBarAndKeepsTheSpeedFactor) {
    StaminaWorld w;
    w.control->fatigue_value = 0.99f;
    w.seconds(0.1f);
    EXPECT_FLOAT_EQ(w.control->fatigue_value, 1);
    EXPECT_FALSE(w.bar->active_self());
    EXPECT_FLOAT_EQ(w.control->run_value, 0.98f);
    w.control->run_value = 1.0f;  // full: nothing changes it any more
    w.seconds(0.5f);
    EXPECT_FLOAT_EQ(w.control->run_value, 1.0f);
}

// A factor above 1 is itself the sprint: writing 1.2 drains stamina with no key held and no walk.
// Stamina falls by 0.55 per second and the factor by 0.5, so after 0.2 s they stand at 0.89 and
// 1.1.
TEST(PlayerStamina, SprintDrainsBreathesAndExhausts) {
    StaminaWorld w;
    w.control->run_value = 1.2f;
    w.seconds(0.2f);
    EXPECT_NEAR(w.control->fatigue_value, 1 - 0.55f * 0.2f, 2e-3f);
    EXPECT_NEAR(w.control->run_value, 1.1f, 2e-3f);
    EXPECT_TRUE(w.bar->active_self());
    EXPECT_FALSE(w.breath()->isPlaying());

    // 0.62 - 0.55 * 0.1 = 0.565, so the breathing threshold is passed on the way down.
    w.control->fatigue_value = 0.62f;
    w.control->run_value = 1.2f;
    w.seconds(0.1f);  // crosses 0.6
    EXPECT_TRUE(w.breath()->isPlaying());

    // 0.02 lasts less than 0.04 s at the sprint's drain, so stamina runs out within this tenth of
    // a second and recovery begins.
    w.control->fatigue_value = 0.02f;
    w.control->run_value = 1.2f;
    w.seconds(0.1f);
    EXPECT_TRUE(w.control->is_recovering());
    EXPECT_TRUE(w.exhausted()->isPlaying());
    EXPECT_EQ(w.fill->color, w.control->colors[0]);
    EXPECT_GE(w.control->fatigue_value, 0);

    // Exhausted: refused until stamina is back at 0.2 of the maximum, where colour 1 returns.
    InputDriver::set_axis("Vertical", 1);
    // Even at the standing rate half a second adds only 0.15, so stamina is still under 0.2 when
    // the button is pressed.
    w.seconds(0.5f);
    w.control->Button_Add_Speed();
    EXPECT_LE(w.control->run_value, 1.0f);
    // A frame or two of recovery lifts 0.199 over 0.2. The factor there is 0.95, which is what the
    // next accepted press adds to.
    w.control->fatigue_value = 0.199f;
    w.frames(3);
    EXPECT_FALSE(w.control->is_recovering());
    EXPECT_EQ(w.fill->color, w.control->colors[1]);
    w.control->Button_Add_Speed();
    EXPECT_NEAR(w.control->run_value, 1.15f, 1e-5f);  // 0.95 + 0.2
}

// A press adds 0.2 to the factor, up to 1.2, and only when the player moves, has stamina and has
// energy above 0.15. A refused press leaves the factor as it was.
TEST(PlayerStamina, SprintPressRefusals) {
    struct Case {
        const char* what;
        float walk;
        float fatigue;
        float energy;
        bool sprints;
    };
    const Case cases[] = {
        {"moving and rested", 1, 1, 1, true},
        {"standing still", 0, 1, 1, false},
        {"no stamina", 1, 0, 1, false},
        {"tired at 0.15", 1, 1, 0.15f, false},
        {"rested at 0.16", 1, 1, 0.16f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StaminaWorld w;
        InputDriver::set_axis("Vertical", c.walk);
        Needs::amount_energy = c.energy;
        w.seconds(0.2f);
        // No frame runs between this line and the press, so recovery can't lift a stamina of 0
        // first.
        w.control->fatigue_value = c.fatigue;
        // Low energy has already lit the text during the frames above. Cleared here, it can be lit
        // again only by the press.
        w.tired_text->set_alpha(0);
        float before = w.control->run_value;
        w.control->Button_Add_Speed();
        if (c.sprints)
            EXPECT_FLOAT_EQ(w.control->run_value, std::min(before + 0.2f, 1.2f));
        else
            EXPECT_FLOAT_EQ(w.control->run_value, before);
        // The tired text flashes on a refused press only when the energy is low.
        EXPECT_EQ(w.tired_text->alpha() > 0.9f, c.energy <= 0.15f);
    }
}

// Removing stamina doesn't stop at zero: 0.1 - 0.35 leaves -0.25, a debt that recovery must pay
// back first.
TEST(PlayerStamina, RestoreAndRemove) {
    StaminaWorld w;
    w.control->fatigue_value = 0.1f;
    w.control->Remove_fatigue_value(0.35f);
    EXPECT_FLOAT_EQ(w.control->fatigue_value, -0.25f);
    EXPECT_TRUE(w.bar->active_self());
    w.frames(1);
    EXPECT_FLOAT_EQ(w.fill->fill_amount(), 0);  // the image clamps

    // Read again because the frame above may have moved stamina on from -0.25.
    float low = w.control->fatigue_value;
    w.control->Restore_fatigue_value(0.5f);
    EXPECT_FLOAT_EQ(w.control->fatigue_value, low + 0.5f);
    EXPECT_TRUE(w.bar->active_self());
    // An amount of 0 means a full refill, not an addition of nothing: stamina goes to 1, the bar
    // hides and any recovery ends.
    w.control->Restore_fatigue_value(0);
    EXPECT_FLOAT_EQ(w.control->fatigue_value, 1);
    EXPECT_FLOAT_EQ(w.control->run_value, 0.98f);
    EXPECT_FALSE(w.bar->active_self());
    EXPECT_FALSE(w.control->is_recovering());
}

TEST(PlayerTiredness, SlowsDownAtThresholdAndRecoversWithoutText) {
    PlayerWorld w;
    InputDriver::set_axis("Vertical", 1);
    w.seconds(0.5f);
    EXPECT_NEAR(length(w.control->last_move()), 0.95f, 1e-4f);
    EXPECT_EQ(w.tired_text->alpha(), 0);  // hidden at start

    Needs::amount_energy = 0.15f;
    w.frames(1);
    EXPECT_FALSE(w.control->is_rested());
    EXPECT_GT(w.tired_text->alpha(), 0.9f);
    // The rested flag and the text change within one frame; the slower move is read after a few
    // more.
    w.frames(3);
    EXPECT_NEAR(length(w.control->last_move()), 0.5f, 1e-4f);
    w.seconds(4.5f);
    EXPECT_NEAR(w.tired_text->alpha(), 0, 1e-4f);

    Needs::amount_energy = 0.16f;
    w.frames(3);
    EXPECT_TRUE(w.control->is_rested());
    EXPECT_NEAR(length(w.control->last_move()), 0.95f, 1e-4f);
    EXPECT_NEAR(w.tired_text->alpha(), 0, 1e-4f);
}

// The control's move isn't normalised: a diagonal comes out at 0.95 * 1.414 = 1.34 and is cut only
// later, in the character. Left shift halves the straight move, 0.95 to 0.475.
TEST(PlayerInput, ModifierKeysAndDiagonals) {
    struct Case {
        const char* what;
        float h, v;
        KeyCode key;
        float move_length;
    };
    const Case cases[] = {
        {"straight", 0, 1, KeyCode::None, 0.95f},
        {"left shift walks", 0, 1, KeyCode::LeftShift, 0.475f},
        {"R (the run key) does not slow", 0, 1, KeyCode::R, 0.95f},
        {"diagonal", 1, 1, KeyCode::None, 0.95f * std::sqrt(2.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld w;
        InputDriver::set_axis("Horizontal", c.h);
        InputDriver::set_axis("Vertical", c.v);
        if (c.key != KeyCode::None) InputDriver::key_down(c.key);
        w.seconds(0.3f);
        EXPECT_NEAR(length(w.control->last_move()), c.move_length, 1e-4f);
        // Move cuts anything longer than 1.
        EXPECT_LE(std::abs(w.character->forward_amount()), 1.0f + 1e-5f);
    }
}

TEST(PlayerInput, RunKeyHeldSprintsUntilStaminaRunsOut) {
    {
        PlayerWorld w;
        InputDriver::set_axis("Vertical", 1);
        w.seconds(0.3f);
        InputDriver::key_down(KeyCode::R);
        w.seconds(0.5f);
        // The factor loses about 0.5 / 60 = 0.008 a frame, and the held key keeps lifting it back
        // to the cap of 1.2. Half a second of this costs 0.275 of stamina, leaving about 0.73.
        EXPECT_NEAR(w.control->run_value, 1.2f, 0.02f);
        EXPECT_LT(w.control->fatigue_value, 0.8f);
        // Out of breath the key is refused like the button, however long it is held.
        w.seconds(2.5f);
        EXPECT_LT(w.control->run_value, 1.0f);
    }
    // Standing still, the key does nothing.
    PlayerWorld still;
    InputDriver::key_down(KeyCode::R);
    still.seconds(0.5f);
    EXPECT_LE(still.control->run_value, 1.0f);
}

// The jump asks the animator's state as well as the ground: in the last case the body stands on
// the ground and only the state says otherwise.
TEST(PlayerInput, JumpsOnlyFromGroundedAndNotWhileCrouching) {
    struct Case {
        const char* what;
        bool hold_c;
        const char* state;
        bool jumps;
    };
    const Case cases[] = {
        {"grounded", false, "Grounded", true},
        {"holding C", true, "Grounded", false},
        {"in the air state", false, "Airborne", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld w;
        w.seconds(0.5f);
        ASSERT_TRUE(w.character->m_IsGrounded);
        if (c.hold_c) InputDriver::key_down(KeyCode::C);
        w.animator()->Play(c.state);
        w.animator()->set_enabled(false);  // holds the state: its transitions would leave "Airborne" at once
        InputDriver::key_tap(KeyCode::Space);
        w.frames(2);
        auto* body = w.player->get_component<Rigidbody>();
        EXPECT_EQ(body->velocity().y > 5 || w.player->transform()->position().y > 0.2f, c.jumps);
        // A refused press is used up too. Left pending, it would fire later, once the player could
        // jump again.
        EXPECT_FALSE(w.control->jump_pending());
    }
}

TEST(PlayerInput, AJumpFallsAtTwiceGravityWhateverTheMass) {
    // Jump power 12 against 2 g: a peak of 12^2 / (4 g) = 3.67 m and 2 * 12 / (2 g) = 1.22 s in the air.
    for (float mass : {70.0f, 1.0f}) {
        SCOPED_TRACE(mass);
        PlayerWorld w;
        auto* body = w.player->get_component<Rigidbody>();
        body->set_mass(mass);
        w.seconds(0.5f);
        ASSERT_TRUE(w.character->m_IsGrounded);
        const float ground = w.player->transform()->position().y;
        InputDriver::key_tap(KeyCode::Space);
        float peak = ground;
        int airborne_frames = 0;
        bool left = false;
        // 300 frames are 5 s, far more than the jump takes, so the loop ends even if the body
        // never lands.
        for (int i = 0; i < 300; ++i) {
            w.frames(1);
            peak = std::max(peak, w.player->transform()->position().y);
            // The body can still count as grounded in the frames just after the tap, so landing
            // ends the loop only once it has left the ground.
            if (!w.character->m_IsGrounded) {
                left = true;
                ++airborne_frames;
            } else if (left) {
                break;
            }
        }
        ASSERT_TRUE(left);
        EXPECT_NEAR(peak - ground, 3.67f, 0.15f);
        EXPECT_NEAR(airborne_frames / 60.0f, 1.22f, 0.1f);
    }
}

// A body that lands and comes to rest reports no vertical speed at all; it must still find the ground.
TEST(PlayerInput, ALandedJumpIsGroundedAgainWalksAndJumpsAgain) {
    PlayerWorld w;
    auto* body = w.player->get_component<Rigidbody>();
    w.seconds(0.5f);
    ASSERT_TRUE(w.character->m_IsGrounded);
    // Taken at rest and compared after each landing, since a ray left at another length would
    // change what counts as ground for the next jump.
    const float ray = w.character->ground_check_distance();
    for (int jump = 0; jump < 2; ++jump) {
        SCOPED_TRACE(jump);
        InputDriver::key_tap(KeyCode::Space);
        w.frames(3);
        EXPECT_GT(body->velocity().y, 5);
        EXPECT_FALSE(w.character->m_IsGrounded);
        // Twice the 1.22 s a jump spends in the air, which leaves time to come to rest.
        w.seconds(2.5f);
        EXPECT_NEAR(w.player->transform()->position().y, 0, 0.05f);
        EXPECT_TRUE(w.character->m_IsGrounded);
        EXPECT_FLOAT_EQ(w.character->ground_check_distance(), ray);
        EXPECT_TRUE(w.animator()->applyRootMotion);
        // And walks on the ground between the jumps.
        const Vec3 before = w.player->transform()->position();
        InputDriver::set_axis("Vertical", 1);
        w.seconds(1);
        InputDriver::clear_axis("Vertical");
        w.seconds(0.5f);
        EXPECT_GT(length(w.player->transform()->position() - before), 0.5f);
        EXPECT_TRUE(w.character->m_IsGrounded);
    }
}

TEST(PlayerInput, TouchModeTakesTheHubsJumpAndTheJoystickAxes) {
    // Set before the world is built, because the hub is expected in touch mode as soon as it
    // exists.
    Settings::set("device_platform", "Android");
    PlayerWorld w;
    EXPECT_EQ(w.hub->control_mode, VehicleInputHub::kTouch);
    Input::set_virtual_axis("HorizontalJoystick", 0);
    Input::set_virtual_axis("VerticalJoystick", 1);
    InputDriver::set_axis("Vertical", -1);  // the keyboard is not read in touch mode
    w.seconds(0.5f);
    EXPECT_GT(dot(w.control->last_move(), Vec3{0, 0, 1}), 0.9f);
    Input::set_virtual_axis("VerticalJoystick", 0);
    w.seconds(0.5f);
    // The first frame takes the request and clears the hub's flag; the upward speed is read one
    // frame later.
    w.hub->Button_jump();
    w.frames(1);
    EXPECT_FALSE(w.hub->isJump);
    w.frames(1);
    EXPECT_GT(w.player->get_component<Rigidbody>()->velocity().y, 5);
}

// While frozen the animator gets no new values, so Forward keeps its walking value even though the
// axis has gone back to 0.
TEST(PlayerInput, FreezingStopsMovesAndKeepsAnimatorParameters) {
    PlayerWorld w;
    InputDriver::set_axis("Vertical", 1);
    w.seconds(1);
    float forward = w.animator()->GetFloat("Forward");
    EXPECT_GT(forward, 0.5f);
    w.control->isCanInput = false;
    InputDriver::set_axis("Vertical", 0);
    w.seconds(0.5f);
    EXPECT_FLOAT_EQ(w.animator()->GetFloat("Forward"), forward);
}

// With no camera to turn the input, Horizontal 1 goes straight along world x, giving a move of
// (0.95, 0, 0).
TEST(PlayerInput, NoMainCameraWarnsAndUsesWorldAxes) {
    PlayerWorld w("Asphalt", false);
    InputDriver::set_axis("Horizontal", 1);
    w.frames(3);
    EXPECT_TRUE(log_capture::contains("Warning: no main camera found."));
    Vec3 m = w.control->last_move();
    EXPECT_NEAR(m.x, 0.95f, 1e-4f);
    EXPECT_NEAR(m.z, 0, 1e-4f);
}

}  // namespace
}  // namespace qn::test
