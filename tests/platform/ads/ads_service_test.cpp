/*
 * Drives ads through their whole life inside a running App and checks which events they raise, in
 * which order, and which panels stand in the scene. An ad is made by the service, told to load,
 * answers after about a second of frames, and is then shown, except a banner, which shows itself.
 * Panels come and go as frames run, so the tests step the app between a call and the check of its
 * effect. Settings decide how an interstitial's load ends and where the link leads. They outlive a
 * single test, so the fixture puts them back after each one.
 */
#include "platform/ads/AdsService.hpp"
#include "platform/ads/HouseAdPanel.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/input/Application.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

#include <gtest/gtest.h>

using namespace qn;

namespace {

// What an ad raised, in order.
struct Heard {
    std::vector<std::string> events;
    // The handlers capture this object by address, so it must stay where it is and outlive the
    // ad's events, or have its handlers cleared first.
    void listen(AdUnit& ad) {
        ad.loaded.subscribe([this] { events.push_back("loaded"); });
        ad.failed_to_load.subscribe([this](const std::string& m) { events.push_back("failed: " + m); });
        ad.opening.subscribe([this] { events.push_back("opening"); });
        ad.started.subscribe([this] { events.push_back("started"); });
        ad.rewarded.subscribe([this](const AdReward& r) { events.push_back("rewarded " + r.type); });
        ad.closed.subscribe([this] { events.push_back("closed"); });
        ad.left_application.subscribe([this] { events.push_back("left"); });
    }
};

struct Ads : ::testing::Test {
    App app{{.seed = 1, .echo_log = false}};
    void SetUp() override {
        register_platform_classes();
        log_capture::clear();
    }
    // Settings are static, so a fill or link chosen by one test would otherwise carry over into
    // the next.
    void TearDown() override { Settings::reset(); }
    AdsService& ads() { return AdsService::current(); }
    GameObject* panel(const char* name) { return app.find(std::string(name) + "(Clone)"); }
    // Presses a button on an open panel. A failed ASSERT leaves only this helper, not the calling
    // test, so the checks after a tap still run.
    void tap(const char* panel_name, const char* button) {
        GameObject* p = panel(panel_name);
        ASSERT_TRUE(p) << panel_name;
        // The lookup gives null for an unknown path, so it is tested before its object is taken. A
        // misspelt button then fails with its name rather than crashing.
        GameObject* b = p->transform()->find(button) ? p->transform()->find(button)->game_object() : nullptr;
        ASSERT_TRUE(b) << button;
        b->get_component<Button>()->press();
    }
};

TEST_F(Ads, ALoadAnswersAfterItsTimeAsTheFillSettingSays) {
    struct Case {
        const char* fill;
        const char* heard;
    } cases[] = {
        {"fill", "loaded"}, {"no fill", "failed: No fill"}, {"error", "failed: Network Error"}, {"lots", "loaded"}};
    // A fill value that is none of the known ones loads as "fill" does and leaves a line in the
    // log, which the check after the loop looks for.
    for (const Case& c : cases) {
        Settings::set("ads_interstitial_fill", c.fill);
        auto ad = ads().create_interstitial("unit");
        Heard heard;
        heard.listen(*ad);
        ad->load({});
        EXPECT_TRUE(heard.events.empty()) << "never inside the caller's call";
        EXPECT_TRUE(ad->is_loading());
        app.run_frames(30);  // half of the second a load takes
        EXPECT_TRUE(heard.events.empty()) << c.fill;
        // 30 and 32 frames make 62, at 60 a second just over the second. Comparing the whole list
        // also shows that a load answers once only.
        app.run_frames(32);
        EXPECT_EQ(heard.events, std::vector<std::string>{c.heard}) << c.fill;
        EXPECT_EQ(ad->is_loaded(), std::string(c.heard) == "loaded") << c.fill;
    }
    EXPECT_TRUE(log_capture::contains("the setting ads_interstitial_fill is 'lots'"));
}

TEST_F(Ads, AnInterstitialClosesOnlyAfterItsWaitAndIsUsedUp) {
    auto ad = ads().create_interstitial("unit");
    Heard heard;
    heard.listen(*ad);
    // Showing before any load raises no event, only a log line: the list checked further down
    // starts with "loaded".
    ad->show();
    EXPECT_TRUE(log_capture::contains("Ads: the interstitial is not loaded; nothing is shown"));
    ad->load({});
    app.run_frames(61);
    ad->show();
    app.step();
    ASSERT_TRUE(panel("House_interstitial"));
    EXPECT_EQ(heard.events, (std::vector<std::string>{"loaded", "opening"}));
    EXPECT_FALSE(panel("House_interstitial")->transform()->find("Button_close")->game_object()->active_self());
    ad->close_tapped();  // too early: ignored
    // The early tap would take effect, if at all, as frames run, so two pass before the ad is
    // found still showing.
    app.run_frames(2);
    EXPECT_TRUE(ad->is_showing());
    EXPECT_EQ(
        panel("House_interstitial")->transform()->find("Frame/Countdown")->game_object()->get_component<Text>()->text,
        "You can close this in 3 s");
    // The wait is counted in game time. Before it ends the close button is inactive, after it a
    // press works.
    app.run_game_seconds(3);
    tap("House_interstitial", "Button_close");
    app.run_frames(2);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"loaded", "opening", "closed"}));
    EXPECT_FALSE(panel("House_interstitial"));
    EXPECT_FALSE(ad->is_loaded());
}

