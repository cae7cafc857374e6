/*
 * Plays the pin-lock mini-game with simulated wheel, mouse, key and touch input and reads the
 * outcome from the lock's public fields. The fixture stores the thief's level, builds a lock out
 * of bare objects, runs a frame and ends the opening; a test then moves the current pin to a
 * height and releases it. Targets differ from pin to pin, so heights are given relative to the
 * pin's own target. An opened or abandoned lock removes itself, which is why tests about its end
 * hold a reference that can turn empty.
 */
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "stealing/locks/Breaking_lock.hpp"
#include "tests/stealing/locks/lock_world.hpp"

namespace qn::test {
namespace {

// A lock of six pins at local height 0 under their holders, with the five sounds and a panel.
struct PinLock : LockWorld {
    Breaking_lock* lock = nullptr;
    GameObject* panel = nullptr;
    std::vector<AudioSource*> sounds;

    explicit PinLock(int level, int pins = 6) {
        // Stored before the component exists, because the lock takes its number of pins from this
        // level during the set-up that follows.
        Prefs::set_int("Thieflvl", level);
        GameObject* root = w.app.create_object("Lock");
        panel = w.app.create_object_with_transform("Panel", ClassRegistry::of<RectTransform>(), root->transform());
        // Starts hidden under the lock's own object, so a test that finds it active on the canvas
        // knows that the lock moved and showed it.
        panel->set_active(false);
        lock = root->add_component<Breaking_lock>();
        lock->panel_UI_breking_lock = panel;
        lock->text_message = ui("Feedback", panel)->add_component<Text>();
        lock->localization_modules = {words("Sweet"), words("Close"), words("Off")};
        auto* clip = static_cast<AudioClip*>(Resources::add("Sounds/Test/Click", AudioClip::create("Click", 1)));
        for (int i = 0; i < 5; ++i) {
            auto* s = w.app.create_object("Sound", root->transform())->add_component<AudioSource>();
            s->clip = clip;
            sounds.push_back(s);
            lock->aSources.push_back(s);
        }
        for (int i = 0; i < pins; ++i) {
            GameObject* holder = w.app.create_object("Holder", root->transform());
            holder->transform()->set_local_position({static_cast<float>(i), 0, 0});
            GameObject* pin = w.app.create_object("Pin", holder->transform());
            Locks l;
            l.skin_lock = pin->add_component<SkinnedMeshRenderer>();
            l.spring = w.app.create_object("Spring", holder->transform())->transform();
            lock->locks.push_back(l);
        }
        // The lock gets a frame with its fields filled in before Event_anim(1) reports the end of
        // the opening. Without that second call it would ignore the input a test sends.
        frame();
        lock->Event_anim(1);
    }
    // Hands out a reference, so a test reads the live pin and sees later changes; the index must
    // lie below the number of pins built.
    Locks& pin(int i) { return lock->locks[static_cast<size_t>(i)]; }
    // Turns an absolute height into a wheel movement by subtracting the current height, as one
    // wheel unit moves the pin one unit: from -11 to a target of 2 it scrolls 13. The lock keeps
    // the pin within -11..11, so a height beyond that ends at the limit.
    void scroll_to(float height) {
        InputDriver::scroll(height - pin(lock->cur_lock).pos_lock_y);
        frame();
    }
    // Press and release get a frame apiece, so the lock sees both button states; the pin is judged
    // on the release.
    void release() {
        InputDriver::mouse_button_down(0);
        frame();
        InputDriver::mouse_button_up(0);
        frame();
    }
    // Releases exactly on the target, which moves cur_lock on to the next pin or, on the last one,
    // opens the lock.
    void set_current() {
        scroll_to(pin(lock->cur_lock).pos_complete);
        release();
    }
    int playing() const {
        int n = 0;
        for (AudioSource* s : sounds) n += s->isPlaying() ? 1 : 0;
        return n;
    }
};

TEST(BreakingLock, TheThiefsLevelGivesThePinsInPlay) {
    // Levels 0 to 2 give level + 3 pins; level 3, a higher one and a negative one give the full
    // six.
    struct Case {
        int level, pins;
    } cases[] = {{0, 3}, {1, 4}, {2, 5}, {3, 6}, {5, 6}, {-1, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        PinLock fx(c.level);
        EXPECT_EQ(fx.lock->difficult_lvl, c.pins);
        for (int i = 0; i < 6; ++i) {
            Locks& l = fx.pin(i);
            EXPECT_EQ(l.pin()->game_object()->active_self(), i < c.pins);
            EXPECT_EQ(l.spring->game_object()->active_self(), i < c.pins);
            if (i >= c.pins) continue;
            // The mark lies within 20..69, its target within the pin's travel, and the pin starts at the bottom.
            EXPECT_GE(l.percent_line_y, 20);
            EXPECT_LE(l.percent_line_y, 69);
            // A mark of 20 puts the target at (50 - 20) * 0.25 = 7.5 and a mark of 69 puts it at
            // -4.75, so both ends lie inside the travel of -11..11.
            EXPECT_FLOAT_EQ(l.pos_complete, (50 - l.percent_line_y) * 0.25f);
            EXPECT_FLOAT_EQ(l.pin()->local_position().y, -11);
            EXPECT_FLOAT_EQ(l.spring->local_scale().z, 2500);
            // Weight 100 on this blend shape goes with a pin that is not set; a set pin reads 0,
            // as the test of a loss shows.
            EXPECT_EQ(l.skin_lock->GetBlendShapeWeight(1), 100);
            EXPECT_EQ(l.color(), Color::white());
        }
        EXPECT_TRUE(fx.panel->active_self());
        EXPECT_EQ(fx.panel->transform()->parent(), fx.canvas->transform());
        EXPECT_EQ(fx.panel->transform()->sibling_index(), 2);
        EXPECT_TRUE(fx.game_ui->isHide_Controls);
    }
}

TEST(BreakingLock, ATemplateShortOfPinsPlaysThoseItHas) {
    log_capture::clear();
    PinLock fx(2, 2);
    EXPECT_EQ(fx.lock->difficult_lvl, 2);
    EXPECT_TRUE(log_capture::contains("5 pins asked for, the template holds 2"));
    fx.set_current();
    fx.set_current();
    EXPECT_TRUE(fx.lock->isFinish);
    // With no pins at all the lock says so and never opens, and input does nothing.
    PinLock empty(5, 0);
    EXPECT_TRUE(log_capture::contains("the template holds no pins"));
    // Calls release directly, since set_current would look up a current pin and this lock has
    // none.
    empty.release();
    EXPECT_FALSE(empty.lock->isFinish);
}

TEST(BreakingLock, AReleaseSetsThePinOnlyWithinThreeTenthsOfTheTolerance) {
    // The highest target is 7.5, so 3.5 above it is 11, still within the travel, and the limit
    // cannot shorten the intended miss.
    struct Case {
        const char* name;
        float above;  // units above the target at the release
        bool set;
    } cases[] = {{"2.9 above", 2.9f, true}, {"2.9 below", -2.9f, true}, {"3.5 above", 3.5f, false}, {"on it", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PinLock fx(0);
        // Setting the first pin beforehand makes a miss visible: cur_lock falls from 1 to 0,
        // whereas on the first pin it would stay at 0 either way.
        fx.set_current();
        ASSERT_EQ(fx.lock->cur_lock, 1);
        fx.scroll_to(fx.pin(1).pos_complete + c.above);
        fx.release();
        EXPECT_EQ(fx.lock->cur_lock, c.set ? 2 : 0);
        if (c.set) {
            // A pin released 2.9 off still ends exactly on its target, so a hit also snaps it into
            // place.
            EXPECT_FLOAT_EQ(fx.pin(1).pos_lock_y, fx.pin(1).pos_complete);
        }
    }
}

TEST(BreakingLock, AMissOnTheFirstPinChangesNothing) {
    PinLock fx(0);
    const float off = fx.pin(0).pos_complete + 6;
    fx.scroll_to(off);
    // The scroll has already written feedback and may have started a sound. Clearing both leaves
    // just the effect of the release to be seen.
    fx.lock->text_message->text = "";
    for (AudioSource* s : fx.sounds) s->Stop();
    fx.release();
    EXPECT_EQ(fx.lock->cur_lock, 0);
    EXPECT_FLOAT_EQ(fx.pin(0).pos_lock_y, off);
    EXPECT_EQ(fx.lock->text_message->text, "");
    EXPECT_EQ(fx.playing(), 0);
}

TEST(BreakingLock, ALossOnTheThirdPinLoosensTheSecond) {
    PinLock fx(1);
    fx.set_current();
    fx.set_current();
    ASSERT_EQ(fx.lock->cur_lock, 2);
    fx.scroll_to(fx.pin(2).pos_complete + 8);
    fx.release();
    EXPECT_EQ(fx.lock->cur_lock, 1);
    // A loss costs one step: pin 0 stays set and green, pin 1 returns to the bottom unset, and the
    // lost pin 2 drops back as well.
    EXPECT_EQ(fx.pin(0).skin_lock->GetBlendShapeWeight(1), 0);
    EXPECT_EQ(fx.pin(0).color(), Color::green());
    EXPECT_EQ(fx.pin(1).skin_lock->GetBlendShapeWeight(1), 100);
    EXPECT_FLOAT_EQ(fx.pin(1).pos_lock_y, -11);
    EXPECT_EQ(fx.pin(1).color(), Color::white());
    EXPECT_FLOAT_EQ(fx.pin(2).pos_lock_y, -11);
    EXPECT_EQ(fx.lock->text_message->text, "Off :(");
    EXPECT_TRUE(fx.sounds[1]->isPlaying());
}

TEST(BreakingLock, TheFeedbackFollowsThePinAndTheSweetSpotSoundsOnceOnEntering) {
    PinLock fx(0);
    const float t = fx.pin(0).pos_complete;
    // Targets below -3 meet the lower limit here. In the extreme case of -4.75 the pin stops at
    // -11, which is 6.25 away and still close rather than sweet.
    fx.scroll_to(t - 8);
    EXPECT_EQ(fx.lock->text_message->text, "Close :|");
    EXPECT_EQ(fx.pin(0).color(), Color::yellow());
    fx.scroll_to(t - 1);
    EXPECT_EQ(fx.lock->text_message->text, "Sweet :)");
    EXPECT_EQ(fx.lock->text_message->color, Color::green());
    EXPECT_TRUE(fx.sounds[2]->isPlaying());
    // Stopped by hand, so that a playing sound after the next move could only be a second start.
    // Going from 1 below to 1 above stays inside the sweet spot.
    fx.sounds[2]->Stop();
    fx.scroll_to(t + 1);
    EXPECT_FALSE(fx.sounds[2]->isPlaying());
    // The wheel cannot push the pin past its travel; the far end is off.
    fx.scroll_to(t >= 0 ? -40 : 40);
    // The end on the other side of zero is at least 11 units from the target, 18.5 for a target of
    // 7.5, which is why it reads as off.
    EXPECT_FLOAT_EQ(fx.pin(0).pos_lock_y, t >= 0 ? -11 : 11);
    EXPECT_EQ(fx.lock->text_message->text, "Off :(");
    EXPECT_EQ(fx.lock->text_message->color, Color::red());
}

TEST(BreakingLock, TheLastPinOpensTheLockWhichGoesTwoSecondsLater) {
    PinLock fx(0);
    // The reference turns false when the object is destroyed, so it can be tested after the lock
    // has gone.
    Ref<GameObject> root = fx.lock->game_object();
    for (int i = 0; i < 3; ++i) fx.set_current();
    EXPECT_TRUE(fx.lock->isFinish);
    EXPECT_FALSE(fx.panel->active_self());
    EXPECT_EQ(fx.panel->transform()->parent(), root->transform());
    EXPECT_FALSE(fx.game_ui->isHide_Controls);
    // Input after the opening changes nothing.
    InputDriver::scroll(-5);
    fx.frame();
    EXPECT_FLOAT_EQ(fx.pin(2).pos_lock_y, fx.pin(2).pos_complete);
    // The checks at 1.8 s and 2.1 s bracket the two-second delay without depending on the exact
    // frame.
    fx.w.seconds(1.8f);
    EXPECT_TRUE(root);
    fx.w.seconds(0.3f);
    EXPECT_FALSE(root);
}

TEST(BreakingLock, InputWaitsForTheOpeningAndTheClosingLeavesWithoutAResult) {
    PinLock fx(0);
    // Takes back what the fixture's Event_anim call allowed, putting the lock in the state it has
    // during its opening.
    fx.lock->isStart = false;
    InputDriver::scroll(4);
    fx.frame();
    EXPECT_FLOAT_EQ(fx.pin(0).pos_lock_y, -11);
    fx.lock->Event_anim(1);
    Ref<GameObject> root = fx.lock->game_object();
    InputDriver::key_tap(KeyCode::Backspace);
    fx.frame();
    fx.frame();
    EXPECT_FALSE(root);
    EXPECT_FALSE(fx.game_ui->isHide_Controls);
}

TEST(BreakingLock, AFingerDragsThePinAndLiftingItReleases) {
    PinLock fx(0);
    // The pin has to rise t + 11 units from the bottom at one unit per pixel: for a target of 2
    // the finger goes from 500 down to 487.
    const float t = fx.pin(0).pos_complete;
    InputDriver::touch_begin(0, {500, 500});
    fx.frame();
    // The pin goes against the finger's vertical movement.
    InputDriver::touch_move(0, {500, 500 - (t + 11)});
    fx.frame();
    EXPECT_NEAR(fx.pin(0).pos_lock_y, t, 1e-3f);
    InputDriver::touch_end(0);
    fx.frame();
    EXPECT_EQ(fx.lock->cur_lock, 1);
}

}  // namespace
}  // namespace qn::test
