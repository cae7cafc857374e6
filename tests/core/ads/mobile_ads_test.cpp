/*
 * Drives the advertising wrapper on a main camera through requests, loading, showing and rewards,
 * with the ad service configured from Settings. The tests call the wrapper's methods, let game
 * time pass so that loads and videos finish, then read the log, the on-screen text and the stored
 * money. Order matters throughout: an ad must be requested and given time to load before it can be
 * shown. Settings and the AdsBuild reference are static, so the tests also cover what happens when
 * one scene's wrapper gives way to the next.
 */
#include "core/ads/MobileAdsScr.hpp"
#include "core/hub/UI_element.hpp"
#include "core/register.hpp"
#include "core/widgets/DebugUI.hpp"
#include "platform/ads/AdsService.hpp"
#include "platform/ads/HouseAdPanel.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/register.hpp"
#include "platform/render/Camera.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

#include <gtest/gtest.h>

using namespace qn;

namespace {

struct Wrapper : ::testing::Test {
    App app{{.seed = 5, .echo_log = false}};
    GameObject* cam = nullptr;
    MobileAdsScr* ads = nullptr;
    Text* screen_log = nullptr;

    void SetUp() override {
        register_platform_classes();
        register_core_classes();
        log_capture::clear();
    }
    // Settings outlive the fixture; without the reset a fill of "no fill" or a reward of 7 would
    // leak into the next test.
    void TearDown() override { Settings::reset(); }

