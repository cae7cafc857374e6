/*
 * Plays the safe mini-game, where the dials in play must show their secret numbers, through the
 * wheel, the arrow keys and direct button calls. The fixture seeds the random generator before the
 * safe draws its dials and code, builds the slots, runs a frame and ends the opening. Its helpers
 * turn the current dial to an angle or a number, or solve the whole safe from the first dial on. A
 * solved safe fills a bar for about two seconds, finishes, and removes itself some two seconds
 * later, so tests step simulated time through these stages.
 */
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/math/Random.hpp"
#include "platform/render/Camera.hpp"
#include "stealing/locks/Breaking_scroll_lock.hpp"
#include "tests/stealing/locks/lock_world.hpp"

namespace qn::test {
namespace {

// A safe of five dial slots (or `slots`) with their number texts, the two arrows, a bar, the flashes
// and sounds.
struct Safe : LockWorld {
    Breaking_scroll_lock* safe = nullptr;
    GameObject* panel = nullptr;
    GameObject* bar = nullptr;
    std::vector<AudioSource*> sounds;

    explicit Safe(uint32_t seed = 5, int slots = 5) {
        // Seeded before the safe exists, so its number of dials and its code are the same for the
        // same seed.
        random::seed(seed);
        GameObject* root = w.app.create_object("Safe");
        safe = root->add_component<Breaking_scroll_lock>();
        panel = w.app.create_object_with_transform("Panel", ClassRegistry::of<RectTransform>(), root->transform());
        panel->set_active(false);
        safe->UI_panel = panel;
        safe->cam = w.app.create_object("Safe_camera", root->transform())->transform();
        auto* clip = static_cast<AudioClip*>(Resources::add("Sounds/Test/Dial", AudioClip::create("Dial", 1)));
        for (int i = 0; i < 5; ++i) {
            auto* s = w.app.create_object("Sound", root->transform())->add_component<AudioSource>();
            s->clip = clip;
            sounds.push_back(s);
            safe->aSources.push_back(s);
        }
        for (int i = 0; i < slots; ++i) {
            // The safe hides an unused dial through the dial's parent, so every dial needs a
            // holder of its own; a shared one would hide the others too.
            GameObject* holder = w.app.create_object("Dial_holder", root->transform());
            safe->scroll_locks.push_back(w.app.create_object("Dial", holder->transform())->transform());
            GameObject* spot = w.app.create_object("Spot", root->transform());
            // Spots stand 2 units apart along x, which puts the camera for dial 2 at x = 4.
            spot->transform()->set_position({static_cast<float>(i) * 2, 0, 0});
            safe->camera_pos.push_back(spot->transform());
            // The slot plays the same part for the number text as the holder does for the dial: it
            // is what gets switched off.
            GameObject* slot = ui("Number_slot", panel);
            safe->text_codes.push_back(ui("Number", slot)->add_component<Text>());
            safe->image_switches.push_back(ui("Switch", panel)->add_component<Image>());
        }
        safe->image_buttons = {ui("Previous", panel)->add_component<Image>(),
                               ui("Next", panel)->add_component<Image>()};
        // Play starts on the first dial, where there is nothing to go back to.
        safe->image_buttons[0]->game_object()->set_active(false);
        safe->image_success = ui("Success", panel)->add_component<Image>();
        bar = ui("Bar", panel);
        safe->image_progress = ui("Fill", bar)->add_component<Image>();
        bar->set_active(false);
        safe->text_unlock = ui("Unlocked", panel);
        safe->text_unlock->set_active(false);
        safe->button_exit = ui("Exit", panel);
        safe->cursor = ui("Cursor", panel)->transform();
        // One frame runs with all fields filled in; Event_anim(1) then ends the opening, and input
        // counts from there.
        frame();
        safe->Event_anim(1);
    }
    float angle() const { return safe->rotation_scrolls[static_cast<size_t>(safe->cur_scroll)]; }
    // Turns the current dial to `degrees` with the wheel (5 degrees a notch).
    void turn_to(float degrees) {
        // Works from the current angle, so the result is absolute: from 0 to 72 degrees it scrolls
        // 14.4 notches. A target below 0 or past a full turn is allowed and comes out wrapped.
        InputDriver::scroll((degrees - angle()) / 5);
        frame();
    }
    // Aims at the middle of the number's 14.4-degree sector, where rounding cannot tip it into a
    // neighbour: 12 gives 12 * 14.4 + 7.2 = 180.
    void dial_number(int n) { turn_to(n * 14.4f + 7.2f); }
    // Expects the first dial to be current, because it steps right before each later dial. It ends
    // on the last dial in play, with the bar already started.
    void all_right() {
        for (int d = 0; d < safe->dufficulty_lvl; ++d) {
            if (d > 0) safe->Button_click(1);
            dial_number(safe->scroll_codes[static_cast<size_t>(d)]);
        }
    }
    // Counts the first four sources and leaves out the fifth. Clicks from recent frames are still
    // sounding, so the count grows by one for each new click.
    int playing() const {
        int n = 0;
        for (int i = 0; i < 4; ++i) n += sounds[static_cast<size_t>(i)]->isPlaying() ? 1 : 0;
        return n;
    }
};

TEST(BreakingScrollLock, TheAngleShowsOneNumberPer14Point4Degrees) {
    struct Case {
        float angle;
        // The 25 numbers share 360 degrees. The pair 14.3 and 14.4 checks that a sector includes
        // its lower edge, and 359.9 checks that the top stays at 24 and does not reach 25.
        int number;
    } cases[] = {{0, 0}, {14.3f, 0}, {14.4f, 1}, {180, 12}, {359.9f, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(Breaking_scroll_lock::number_at(c.angle), c.number);
    }
}

TEST(BreakingScrollLock, TheDrawMakesThreeToFiveDialsWithDistinctNumbersAndHidesTheRest) {
    // A range of seeds stands in for the random draw, and the trace names the seed that failed.
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        Safe fx(seed);
        const int n = fx.safe->dufficulty_lvl;
        EXPECT_GE(n, 3);
        EXPECT_LE(n, 5);
        for (size_t i = 0; i < 5; ++i) {
            EXPECT_GE(fx.safe->scroll_codes[i], 0);
            EXPECT_LE(fx.safe->scroll_codes[i], 24);
            // Compared over all five numbers, including those of hidden dials, so the draw is
            // distinct whatever number of dials is in play.
            for (size_t j = 0; j < i; ++j) EXPECT_NE(fx.safe->scroll_codes[i], fx.safe->scroll_codes[j]);
            EXPECT_EQ(fx.safe->scroll_locks[i]->parent()->game_object()->active_self(), static_cast<int>(i) < n);
            EXPECT_EQ(fx.safe->text_codes[i]->transform()->parent()->game_object()->active_self(),
                      static_cast<int>(i) < n);
        }
        EXPECT_EQ(fx.panel->transform()->parent(), fx.hud->transform());
        EXPECT_EQ(fx.panel->transform()->sibling_index(), 0);
        EXPECT_FLOAT_EQ(fx.panel->transform()->local_scale().x, 1.014779f);
        EXPECT_TRUE(fx.game_ui->isHide_Controls);
    }
}

TEST(BreakingScrollLock, OneClickPerFrameWhoseNumberChanged) {
    Safe fx;
    // Pick numbers away from the secret one, so that every change clicks.
    const int code = fx.safe->scroll_codes[0];
    const int a = (code + 5) % 25, b = (code + 9) % 25;
    // With a code of 3, a is 8 and b is 12. The three turns then go to 117.2, 127.2 and 179.8
    // degrees: the first two lie in the sector of 8, the last in that of 12.
    fx.turn_to(a * 14.4f + 2);
    EXPECT_EQ(fx.playing(), 1);
    fx.turn_to(a * 14.4f + 12);
    EXPECT_EQ(fx.playing(), 1) << "a turn within one number gives no click";
    fx.turn_to(b * 14.4f + 7);
    EXPECT_EQ(fx.playing(), 2) << "several numbers passed in one frame give one click";
    EXPECT_EQ(fx.safe->text_codes[0]->text, std::to_string(b));
    EXPECT_EQ(fx.safe->scroll_locks[0]->local_euler_angles().y, fx.angle());
    // Wheeling back past 0 wraps to the top of the dial, however far one frame turns.
    fx.turn_to(-5 - 720);
    // The turn ends at -725 degrees, and adding three full turns gives 355; 355 / 14.4 is 24.65,
    // hence the number 24 below. Adding 360 just once would leave a negative angle.
    EXPECT_NEAR(fx.angle(), 355, 1e-3f);
    EXPECT_EQ(fx.safe->scroll_codes_change[0], 24);
}

TEST(BreakingScrollLock, AllDialsRightFillTheBarAndAnyDialOffEmptiesIt) {
    Safe fx;
    fx.all_right();
    EXPECT_TRUE(fx.bar->active_self());
    EXPECT_TRUE(fx.safe->isProgress);
    fx.w.seconds(1);
    EXPECT_GT(fx.safe->image_progress->fill_amount(), 0.4f);
    const int last = fx.safe->dufficulty_lvl - 1;
    // Three numbers on is certainly wrong, and the remainder keeps it on the dial: a code of 23
    // becomes 1.
    fx.dial_number((fx.safe->scroll_codes[static_cast<size_t>(last)] + 3) % 25);
    EXPECT_FALSE(fx.bar->active_self());
    EXPECT_FALSE(fx.safe->isProgress);
    EXPECT_EQ(fx.safe->image_progress->fill_amount(), 0);
    fx.dial_number(fx.safe->scroll_codes[static_cast<size_t>(last)]);
    EXPECT_TRUE(fx.bar->active_self());
    // One frame has passed since the dial came right again, so the bar may have begun to fill but
    // must not resume from its old level.
    EXPECT_LT(fx.safe->image_progress->fill_amount(), 0.05f);
    Ref<GameObject> root = fx.safe->game_object();
    // Long enough for a whole filling from zero, which shows that the earlier second did not
    // count.
    fx.w.seconds(2.05f);
    EXPECT_TRUE(fx.safe->isFinish);
    EXPECT_TRUE(fx.safe->text_unlock->active_self());
    EXPECT_FALSE(fx.safe->button_exit->active_self());
    EXPECT_FALSE(fx.safe->image_buttons[0]->game_object()->active_self());
    EXPECT_FALSE(fx.safe->image_buttons[1]->game_object()->active_self());
    EXPECT_EQ(fx.safe->text_codes[0]->color, Color::green());
    fx.w.seconds(2.1f);
    EXPECT_FALSE(root);
    EXPECT_FALSE(fx.game_ui->isHide_Controls);
}

TEST(BreakingScrollLock, TheArrowsStepThroughTheDialsInPlayAndTheCameraFollows) {
    std::unique_ptr<Safe> made;
    // Tries seeds until a safe with three dials turns up. Three of five slots means the last dial
    // in play is not the last slot, which is the case the arrows have to get right.
    for (uint32_t seed = 1; seed < 40 && (!made || made->safe->dufficulty_lvl != 3); ++seed) {
        // The old world is torn down first; assigning directly would build the new one while the
        // old one still lived.
        made.reset();
        made = std::make_unique<Safe>(seed);
    }
    Safe& fx = *made;
    ASSERT_EQ(fx.safe->dufficulty_lvl, 3);
    Image* prev = fx.safe->image_buttons[0].get();
    Image* next = fx.safe->image_buttons[1].get();
    fx.safe->Button_click(1);
    EXPECT_TRUE(prev->game_object()->active_self());
    EXPECT_TRUE(next->game_object()->active_self());
    fx.safe->Button_click(1);
    EXPECT_EQ(fx.safe->cur_scroll, 2);
    EXPECT_FALSE(next->game_object()->active_self());
    EXPECT_TRUE(fx.safe->isCamLerp);
    // The camera glides, so it gets two seconds and a tolerance: a squared distance of 0.02 is
    // about 0.14 units from the spot.
    fx.w.seconds(2);
    EXPECT_FALSE(fx.safe->isCamLerp);
    EXPECT_LT(sqr_distance(fx.safe->cam->position(), {4, 0, 0}), 0.02f);
    // One tap and one frame per step, so the two presses count as two moves from dial 2 to dial 0.
    InputDriver::key_tap(KeyCode::LeftArrow);
    fx.frame();
    InputDriver::key_tap(KeyCode::LeftArrow);
    fx.frame();
    EXPECT_EQ(fx.safe->cur_scroll, 0);
    EXPECT_FALSE(prev->game_object()->active_self());
    EXPECT_TRUE(next->game_object()->active_self());
}

TEST(BreakingScrollLock, LeavingPaysNothingAndClosesAtOnce) {
    Safe fx;
    Ref<GameObject> root = fx.safe->game_object();
    InputDriver::key_tap(KeyCode::Backspace);
    fx.frame();
    fx.frame();
    EXPECT_FALSE(root);
    EXPECT_FALSE(fx.game_ui->isHide_Controls);
    EXPECT_TRUE(fx.w.hub->isDayColorEdit);
}

TEST(BreakingScrollLock, KeysTurnTheDialOneNumberAtATime) {
    Safe fx;
    InputDriver::key_tap(KeyCode::UpArrow);
    fx.frame();
    EXPECT_EQ(fx.safe->scroll_codes_change[0], 1);
    InputDriver::key_tap(KeyCode::DownArrow);
    fx.frame();
    // The first press down returns from 1 to 0 and this one goes below 0, which wraps to 24.
    InputDriver::key_tap(KeyCode::DownArrow);
    fx.frame();
    EXPECT_EQ(fx.safe->scroll_codes_change[0], 24);
}

TEST(BreakingScrollLock, ASafeWithNoDialsSaysSoAndNeverOpens) {
    log_capture::clear();
    Safe fx(5, 0);
    EXPECT_TRUE(log_capture::contains("the template holds 0"));
    for (KeyCode k : {KeyCode::UpArrow, KeyCode::DownArrow, KeyCode::RightArrow}) {
        InputDriver::key_tap(k);
        fx.frame();
    }
    // Drives the wheel directly, because turn_to starts from the angle of a current dial and this
    // safe has none. An empty set of dials must not pass for a solved one either.
    InputDriver::scroll(3);
    fx.frame();
    EXPECT_FALSE(fx.safe->isProgress);
    EXPECT_FALSE(fx.safe->isFinish);
}

}  // namespace
}  // namespace qn::test
