/*
 * Drives the code-entry mini-game from plugging in the phone's cable to pulling it out again. The
 * fixture builds the overlay with a fixed code, a short boot animation and a countdown that loses
 * time on wrong tries. Tests plug in, wait for the boot, enter digits by button or keyboard, and
 * read the marks, the number of tries and the result. The connection state ties the steps
 * together: 0 waits for the cable, 1 follows plugging in, 2 takes entries, 3 shows the result and
 * 4 waits for the cable to come out.
 */
#include "platform/anim/AnimatorController.hpp"
#include "stealing/locks/Hacking.hpp"
#include "tests/stealing/locks/lock_world.hpp"

#include <algorithm>
#include <set>

namespace qn::test {
namespace {

// The overlay with its entry row, five history rows, the texts, the phone's animators and an alarm
// countdown that stands in for the zone's.
struct Hack : LockWorld {
    Hacking* hacking = nullptr;
    Hack_phone_code* h = nullptr;
    // Nothing in the fixture ticks this countdown, so a change in its time comes from the hacking
    // alone and can be compared exactly.
    Timer_manager alarm;
    GameObject* alarm_owner = nullptr;

    explicit Hack(bool test_code = true) {
        GameObject* root = ui("Lock_code", canvas);
        hacking = root->add_component<Hacking>();
        h = &hacking->class_hack_pone_code;
        // With the flag set the code is 1 2 3 4, which lets a test know its marks in advance;
        // without it the digits are drawn at random.
        h->isTest = test_code;
        h->panel_Hacking = ui("Entry", root);
        h->panel_advice = ui("Advice", root);
        h->obj_button_exit = ui("Exit", root);
        h->text_try_count = ui("Text", ui("Tries", root))->add_component<Text>();
        h->text_dublicate = ui("Warning", root)->add_component<Text>();
        h->text_successful = ui("Result", root)->add_component<Text>();
        h->text_enter_code = ui("Text", ui("Prompt", h->panel_Hacking.get()))->add_component<Text>();
        h->localization_modules = {words("Hacked"), words("Failed"), words("Unplug"), words("Tries")};
        h->colors = {Color::red(), Color::yellow(), Color::blue(), Color{0, 0.5f, 0, 1}, Color::green()};
        // The entry row is grouped by digit: one source per position, with three images and a
        // single text.
        for (int k = 0; k < 4; ++k) {
            Hack_phone_code_source s;
            GameObject* pos = ui("Position", h->panel_Hacking.get());
            for (int i = 0; i < 3; ++i) s.image_history_fon.push_back(ui("Image", pos)->add_component<Image>());
            s.text_history_number.push_back(ui("Digit", pos)->add_component<Text>());
            h->source_enter.push_back(s);
        }
        // The history is grouped the other way: one source per try, with four images and four
        // texts. The rows start hidden, so an active row means that a try was recorded.
        for (int r = 0; r < 5; ++r) {
            GameObject* row = ui("Row", h->panel_Hacking.get());
            row->set_active(false);
            Hack_phone_code_source s;
            for (int k = 0; k < 4; ++k) {
                GameObject* cell = ui("Cell", row);
                s.image_history_fon.push_back(ui("Back", cell)->add_component<Image>());
                s.text_history_number.push_back(ui("Digit", cell)->add_component<Text>());
            }
            h->source.push_back(s);
        }
        h->anim_phone_usb = ui("Phone", root)->add_component<Animator>();
        GameObject* boot = ui("Boot", root);
        h->anim_phone_loading = boot->add_component<Animator>();
        Resources::add_from_json("Animators/Test_boot",
                                 Json::parse(R"({"type": "AnimatorController", "layers": [{"states": [
                                   {"name": "Boot", "length": 1, "transitions": [{"to": "Empty", "exitTime": 1}]},
                                   {"name": "Empty"}]}]})"));
        h->anim_phone_loading->controller = Resources::load<AnimatorController>("Animators/Test_boot");
        boot->set_active(false);
        alarm_owner = w.app.create_object("Zone");
        h->timer_owner = alarm_owner->add_component<Animator>();
        h->timer_manager = &alarm;
        // Starts at 100, a round value from which the time taken by tries can be read off.
        alarm.StartTimer(true, 100);
        frame();
    }
    // The wait of 1.2 s outlasts the boot state, so the overlay is ready for entries on return.
    void plug_in() {
        InputDriver::key_tap(KeyCode::C);
        frame();
        w.seconds(1.2f);
    }
    // Resets a position to -1, the value for no digit, and presses up digit + 1 times, as the
    // first press gives 0: a 3 takes four presses. No frame runs, so what a test reads afterwards
    // is the direct effect of the enter button.
    void enter(std::array<int, 4> digits) {
        for (int k = 0; k < 4; ++k) {
            h->choose_numbers[static_cast<size_t>(k)] = -1;
            for (int i = 0; i <= digits[static_cast<size_t>(k)]; ++i) hacking->Button_switch_phone_code_up(k);
        }
        hacking->Button_enter_phone_code(0);
    }
    // Climbs from the row's first image to its cell and from there to the row, matching the
    // nesting built in the constructor.
    GameObject* row(int r) const {
        return h->source[static_cast<size_t>(r)].image(0)->transform()->parent()->parent()->game_object();
    }
};

