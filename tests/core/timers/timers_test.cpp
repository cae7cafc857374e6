/*
 * Drives countdown timers, a periodic gate and a counter by stepping an App by hand and reading
 * back the label, bar and animator states they change. The Timers fixture creates those shared
 * scene components first, and manager() connects them to a fresh Timer_manager, which moves on
 * when the test calls Update_timer after a frame. TimerWidget builds on the same scene with a
 * component that the App's own frames update, so its tests only step the app and watch the label,
 * the popup and a call counter.
 */
#include "core/register.hpp"
#include "core/timers/Countdown.hpp"
#include "core/timers/Counter_UI.hpp"
#include "core/timers/Timer_UI.hpp"
#include "core/timers/Timer_manager.hpp"
#include "core/timers/Timer_simple.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/anim/AnimatorController.hpp"
#include "platform/engine/App.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/register.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace qn;

namespace {

struct Timers : ::testing::Test {
    App app{{.seed = 2, .echo_log = false}};
    Text *text = nullptr, *popup_text = nullptr;
    Image* bar = nullptr;
    Animator *warning = nullptr, *popup = nullptr;

    // The controller has to be registered before animator() runs, because that helper loads it by
    // path. One controller serves the warning, the popup and the widget's parent, so it lists the
    // states of all three, and the names must match what the timers play.
    void SetUp() override {
        register_platform_classes();
        register_core_classes();
        LocalizationService::set_texts_dir(std::string(QUENNEL_SOURCE_DIR) + "/tests/fixtures/core/texts");
        Resources::add_from_json(
            "Animators/Test_timer",
            {{"type", "AnimatorController"},
             {"layers",
              {{{"name", "Base Layer"},
                {"defaultState", "Idle"},
                {"states",
                 {{{"name", "Idle"}, {"length", 1.0}},
                  {{"name", "Time_gone"}, {"length", 1.0}, {"loop", true}},
                  {{"name", "add"}, {"length", 1.0}},
                  {{"name", "Play"}, {"length", 1.0}},
                  {{"name", "Bump"}, {"length", 1.0}},
                  {{"name", "Message_Enable"}, {"length", 1.0}},
                  {{"name", "Message_Disable"}, {"length", 1.0}}}}}}}});
        text = app.create_object("Timer_text")->add_component<Text>();
        bar = app.create_object("Timer_bar")->add_component<Image>();
        warning = animator("Warning");
        popup = animator("Popup");
        popup_text = popup->game_object()->add_component<Text>();
    }
    Animator* animator(const char* name) {
        auto* a = app.create_object(name)->add_component<Animator>();
        a->controller = Resources::load<AnimatorController>("Animators/Test_timer");
        return a;
    }
    // Each call returns a separate timer by value, but all of them write to the same bar, label
    // and animators of the fixture.
    Timer_manager manager() {
        Timer_manager t;
        t.Initialize(bar, text);
        t.anim_timer = warning;
        t.name_anim_time_gone = "Time_gone";
        t.anim_add_time = popup;
        t.text_add_time = popup_text;
        return t;
    }
};

// Seconds are cut, not rounded: 69.5 leaves 69 whole seconds and reads 1:09. Only the seconds are
// padded to two digits, and 0.4 already reads 0:00 although time is left.
TEST(CountdownText, ReadsMinutesAndSecondsWithALeadingZero) {
    struct Case {
        float left;
        const char* shows;
    } cases[] = {{80, "Time 1:20"}, {69.5f, "Time 1:09"}, {9.9f, "Time 0:09"}, {600, "Time 10:00"}, {0.4f, "Time 0:00"}};
    for (const Case& c : cases) EXPECT_EQ(countdown_text("Time", c.left), c.shows) << c.left;
}

TEST_F(Timers, ACountdownRunsOutWithTheWarningOnceAndFalseAtTheEnd) {
    Timer_manager t = manager();
    EXPECT_FALSE(t.Update_timer()) << "never started reads as run out";
    t.StartTimer(true, 80);
    EXPECT_EQ(text->text, "Time 1:20");
    int warnings = 0;
    bool running = true;
    // Stays at -1 if the count never lands on 40, so the fill check below fails instead of passing
    // by chance.
    float fill_at_40 = -1;
    while (running) {
        app.step(0.25f);
        // The state is read before and after the update so that entering Time_gone is counted, not
        // the frames spent in it.
        const bool was = warning->GetCurrentAnimatorStateInfo(0).IsName("Time_gone");
        running = t.Update_timer();
        if (!was && warning->GetCurrentAnimatorStateInfo(0).IsName("Time_gone")) ++warnings;
        // Steps of 0.25 are exact in binary, so 80 less 160 steps is exactly 40 and a plain
        // equality can catch it. Half of 80 is left there, hence a fill of 0.5.
        if (t.time_count == 40) fill_at_40 = bar->fill_amount();
    }
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(text->text, "Time 0:00");
    EXPECT_EQ(t.time_count, 0);
    EXPECT_FALSE(t.isStartTimer);
    EXPECT_FLOAT_EQ(fill_at_40, 0.5f);
    EXPECT_EQ(bar->fill_amount(), 0);
    EXPECT_EQ(bar->color.g, 0);
}

// Timer_manager keeps its start value when time is added. From 75 of 80, adding 10 gives 85
// against 80, and one frame later 84.75 / 80 is clamped to a full bar. Removing 2.5 gives 72.5,
// then 72.25 / 80.
TEST_F(Timers, AddedAndRemovedTimeMoveTheCountAndShowThePopup) {
    struct Case {
        float start, change;
        bool add;
        float left_after, start_after;
        const char* popup;
        float bar_after;  // after one more frame of 0.25 s
    } cases[] = {
        {80, 10, true, 85, 80, "+10", 1},          // five seconds in: the bar stays full above the start value
        {80, 2.5f, false, 72.5f, 80, "-2.5", 72.25f / 80},
        {0, 10, true, 10, 0, "+10", 1},            // started at 0: a float division, clamped
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popup);
        Timer_manager t = manager();
        t.StartTimer(true, c.start);
        if (c.start > 0) {
            app.step(5);  // the frame is capped at 1/3 s
            // One step cannot pass five seconds, so the count is written directly.
            t.time_count = c.start - 5;
        }
        if (c.add) t.Add_time(c.change);
        else t.Remove_time(c.change);
        EXPECT_FLOAT_EQ(t.time_count, c.left_after);
        EXPECT_EQ(t.start_value(), c.start_after);
        EXPECT_EQ(popup_text->text, c.popup);
        EXPECT_TRUE(popup->GetCurrentAnimatorStateInfo(0).IsName("add"));
        // Set for every row, so that the next update does not depend on what a start from 0 left
        // in the flag.
        t.isStartTimer = true;
        app.step(0.25f);
        EXPECT_TRUE(t.Update_timer());
        EXPECT_NEAR(bar->fill_amount(), c.bar_after, 1e-5f);
    }
}