    // A main camera with the wrapper and the on-screen log; with the hub that a reward pays through.
    void make(bool test_mode = false, bool with_hub = false) {
        cam = app.create_object("Main Camera");
        cam->set_tag("MainCamera");
        cam->add_component<Camera>();
        GameObject* log_go = app.create_object_with_transform("Debug", ClassRegistry::of<RectTransform>());
        screen_log = log_go->add_component<Text>();
        // The fields are assigned before end_build() and the first frame. Test mode later finds
        // sample identifiers in place of "scene-interstitial", so the wrapper must choose them
        // after these assignments.
        app.begin_build();
        log_go->add_component<DebugUI>()->text = screen_log;
        if (with_hub) cam->add_component<UI_element>();
        ads = cam->add_component<MobileAdsScr>();
        ads->appId_Interstitial = "scene-interstitial";
        ads->test = test_mode;
        app.end_build();
        app.step();
    }
    void loaded_interstitial() {
        ads->RequestInterstitial();
        // 1.1 game seconds are enough for a load to finish; showing right after the request would
        // log "not ready yet".
        app.run_game_seconds(1.1f);
    }
};

TEST_F(Wrapper, ShowingAnInterstitialNeedsOneRequestedAndLoaded) {
    make();
    EXPECT_EQ(MobileAdsScr::AdsBuild.get(), ads);
    // Drops anything logged while the scene was built, so the check for an empty log concerns
    // ShowInterstitial() alone.
    log_capture::clear();
    ads->ShowInterstitial();  // none requested yet
    EXPECT_TRUE(log_capture::lines().empty());
    ads->RequestInterstitial();
    ads->ShowInterstitial();
    EXPECT_TRUE(log_capture::contains("Interstitial is not ready yet"));
    // A weak pointer, so the test itself does not keep the first ad alive. The check below accepts
    // both outcomes: the object is freed, or something still holds it but it is marked destroyed.
    std::weak_ptr<AdUnit> first = ads->current_interstitial();
    ads->RequestInterstitial();
    EXPECT_TRUE(first.expired() || first.lock()->is_destroyed()) << "a second request replaces the first";
    app.run_game_seconds(1.1f);
    // Two requests were made but one load is reported, so the replaced ad stays silent.
    EXPECT_EQ(log_capture::count("HandleInterstitialLoaded event received"), 1);
    ads->ShowInterstitial();
    app.step();
    EXPECT_TRUE(log_capture::contains("HandleInterstitialOpened event received"));
    EXPECT_TRUE(app.find("House_interstitial(Clone)"));
}

TEST_F(Wrapper, EveryEventWritesItsLinesToTheLogAndTheScreen) {
    Settings::set("ads_house_url", "https://example.org/q");
    make();
    loaded_interstitial();
    ads->ShowInterstitial();
    app.step();
    app.find("House_interstitial(Clone)")->get_component<HouseAdPanel>()->Button_more();
    app.step();
    // Set after the first interstitial was loaded and shown, so the failure hits just the second
    // request and one test can see both outcomes.
    Settings::set("ads_interstitial_fill", "no fill");
    ads->RequestInterstitial();
    app.run_game_seconds(1.1f);
    for (const char* line :
         {"HandleInterstitialLoaded event received", "HandleInterstitialOpened event received",
          "HandleInterstitialLeftApplication event received", "HandleInterstitialClosed event received",
          "HandleInterstitialFailedToLoad event received with message: No fill"})
        EXPECT_TRUE(log_capture::contains(line)) << line;
    // The screen puts the newest line on top, the reverse of the order of events. Its wording
    // differs from the log's: the close event reads "HandleInterstitialLoaded event closed". The
    // comparison is exact, down to the final newline.
    EXPECT_EQ(screen_log->text,
              "HandleInterstitialFailedToLoad event received with message: No fill\n"
              "HandleInterstitialLoaded event closed\n"
              "HandleInterstitialLoaded left application\n"
              "HandleInterstitialOpened event opened\n"
              "HandleInterstitialLoaded event received\n");
}

TEST_F(Wrapper, AWatchedVideoPays250WhateverTheServiceReports) {
    // The service reports 7 coins, and the log repeats that number, but the payment is fixed: 100
    // + 250 = 350, not 107.
    Settings::set("ads_reward_amount", 7);
    Settings::set("ads_rewarded_video_seconds", 1);
    make(false, true);
    Prefs::set_int("player_money", 100);
    ads->ShowRewardBasedVideo();
    EXPECT_TRUE(log_capture::contains("Reward based video ad is not ready yet"));
    ads->RequestRewardBasedVideo();
    app.run_game_seconds(1.1f);
    ads->ShowRewardBasedVideo();
    // The video lasts one game second by the setting above, so 1.2 seconds carry it past its end
    // and the reward.
    app.run_game_seconds(1.2f);
    EXPECT_TRUE(log_capture::contains("HandleRewardBasedVideoRewarded event received for 7 coins"));
    EXPECT_EQ(Prefs::get_int("player_money"), 350);
    for (const char* line :
         {"HandleRewardBasedVideoLoaded event received", "HandleRewardBasedVideoOpened event received",
          "HandleRewardBasedVideoStarted event received"})
        EXPECT_TRUE(log_capture::contains(line)) << line;
}

TEST_F(Wrapper, TheNextScenesWrapperAloneHearsTheSharedVideo) {
    Settings::set("ads_rewarded_video_seconds", 1);
    make(false, true);
    app.destroy(cam);
    // After this frame the destroyed wrapper must be gone from AdsBuild, before the second scene
    // sets its own.
    app.step();
    EXPECT_FALSE(MobileAdsScr::AdsBuild);
    make(false, true);
    EXPECT_NE(MobileAdsScr::AdsBuild.get(), nullptr);
    // Starting from 0 makes a double payment visible: if the first wrapper still listened to the
    // shared video, the total would be 500 instead of 250.
    Prefs::set_int("player_money", 0);
    ads->RequestRewardBasedVideo();
    app.run_game_seconds(1.1f);
    ads->ShowRewardBasedVideo();
    app.run_game_seconds(1.2f);
    EXPECT_EQ(Prefs::get_int("player_money"), 250) << "paid once, not once per scene seen";
}

TEST_F(Wrapper, TheRequestAndTheIdentifiersComeFromTheSettings) {
    Settings::set("ads_rewarded_video_id", "set-video");
    Settings::set("ads_sample_interstitial_id", "sample-i");
    Settings::set("ads_sample_rewarded_video_id", "sample-v");
    Settings::set("ads_sample_banner_id", "sample-b");
    Settings::set("ads_test_device_id", "0123456789abcdef0123456789ABCDEF");
    make();
    // Outside test mode the sample identifiers are ignored: the interstitial keeps the scene's
    // value and the video takes the one from the settings.
    EXPECT_EQ(ads->appId_Interstitial, "scene-interstitial");
    EXPECT_EQ(ads->appId_RewardedVideo, "set-video");
    const AdRequest r = ads->CreateAdRequest();
    EXPECT_EQ(r.describe(),
              "test devices SIMULATOR, 0123456789abcdef0123456789ABCDEF; keywords game; gender male; "
              "birthday 1985-01-01; not child-directed; extra color_bg=9B30FF");
    // CreateAdRequest() reads the setting at each call, so no new wrapper is needed. The 32 hex
    // digits above were accepted in mixed case; this value is left out and SIMULATOR remains.
    Settings::set("ads_test_device_id", "not-a-device");
    EXPECT_EQ(ads->CreateAdRequest().test_devices, std::vector<std::string>{"SIMULATOR"});

    // The old camera goes first, so that the test-mode wrapper is the one in the scene.
    // "set-video" is still set, yet the sample identifier must win over it.
    app.destroy(cam);
    app.step();
    make(true);
    EXPECT_EQ(ads->appId_Interstitial, "sample-i") << "test mode ignores the scene's identifiers";
    EXPECT_EQ(ads->appId_RewardedVideo, "sample-v");
    EXPECT_EQ(ads->appId_Baner, "sample-b");
}

}  // namespace