TEST(Hacking, EveryDrawnCodeHasFourDifferentDigits) {
    Hack fx(false);
    for (int i = 0; i < 200; ++i) {
        // Calling Start again makes a new draw, so one overlay serves for 200 codes.
        fx.h->Start();
        // A set drops repeats, so four entries prove four different digits; being sorted, it has
        // the smallest first and the largest last.
        std::set<int> digits(fx.h->enter_number.begin(), fx.h->enter_number.end());
        ASSERT_EQ(digits.size(), 4u);
        EXPECT_GE(*digits.begin(), 0);
        EXPECT_LE(*digits.rbegin(), 9);
    }
}

TEST(Hacking, TheOverlayGoesOnTopOfTheHudAndWaitsForTheCable) {
    Hack fx;
    GameObject* root = fx.hacking->game_object();
    EXPECT_EQ(root->transform()->parent(), fx.hud->transform());
    EXPECT_EQ(root->transform()->sibling_index(), fx.hud->transform()->child_count() - 1);
    EXPECT_EQ(fx.h->connection_state, 0);
    EXPECT_TRUE(fx.h->panel_advice->active_self());
    EXPECT_FALSE(fx.h->panel_Hacking->active_self());
    EXPECT_EQ(fx.h->choose_numbers, (std::array<int, 4>{-1, -1, -1, -1}));
}

TEST(Hacking, TheCablePlugsInAt250PixelsLeftAndSnapsBackShortOfIt) {
    struct Case {
        // The touch starts at x = 800, so these drags end at 551, 550 and 500. At 250 the cable
        // goes in while the finger is still down, without waiting for the release.
        float drag;
        bool release;
        int state;
    } cases[] = {{249, true, 0}, {250, false, 1}, {300, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drag);
        Hack fx;
        InputDriver::touch_begin(0, {800, 300});
        fx.frame();
        InputDriver::touch_move(0, {800 - c.drag, 300});
        fx.frame();
        EXPECT_EQ(fx.h->connection_state, c.state);
        if (c.release) {
            InputDriver::touch_end(0);
            fx.frame();
            EXPECT_EQ(fx.h->temp_usb_connect, 0);
            EXPECT_EQ(fx.h->connection_state, 0);
        }
    }
}

TEST(Hacking, AnIncompleteOrRepeatedEntryWarnsAndUsesNoTry) {
    Hack fx;
    fx.plug_in();
    ASSERT_EQ(fx.h->connection_state, 2);
    EXPECT_EQ(fx.h->text_try_count->text, "Tries: 6");
    // Fills one position of four, which leaves the entry incomplete.
    fx.hacking->Button_switch_phone_code_up(0);
    fx.hacking->Button_enter_phone_code(0);
    EXPECT_EQ(fx.h->try_count, 0);
    EXPECT_EQ(fx.h->text_dublicate->alpha(), 1);
    fx.enter({5, 5, 6, 7});
    EXPECT_EQ(fx.h->try_count, 0);
    // The full 100 is left, so a refused entry costs neither a try nor time.
    EXPECT_EQ(fx.alarm.time_count, 100);
}