// The city's ad moments come every few minutes whether or not the last panel was closed: each would
// lay a new panel over the one still open.
TEST_F(Ads, AFullScreenAdIsNotShownOverAnotherStillOnShow) {
    // Counts panels of every kind by the start of their name, so a second panel of the same kind
    // is found too, which a lookup by name would miss.
    const auto panels = [&] {
        int n = 0;
        for (Transform* root : app.roots())
            if (root->game_object()->name().starts_with("House_")) ++n;
        return n;
    };
    auto first = ads().create_interstitial("unit");
    auto second = ads().create_interstitial("unit");
    auto video = ads().rewarded_video();
    first->load({});
    second->load({});
    video->load({}, "video-unit");
    app.run_frames(61);
    first->show();
    second->show();  // the same frame: the first is asked, not yet drawn
    app.step();
    video->show();
    app.run_frames(2);
    EXPECT_EQ(panels(), 1);
    EXPECT_TRUE(first->is_showing());
    // A refused show does not use up the load, so the same ad can be shown later without loading
    // again.
    EXPECT_TRUE(second->is_loaded()) << "kept for the next moment";
    EXPECT_TRUE(video->is_loaded());
    EXPECT_TRUE(log_capture::contains("Ads: interstitial 'unit' not shown: the interstitial is still on show"));
    EXPECT_TRUE(log_capture::contains("Ads: rewarded video 'video-unit' not shown: the interstitial is still on show"));

    // A holder that let its ad go does not free the screen: the panel is still there.
    first->destroy();
    first.reset();
    // Still refused, although the first ad is destroyed and its last pointer here is gone: it is
    // the open panel that holds the screen.
    second->show();
    app.step();
    EXPECT_TRUE(second->is_loaded());
    app.run_game_seconds(3);
    tap("House_interstitial", "Button_close");
    app.run_frames(2);
    EXPECT_EQ(panels(), 0);
    // Once the panel is closed, the ad refused twice shows from its first load.
    second->show();
    app.step();
    EXPECT_TRUE(second->is_showing());
    EXPECT_EQ(panels(), 1);
}

// Runs one shared video three times. 5.1 s of watching earns the reward, while 2 s, or leaving
// through the link after 1 s, still closes the ad but pays nothing.
TEST_F(Ads, ARewardedVideoPaysOnlyWhenWatchedToTheEnd) {
    Settings::set("ads_house_url", "https://example.org/quennel");
    struct Case {
        const char* how;
        float watch_seconds;
        const char* button;
        std::vector<std::string> heard;
    } cases[] = {
        {"to the end", 5.1f, "Button_close", {"loaded", "opening", "started", "rewarded coins", "closed"}},
        {"closed early", 2, "Button_close", {"loaded", "opening", "started", "closed"}},
        {"left for the link", 1, "Button_more", {"loaded", "opening", "started", "left", "closed"}},
    };
    for (const Case& c : cases) {
        auto video = ads().rewarded_video();
        EXPECT_EQ(video, ads().rewarded_video()) << "one for the whole run";
        Heard heard;
        heard.listen(*video);
        video->load({}, "video-unit");
        app.run_frames(61);
        video->show();
        app.run_game_seconds(c.watch_seconds);
        tap("House_rewarded_video", c.button);
        app.run_frames(2);
        EXPECT_EQ(heard.events, c.heard) << c.how;
        EXPECT_FALSE(video->is_showing()) << c.how;
        // The video outlives this round but the recorder does not. Without clearing, the next
        // round's events would call into a recorder that is gone.
        video->loaded.clear();
        video->failed_to_load.clear();
        video->opening.clear();
        video->started.clear();
        video->rewarded.clear();
        video->closed.clear();
        video->left_application.clear();
    }
    // Only the last case presses the link button, so its address is the latest one opened.
    EXPECT_EQ(Application::opened_urls().back(), "https://example.org/quennel");
}

