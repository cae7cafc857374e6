/*
 * Walks the hub's ad timing through simulated game time: the interstitial countdown, the
 * free-money offer and the payment for a rewarded video. The fixture builds a new app for each
 * test, so time starts over and the absolute moments given to until() hold. A test steps to either
 * side of a due moment and reads the widgets, the log or the stored money there.
 */
#include "core/ads/MobileAdsScr.hpp"
#include "core/hub/UI_element.hpp"
#include "core/register.hpp"
#include "platform/ads/HouseAdPanel.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/register.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

#include <gtest/gtest.h>

using namespace qn;

namespace {

// The hub with its ad widgets and the ads wrapper on the city's main camera.
struct AdMoments : ::testing::Test {
    App app{{.seed = 9, .echo_log = false}};
    UI_element* hub = nullptr;
    Text* countdown = nullptr;
    GameObject* button = nullptr;
    Image* fill = nullptr;

    // The hub gets its widget references between begin_build() and end_build(), so they are in
    // place when the scene is finished. The countdown and the button start hidden; otherwise the
    // checks that they appear would pass from the outset.
    void SetUp() override {
        register_platform_classes();
        register_core_classes();
        log_capture::clear();
        Prefs::set_int("player_money", 1000);
        GameObject* cam = app.create_object("Main Camera");
        cam->set_tag("MainCamera");
        cam->add_component<Camera>();
        countdown = widget("Ads_countdown")->add_component<Text>();
        countdown->game_object()->set_active(false);
        button = widget("Button_free_money");
        button->set_active(false);
        fill = widget("Fill")->add_component<Image>();
        app.begin_build();
        cam->add_component<MobileAdsScr>();
        hub = cam->add_component<UI_element>();
        hub->TextAdsThroungh = countdown;
        hub->ButtonTakeMoney = button;
        hub->TimeFreeMoney = fill;
        app.end_build();
    }
    void TearDown() override { Settings::reset(); }
    GameObject* widget(const char* name) {
        return app.create_object_with_transform(name, ClassRegistry::of<RectTransform>());
    }
    // Runs the game on to `t` seconds of game time since the scene started.
    void until(float t) {
        // A moment already passed runs nothing. Steps are 0.1 s long, so the tests look a little
        // before and after a due moment, not exactly at it.
        const float left = t - Time::time();
        if (left > 0) app.run_game_seconds(left, 0.1f);
    }
    bool counting() const { return countdown->game_object()->active_self(); }
};

TEST_F(AdMoments, AnInterstitialFollowsAFiveSecondCountdownEveryFiveMinutes) {
    until(299.8f);
    EXPECT_FALSE(counting());
    until(300.2f);
    ASSERT_TRUE(counting());
    EXPECT_EQ(countdown->text, "Ads through 5 sec.");
    until(303);
    EXPECT_EQ(countdown->text, "Ads through 2 sec.");
    EXPECT_FALSE(log_capture::contains("HandleInterstitialOpened event received"));
    until(305.3f);
    EXPECT_FALSE(counting());
    EXPECT_TRUE(log_capture::contains("HandleInterstitialOpened event received"));
    EXPECT_TRUE(app.find("House_interstitial(Clone)"));
    // The interval counts from the start of the countdown: 300 + 300 = 600. Counted from the ad's
    // opening at about 305, the text would not be back at 600.3.
    until(599.8f);
    EXPECT_FALSE(counting());
    until(600.3f);
    EXPECT_TRUE(counting()) << "the next one five minutes after the last";
}

TEST_F(AdMoments, TheFreeMoneyButtonWaitsAMinuteThenThreeAfterEachPress) {
    app.step();
    EXPECT_NEAR(fill->fill_amount(), 1 - 60.0f / 180, 0.01f) << "the first wait fills from two thirds";
    until(30);
    EXPECT_NEAR(fill->fill_amount(), 1 - 30.0f / 180, 0.01f);
    until(59.8f);
    EXPECT_FALSE(button->active_self());
    until(60.2f);
    EXPECT_TRUE(button->active_self());
    EXPECT_TRUE(log_capture::contains("Ads: rewarded video '"));
    // A press shortly before the interstitial due at 300 restarts both waits: the button returns
    // at 290 + 180 = 470 and the countdown at 290 + 300 = 590, not 600.
    until(290);
    hub->ShowAdsTakeMoney();
    EXPECT_FALSE(button->active_self());
    until(469.8f);
    EXPECT_FALSE(button->active_self());
    until(470.2f);
    EXPECT_TRUE(button->active_self());
    EXPECT_FALSE(counting()) << "the press at 290 moved the interstitial on";
    until(589.8f);
    EXPECT_FALSE(counting());
    until(590.2f);
    EXPECT_TRUE(counting());
}

TEST_F(AdMoments, PausedTheMomentsStandStill) {
    until(50);
    app.set_time_scale(0);
    // These 600 steps of 0.1 s make a minute of frames, enough to reach the offer if it ignored
    // the time scale. Game time stays at 50, so 10 s of waiting remain.
    for (int i = 0; i < 600; ++i) app.step(0.1f);
    EXPECT_FALSE(button->active_self());
    EXPECT_FALSE(counting());
    app.set_time_scale(1);
    until(60.2f);
    EXPECT_TRUE(button->active_self());
}

TEST_F(AdMoments, OnlyAVideoWatchedToTheEndPays250) {
    struct Case {
        const char* how;
        const char* fill;
        float close_after;  // seconds into the video; 0: not closed by hand
        int paid;
    } cases[] = {{"watched", "fill", 0, 250}, {"closed early", "fill", 2, 0}, {"failed to load", "no fill", 0, 0}};
    float at = 60.2f;
    for (const Case& c : cases) {
        // Set before the offer is due, so that the load for this case already meets it.
        Settings::set("ads_rewarded_video_fill", c.fill);
        until(at);
        ASSERT_TRUE(button->active_self()) << c.how;
        until(at + 1.5f);  // the video loads meanwhile
        // Reset right before the press, so that the payment of an earlier case is not counted.
        Prefs::set_int("player_money", 1000);
        log_capture::clear();
        hub->ShowAdsTakeMoney();
        if (c.close_after > 0) {
            until(at + 1.5f + c.close_after);
            app.find("House_rewarded_video(Clone)")->get_component<HouseAdPanel>()->Button_close();
        }
        until(at + 8);
        EXPECT_EQ(Prefs::get_int("player_money"), 1000 + c.paid) << c.how;
        if (std::string(c.fill) != "fill") {
            EXPECT_TRUE(log_capture::contains("Reward based video ad is not ready yet"));
        }
        // A panel left open would be found under the same name in the next case; the failed load
        // may have none.
        GameObject* panel = app.find("House_rewarded_video(Clone)");
        if (panel) panel->get_component<HouseAdPanel>()->Button_close();
        at += 181.7f;  // pressed 1.5 s after the offer; offered again 180 s after the press
    }
}

}  // namespace