TEST(Hacking, TriesMarkTheHistoryRowsAndTheSixthMarksOnlyTheEntry) {
    Hack fx;  // the code is 1 2 3 4
    fx.plug_in();
    // Read after the boot, so the difference taken later covers just this one try.
    const float before = fx.alarm.time_count;
    // Against 1 2 3 4 the 1 is in place, the 3 belongs one position further on, and 9 and 0 do not
    // occur. An exact digit loses its background image, a misplaced one gets a smaller, turned
    // image, and an absent one keeps full size.
    fx.enter({1, 3, 9, 0});  // exact, misplaced, absent, absent
    const Hack_phone_code_source& r = fx.h->source[0];
    EXPECT_TRUE(fx.row(0)->active_self());
    EXPECT_FALSE(r.image(0)->game_object()->active_self());
    EXPECT_EQ(r.text(0)->color, Color::green());
    EXPECT_EQ(r.image(1)->color, Color::yellow());
    EXPECT_FLOAT_EQ(r.image(1)->transform()->local_euler_angles().z, 45);
    EXPECT_FLOAT_EQ(r.image(1)->transform()->local_scale().x, 0.8f);
    EXPECT_EQ(r.image(2)->color, Color::red());
    EXPECT_FLOAT_EQ(r.image(2)->transform()->local_scale().x, 1);
    EXPECT_EQ(r.text(1)->text, "3");
    EXPECT_EQ(fx.h->source_enter[0].image(0)->color, (Color{0, 0.5f, 0, 1}));
    EXPECT_FALSE(fx.h->source_enter[0].image(1)->game_object()->active_self());
    EXPECT_EQ(fx.h->text_try_count->text, "Tries: 5");
    const float taken = before - fx.alarm.time_count;
    EXPECT_GE(taken, 6);
    EXPECT_LE(taken, 12);
    // The comparison with the truncated value checks that the time taken is a whole number of
    // seconds.
    EXPECT_EQ(taken, static_cast<int>(taken));
    // Four more wrong tries bring the total to five and fill the last history row; the game must
    // still be open at that point.
    for (int t = 2; t <= 5; ++t) fx.enter({5, 6, 7, 8});
    for (int t = 0; t < 5; ++t) EXPECT_TRUE(fx.row(t)->active_self());
    EXPECT_FALSE(fx.hacking->isFail);
    // The 4 is in the code too, but in another position, so it checks that a misplaced digit does
    // not count here.
    fx.enter({4, 2, 5, 6});  // the sixth: only the exact 2 is marked, in the entry row
    EXPECT_TRUE(fx.hacking->isFail);
    EXPECT_FALSE(fx.hacking->isFinish);
    EXPECT_EQ(fx.h->connection_state, 3);
    EXPECT_EQ(fx.h->text_successful->text, "Failed");
    EXPECT_EQ(fx.h->source_enter[1].text(0)->color, Color::green());
    EXPECT_EQ(fx.h->try_count, 7);
    const float after = fx.alarm.time_count;
    // Enters the right code on purpose: if late entries were still judged, this one would turn the
    // failure into a success.
    fx.enter({1, 2, 3, 4});
    EXPECT_FALSE(fx.hacking->isFinish) << "enter does nothing once the tries are used up";
    EXPECT_EQ(fx.alarm.time_count, after);
    // The result shows for 2.5 s, then the cable is to be pulled out; C does it and the overlay goes.
    fx.w.seconds(2.6f);
    EXPECT_EQ(fx.h->connection_state, 4);
    EXPECT_EQ(fx.h->text_successful->text, "Unplug");
    Ref<GameObject> root = fx.hacking->game_object();
    InputDriver::key_tap(KeyCode::C);
    fx.frames(2);
    EXPECT_FALSE(root);
}

TEST(Hacking, TheRightCodeFinishesAndTakesNoTime) {
    Hack fx;
    fx.plug_in();
    // A wrong try first, so the keyboard entry has to replace digits that are already there, and
    // the countdown has already lost time before it is read.
    fx.enter({5, 6, 7, 8});
    const float before = fx.alarm.time_count;
    // Typed on the keyboard this time.
    for (KeyCode k : {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::Alpha4, KeyCode::Return}) {
        // Every key gets its own frame, so the digits arrive one after another in order.
        InputDriver::key_tap(k);
        fx.frame();
    }
    EXPECT_TRUE(fx.hacking->isFinish);
    EXPECT_FALSE(fx.hacking->isFail);
    EXPECT_EQ(fx.h->text_successful->text, "Hacked");
    EXPECT_EQ(fx.h->text_successful->color, Color::green());
    EXPECT_EQ(fx.alarm.time_count, before);
}

TEST(Hacking, LeavingSetsNoResult) {
    Hack fx;
    fx.plug_in();
    // Once the cable is in, leaving does not close the overlay but asks for the cable to be pulled
    // out, still without a result.
    fx.hacking->Button_exit();
    fx.frame();
    EXPECT_EQ(fx.h->connection_state, 4);
    EXPECT_FALSE(fx.hacking->isFinish);
    EXPECT_FALSE(fx.hacking->isFail);
    EXPECT_FALSE(fx.h->obj_button_exit->active_self());
    // Before the cable is in, leaving closes the overlay at once.
    Hack early;
    Ref<GameObject> root = early.hacking->game_object();
    early.hacking->Button_exit();
    early.frame();
    EXPECT_FALSE(root);
}

}  // namespace
}  // namespace qn::test