TEST_F(Ads, AnAdOnShowOutlivesItsHolderAndTheSceneButADestroyedOneIsSilent) {
    auto ad = ads().create_interstitial("unit");
    Heard heard;
    heard.listen(*ad);
    ad->load({});
    app.run_frames(61);
    ad->show();
    app.step();
    std::weak_ptr<AdUnit> weak = ad;
    // Drops the test's only owning pointer while the panel is open. The weak pointer watches the
    // ad without keeping it alive.
    ad.reset();
    app.destroy_all_objects();  // a scene change
    app.step();
    ASSERT_TRUE(panel("House_interstitial")) << "the panel is made again";
    app.run_game_seconds(3);
    tap("House_interstitial", "Button_close");
    app.run_frames(2);
    EXPECT_EQ(heard.events.back(), "closed");
    ASSERT_FALSE(weak.expired()) << "kept for reuse";
    EXPECT_TRUE(weak.lock()->is_destroyed()) << "let go and closed: gone for its caller";

    auto other = ads().create_interstitial("unit");
    Heard silent;
    silent.listen(*other);
    other->load({});
    // Destroyed in the middle of its load, the ad raises neither success nor failure, though 70
    // frames take it past the time to answer.
    other->destroy();
    app.run_frames(70);
    EXPECT_TRUE(silent.events.empty());
}

TEST_F(Ads, AnAdLetGoFallsSilentAndANewOneReusesItsStorageFresh) {
    Settings::set("ads_interstitial_fill", "no fill");
    auto first = ads().create_interstitial("first-unit");
    Heard old;
    old.listen(*first);
    first->load({});
    // Kept only to compare addresses later; it is not read through, since the ad behind it has
    // been let go.
    const AdUnit* storage = first.get();
    first.reset();  // let go while loading, never destroyed
    app.run_frames(70);
    EXPECT_TRUE(old.events.empty());

    // The first load ran under "no fill" and this one runs under "fill", so an answer left over
    // from the old ad would show as a failure.
    Settings::set("ads_interstitial_fill", "fill");
    auto held = ads().create_interstitial("second-unit");
    ASSERT_EQ(held.get(), storage);
    EXPECT_EQ(held->unit_id(), "second-unit");
    EXPECT_FALSE(held->is_destroyed() || held->is_loading() || held->is_loaded());
    // The old listener was not unsubscribed by hand, so a count of zero shows that reuse itself
    // drops the former handlers.
    EXPECT_EQ(held->loaded.handler_count() + held->failed_to_load.handler_count(), 0u);
    Heard heard;
    heard.listen(*held);
    held->load({});
    auto other = ads().create_interstitial("third-unit");
    EXPECT_NE(other.get(), held.get()) << "a held ad is never handed out again";
    app.run_frames(70);
    EXPECT_EQ(heard.events, std::vector<std::string>{"loaded"});
    EXPECT_TRUE(old.events.empty());
    EXPECT_TRUE(held->is_loaded());
}

TEST_F(Ads, ABannerShowsItselfWhereItWasPlaced) {
    auto banner = ads().create_banner("banner-unit", {320, 50}, AdPosition::TopLeft);
    Heard heard;
    heard.listen(*banner);
    banner->load({});
    app.run_frames(62);
    EXPECT_EQ(heard.events, std::vector<std::string>{"loaded"});
    GameObject* p = panel("House_banner");
    ASSERT_TRUE(p);
    auto* bar = dynamic_cast<RectTransform*>(p->transform()->get_child(0));
    ASSERT_TRUE(bar);
    const Rect r = bar->screen_rect();
    EXPECT_FLOAT_EQ(r.x, 0);
    // The rectangle's y is its lower edge and grows upwards: y plus height equal to 1080 puts the
    // banner's top at the top of the screen.
    EXPECT_FLOAT_EQ(r.y + r.height, 1080);
    EXPECT_FLOAT_EQ(r.width, 320);
    banner->destroy();
    app.run_frames(2);
    EXPECT_FALSE(panel("House_banner"));
}

}  // namespace