TEST_F(Timers, TheLabelComesFromTheKeyOrFromTimeWhenThereIsNone) {
    Timer_manager t = manager();
    t.StartTimer(true, 5);
    EXPECT_EQ(t.st_timer, "Time");
    // The label is resolved in StartTimer, so the key is set before the second start, which then
    // shows the localized word.
    t.key_localize_text_timer = "timer_pizza";
    t.StartTimer(true, 5);
    EXPECT_EQ(text->text, "Pizza 0:05");
}

struct TimerWidget : Timers {
    Timer_UI* widget = nullptr;
    int calls = 0;
    // The base SetUp must run first, since the widget borrows its label, bar and popup. The
    // callback is registered without an owner here.
    void SetUp() override {
        Timers::SetUp();
        widget = app.create_object("Timer_widget")->add_component<Timer_UI>();
        widget->text_timer = text;
        widget->time_line = bar;
        widget->anim_parent = animator("Widget");
        widget->anim_add_time = popup;
        widget->text_add_time = popup_text;
        widget->st_timer = "Fare";
        widget->SetCAllbackTimerGone([this] { ++calls; });
        app.step();
    }
};

// Three seconds outlast the two-second timer; the extra second shows that a finished timer does
// not call again.
TEST_F(TimerWidget, ShowsItselfCountsDownAndCallsBackOnce) {
    widget->StartTimer(true, 2);
    EXPECT_EQ(text->text, "Fare 0:02") << "without a key the scene's label stays";
    EXPECT_TRUE(widget->anim_parent->GetCurrentAnimatorStateInfo(0).IsName("Message_Enable"));
    app.run_game_seconds(3, 0.1f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(text->text, "Fare 0:00");
    app.run_game_seconds(1, 0.1f);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimerWidget, APausedTimerKeepsItsTimeAndCallsNothing) {
    widget->StartTimer(true, 1);
    widget->Pause(true);
    app.run_game_seconds(3, 0.1f);
    EXPECT_EQ(widget->time_count, 1);
    EXPECT_EQ(calls, 0);
    widget->Pause(false);
    app.run_game_seconds(1.5f, 0.1f);
    EXPECT_EQ(calls, 1);
}

// Unlike Timer_manager, Timer_UI lifts its maximum to the new count: 75 + 10 makes it 85, not 90.
// Taking 20 away leaves 65 of 85. The popup also plays a different state for each direction.
TEST_F(TimerWidget, AddedTimeRaisesTheStartValueAndRemovedTimeDoesNot) {
    widget->StartTimer(true, 80);
    widget->time_count = 75;
    widget->Add_time(10);
    EXPECT_EQ(widget->time_count_max, 85);
    EXPECT_EQ(popup_text->text, "+10");
    EXPECT_TRUE(popup->GetCurrentAnimatorStateInfo(0).IsName("Play"));
    widget->Remove_time(20);
    EXPECT_EQ(widget->time_count_max, 85);
    EXPECT_EQ(widget->time_count, 65);
    EXPECT_TRUE(popup->GetCurrentAnimatorStateInfo(0).IsName("add"));
}

TEST_F(TimerWidget, ACallbackWhoseOwnerIsGoneIsNotCalled) {
    GameObject* job = app.create_object("Job");
    Component* owner = job->add_component<Timer_UI>();
    // Replaces the callback from SetUp and ties the new one to a component of another object. Once
    // that object is destroyed the call is dropped, yet the timer still runs out and stops.
    widget->SetCAllbackTimerGone([this] { ++calls; }, owner);
    widget->StartTimer(true, 0.5f);
    app.destroy(job);
    app.run_game_seconds(1, 0.1f);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(widget->isStartTimer);
}

TEST_F(Timers, TheSimpleGateOpensAtTheFirstCallAndThenEveryPeriod) {
    Timer_simple gate(2);
    app.step(0.1f);
    std::vector<float> opened;
    for (int i = 0; i < 60; ++i) {
        // UpdateTimer returns false when the gate is open. Each opening is noted as the frame
        // index times the 0.1 s step.
        if (!gate.UpdateTimer()) opened.push_back(static_cast<float>(i) * 0.1f);
        app.step(0.1f);
    }
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_NEAR(opened[0], 0, 1e-4);
    // Openings fall on whole frames, so the slip can grow with each period and the third opening
    // gets a wider tolerance.
    EXPECT_NEAR(opened[1], 2.1f, 0.15f);
    EXPECT_NEAR(opened[2], 4.2f, 0.25f);
}

TEST_F(Timers, ACounterShowsTheCountPassedAndFillsItsBarWithTheSum) {
    auto* counter = app.create_object("Counter")->add_component<Counter_UI>();
    counter->text_count = text;
    counter->image_capacityLine = bar;
    counter->maxCapacity = 10;
    counter->keyLocalize_string_first = "counter_boxes";
    counter->string_last = " pcs";
    counter->isVisualize_addCount = true;
    counter->text_addCount = popup_text;
    counter->anim_addCount = popup;
    // The fields were filled after the component was added, so it is switched off and on to show
    // the starting text with them.
    counter->set_enabled(false);
    counter->set_enabled(true);
    EXPECT_EQ(text->text, "Boxes:0 pcs");
    counter->AddCount(3);
    counter->AddCount(3);
    // The label shows the last amount passed, 3, while the bar shows the sum, 6 of 10. Adding 20
    // more makes 26, and the fill is clamped to 1.
    EXPECT_EQ(text->text, "Boxes:3 pcs");
    EXPECT_EQ(popup_text->text, "+3 pcs");
    EXPECT_FLOAT_EQ(bar->fill_amount(), 0.6f);
    EXPECT_FLOAT_EQ(bar->color.g, 0.48f);
    counter->AddCount(20);
    EXPECT_EQ(bar->fill_amount(), 1);
}

}  // namespace
