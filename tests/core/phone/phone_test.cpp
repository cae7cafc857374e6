/*
 * Tests the HUD and the phone it opens, from pausing the game and handing the cameras back to
 * counting openings, moving between apps, delivering messages and drawing the vehicle gauges. The
 * fixture builds a small scene, wires the HUD's references by hand and steps one frame, which
 * leaves the player on foot with the phone closed. The tests then call the HUD's button methods,
 * run frames where a routine has to finish, and read back active flags, cameras, the time scale,
 * saved prefs and the log. Message ids are positions in the messages app's list, and their states
 * live in prefs under one key per entry.
 */
#include "core/ads/MobileAdsScr.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/phone/App_SMS.hpp"
#include "core/phone/SMS.hpp"
#include "core/register.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/anim/AnimatorController.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/engine/Time.hpp"
#include "platform/input/Application.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/register.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/cameras/VehicleCamera.hpp"

#include <gtest/gtest.h>

using namespace qn;

namespace {

// The main camera with the orbit and vehicle cameras, the HUD's two control panels and a phone with its
// home screen, apps and a messages list of five entries.
struct Phone : ::testing::Test {
    App app{{.seed = 5, .echo_log = false}};
    GameObject *cam = nullptr, *player = nullptr, *on_foot = nullptr, *driving = nullptr, *phone = nullptr;
    GameObject *home = nullptr, *sms_app = nullptr, *stats_app = nullptr, *cover = nullptr, *badge = nullptr;
    GameUI* hud = nullptr;
    UI_element* hub = nullptr;
    PlayerCamera* orbit = nullptr;
    VehicleCamera* vehicle = nullptr;
    Camera* main = nullptr;
    Text* clock = nullptr;
    // Holds the entries in the same order as the app's own list, so an index here is also the
    // message id.
    std::vector<SMS*> messages;

    GameObject* obj(const char* name, GameObject* parent = nullptr, bool active = true) {
        GameObject* go = app.create_object(name, parent ? parent->transform() : nullptr);
        go->set_active(active);
        return go;
    }
    // The animator asset has to exist before the icons load it by name, and the message list has
    // to be filled before the first frame. The HUD is added last, when the objects it refers to
    // are there.
    void SetUp() override {
        register_platform_classes();
        register_core_classes();
        LocalizationService::set_texts_dir(std::string(QUENNEL_SOURCE_DIR) + "/tests/fixtures/core/texts");
        log_capture::clear();
        // A controller made in memory with one state of one second, enough for the home screen's
        // Animator to have something to play without an asset on disk.
        Resources::add_from_json("Animators/Test_phone",
                                 {{"type", "AnimatorController"},
                                  {"layers", {{{"name", "Base Layer"}, {"defaultState", "Null"},
                                               {"states", {{{"name", "Null"}, {"length", 1.0}}}}}}}});
        app.begin_build();
        player = obj("Player");
        cam = obj("Main Camera");
        cam->set_tag("MainCamera");
        main = cam->add_component<Camera>();
        // The value that closing the phone must restore after the open phone has pulled the far
        // plane in to 0.11.
        main->farClipPlane = 200;
        hub = cam->add_component<UI_element>();
        cam->add_component<MobileAdsScr>();
        orbit = cam->add_component<PlayerCamera>();
        orbit->target = player->transform();
        vehicle = cam->add_component<VehicleCamera>();
        // The HUD takes an enabled vehicle camera as the sign that the player sits in a vehicle,
        // so switching it off puts the player on foot.
        vehicle->set_enabled(false);
        on_foot = obj("Player_controls");
        driving = obj("Vehicle_controls", nullptr, false);
        // The phone counts as closed while this object is inactive. The button decides by that
        // whether to open or close.
        phone = obj("Phone", nullptr, false);
        home = obj("Home", phone);
        auto* icons = home->add_component<Animator>();
        icons->controller = Resources::load<AnimatorController>("Animators/Test_phone");
        sms_app = obj("Messages", phone, false);
        stats_app = obj("Stats", phone, false);
        cover = obj("Room_cover", nullptr, false);
        badge = obj("Badge", nullptr, false);
        clock = obj("Clock", phone)->add_component<Text>();
        auto* app_sms = sms_app->add_component<App_SMS>();
        for (int i = 0; i < 5; ++i) {
            GameObject* e = obj(("Message_" + std::to_string(i)).c_str(), sms_app, false);
            SMS* m = e->add_component<SMS>();
            // The key ends in the same number as the message id. The rating test relies on this
            // when it clears "sms_4" directly.
            m->pprefs_key = "sms_" + std::to_string(i);
            m->image_new = obj("New", e)->add_component<Image>();
            messages.push_back(m);
            app_sms->sms.push_back(m);
        }
        // One badge stands for the whole list, which is why withdrawing one message also puts out
        // the light of another.
        app_sms->go_new_sms_ident = {badge};
        hud = cam->add_component<GameUI>();
        hud->scr_App_SMS = app_sms;
        hud->panels.playerControl = on_foot;
        hud->panels.vehicleControl = driving;
        hud->panels.bigMap = phone;
        hud->panels.phone_icons = icons;
        hud->panels.phone_sms = sms_app;
        hud->panels.phone_stats = stats_app;
        hud->mapUI.mini_map_black = cover->add_component<Image>();
        hud->phone_work_info_source_demands.text_time_mobile = clock;
        app.end_build();
        // Runs the first frame after the wiring, so the tests meet components that have already
        // started.
        app.step();
    }
    // The store test writes into the global settings, which would otherwise carry over into the
    // tests that run after it.
    void TearDown() override { Settings::reset(); }
    // Opens or closes the phone and lets its routine finish.
    void toggle() {
        // The same button opens and closes, so the result depends on the phone's state when it is
        // called. The change is complete after the two frames and not on return.
        hud->Button_ShowBigMap();
        app.run_frames(2);
    }
};

// The HUD corrects the two panels once a frame from the vehicle camera, the driver flag and the
// hide flag. A passenger is the special case: the driving panel is left as it was, while the
// on-foot panel goes off.
TEST_F(Phone, ControlPanelsFollowTheVehicleCameraTheDriverFlagAndHiddenControls) {
    struct Case {
        const char* name;
        bool hide, seated, driver, driving_before;
        bool driving_after, on_foot_after;
    } cases[] = {
        {"on foot", false, false, false, true, false, true},
        {"driver", false, true, true, false, true, false},
        {"passenger keeps a hidden driving panel hidden", false, true, false, false, false, false},
        {"passenger keeps a shown driving panel shown", false, true, false, true, true, false},
        {"hidden controls on foot", true, false, false, true, false, false},
        {"hidden controls driving", true, true, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hud->isHide_Controls = c.hide;
        hud->isDriver = c.driver;
        vehicle->set_enabled(c.seated);
        // Each row starts with exactly one panel shown. In the row "on foot" that is the driving
        // panel, so the single step below has to swap the two and cannot pass by leaving them
        // alone.
        driving->set_active(c.driving_before);
        on_foot->set_active(!c.driving_before);
        app.step();
        EXPECT_EQ(driving->active_self(), c.driving_after);
        EXPECT_EQ(on_foot->active_self(), c.on_foot_after);
    }
    // The last row ended with both panels hidden by the flag. Clearing it must be enough, with no
    // call to show the panel again.
    hud->isHide_Controls = false;
    hud->isDriver = false;
    vehicle->set_enabled(false);
    app.step();
    EXPECT_TRUE(on_foot->active_self()) << "clearing the flag brings the right panel back on the next frame";
}

// Opening switches off both cameras, stops time and pulls in the far plane; closing undoes this
// and gives control to the camera that had it. The row "neither" shows that closing restores what
// it found and does not simply fall back to the orbit camera.
TEST_F(Phone, OpeningPausesAndHandsControlBackToTheCameraThatHadIt) {
    struct Case {
        const char* name;
        bool orbit_on, vehicle_on;
    } cases[] = {{"on foot", true, false}, {"seated", false, true}, {"neither", false, false}};
    // World time is static and is set once for the three rows. The clock is compared as far as the
    // hour, so minutes that pass between the rows do not matter.
    UI_element::Set_World_Time(9, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        orbit->set_enabled(c.orbit_on);
        vehicle->set_enabled(c.vehicle_on);
        toggle();
        EXPECT_TRUE(phone->active_self());
        EXPECT_EQ(Time::time_scale(), 0);
        EXPECT_EQ(main->farClipPlane, 0.11f);
        EXPECT_FALSE(orbit->enabled());
        EXPECT_FALSE(vehicle->enabled());
        EXPECT_FALSE(on_foot->active_self());
        EXPECT_TRUE(cover->active_self());
        EXPECT_TRUE(home->active_self());
        EXPECT_EQ(clock->text.substr(0, 3), "09:");
        // Read after the opening has finished. The 120 frames that follow run with a time scale of
        // 0, so even a small step of the world clock would break the exact comparison.
        const float hour = UI_element::time_world_h;
        app.run_frames(120);
        EXPECT_EQ(UI_element::time_world_h, hour) << "the clock stands still";
        toggle();
        EXPECT_FALSE(phone->active_self());
        EXPECT_EQ(Time::time_scale(), 1);
        EXPECT_EQ(main->farClipPlane, 200);
        EXPECT_EQ(orbit->enabled(), c.orbit_on);
        EXPECT_EQ(vehicle->enabled(), c.vehicle_on);
        EXPECT_FALSE(cover->active_self());
    }
}

// Both calls find the phone object still inactive, so going by that alone the second would start
// another opening. It has to be dropped: a repeated opening would count twice and would find the
// cameras already switched off.
TEST_F(Phone, ASecondToggleInTheSameFrameNeitherReopensNorLosesTheCamera) {
    hud->Button_ShowBigMap();
    hud->Button_ShowBigMap();  // the phone still reads as closed in this frame
    app.run_frames(2);
    EXPECT_TRUE(phone->active_self());
    EXPECT_EQ(Prefs::get_int("load_number_click"), 1) << "one tap, one opening counted";
    // Closes the phone again to see which camera comes back. Had the second tap overwritten what
    // was remembered, the orbit camera would stay off here.
    toggle();
    EXPECT_FALSE(phone->active_self());
    EXPECT_TRUE(orbit->enabled()) << "the player keeps the orbit camera";
    EXPECT_EQ(Time::time_scale(), 1);
}

// The counter lives in prefs and goes up by one per opening. On the sixth it falls back to 0 and
// the seventh starts a new round at 1.
TEST_F(Phone, OpeningsCountTowardTheInterstitialAndClosingsDoNot) {
    const int expected[] = {1, 2, 3, 4, 5, 0, 1};
    for (int want : expected) {
        toggle();
        EXPECT_EQ(Prefs::get_int("load_number_click"), want);
        // Closes the phone again so that the next turn of the loop is an opening.
        toggle();
        EXPECT_EQ(Prefs::get_int("load_number_click"), want) << "closing leaves the count";
    }
    // The fifth opening asks for one, the sixth shows it: too soon for it to have loaded.
    EXPECT_TRUE(log_capture::contains("Ads: interstitial '"));
    EXPECT_TRUE(log_capture::contains("Interstitial is not ready yet"));
}

// The message is delivered at opening 3 and then every 15 openings, at 18 and 33, and 33 openings
// are enough to see it three times. The rows show that story mission 4 is too early, that 5 is
// enough, and that a set "isRating" stops it even at mission 7.
TEST_F(Phone, TheRatingMessageComesAtTheThirdAndEveryFifteenthOpening) {
    struct Case {
        int is_rating, story;
        std::vector<int> delivered_at;
    } cases[] = {{0, 5, {3, 18, 33}}, {0, 4, {}}, {1, 7, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.story);
        Prefs::set_int("isRating", c.is_rating);
        Prefs::set_int("Story_mission", c.story);
        // A new HUD starts the count of openings again for each row. The step after the destroy
        // lets the old one go before the new one is added to the same camera.
        app.destroy(hud);
        app.step();
        hud = cam->add_component<GameUI>();
        // The new HUD gets nothing but the phone object. The other panels stay unset, and opening
        // and closing have to cope with that.
        hud->panels.bigMap = phone;
        app.step();
        std::vector<int> at;
        for (int n = 1; n <= 33; ++n) {
            // Puts the entry back to undelivered before each opening. Otherwise the delivery at
            // the third opening would still read as new at the fourth and be recorded again.
            Prefs::set_int("sms_4", 0);
            toggle();
            // Read while the phone is open on its home screen. The messages app must not be opened
            // first, since that turns new messages into read ones.
            if (App_SMS::Check_sms_status(4) == App_SMS::kNew) at.push_back(n);
            toggle();
        }
        EXPECT_EQ(at, c.delivered_at);
    }
}

// The code -1 means back and depends on where the player is: from an app it shows the home screen,
// from the home screen it closes the phone. Switching apps takes effect at once, while closing
// needs the two frames of the phone's routine.
TEST_F(Phone, BackFromAnAppGoesHomeAndFromHomeClosesThePhone) {
    toggle();
    hud->Button_phone(3);
    EXPECT_TRUE(stats_app->active_self());
    EXPECT_FALSE(home->active_self());
    hud->Button_phone(-1);
    EXPECT_TRUE(home->active_self());
    EXPECT_FALSE(stats_app->active_self());
    EXPECT_TRUE(phone->active_self());
    hud->Button_phone(-1);
    app.run_frames(2);
    EXPECT_FALSE(phone->active_self());
    EXPECT_EQ(Time::time_scale(), 1);
}

// Closing the phone hides the black cover when the player is outdoors. In a room it must stay, so
// after the two toggles it is still on, and leaving the room is what takes it away, with no frame
// in between.
TEST_F(Phone, TheRoomCoverStaysWhenThePhoneClosesInsideAnInterior) {
    GameObject* room = obj("Room");
    hub->temp_room = room;
    hud->SetEnterToRoom(true);
    toggle();
    toggle();
    EXPECT_TRUE(cover->active_self());
    hub->temp_room.reset();
    hud->SetEnterToRoom(false);
    EXPECT_FALSE(cover->active_self());
}

TEST_F(Phone, StoreButtonsOpenTheirPagesFromSettings) {
    Settings::set("store_package_id", "org.example.game");
    Settings::set("store_publisher_id", "Pub");
    hud->Button_phone(4);
    hud->Button_phone(-3);
    // The list of opened pages is static and may hold entries from before this test. The checks
    // therefore count from its end, where the two presses above left theirs in order.
    const auto& urls = Application::opened_urls();
    ASSERT_GE(urls.size(), 2u);
    EXPECT_EQ(urls[urls.size() - 2], "market://details?id=org.example.game");
    EXPECT_EQ(urls.back(), "market://search?q=pub:Pub");
}

// Opening the app hides entries in state 0 or 3 and shows those in 1 or 2. A message in state 1
// gets the new mark and is saved as 2, so the mark is gone the next time. A value outside these
// four is logged and left as it is.
TEST_F(Phone, MessagesMoveByTheirStatesWhenTheAppOpens) {
    struct Case {
        int saved;
        bool shown, new_mark;
        int saved_after;
    } cases[] = {{0, false, false, 0}, {1, true, true, 2}, {2, true, false, 2}, {3, false, false, 3}};
    for (size_t i = 0; i < 4; ++i) Prefs::set_int(messages[i]->pprefs_key, cases[i].saved);
    Prefs::set_int(messages[4]->pprefs_key, 9);  // a damaged save
    // Lit by hand so that the test can see the app put it out.
    badge->set_active(true);
    phone->set_active(true);
    // The app is activated directly, without the HUD, and its parent was activated first so that
    // it really becomes active. No frame follows: the entries are sorted out during the
    // activation.
    sms_app->set_active(true);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages[i]->game_object()->active_self(), cases[i].shown);
        if (cases[i].shown) {
            // The mark is checked for shown entries alone, since its own flag says nothing useful
            // under a hidden entry.
            EXPECT_EQ(messages[i]->image_new->game_object()->active_self(), cases[i].new_mark);
        }
        EXPECT_EQ(Prefs::get_int(messages[i]->pprefs_key), cases[i].saved_after);
    }
    EXPECT_FALSE(badge->active_self());
    EXPECT_TRUE(log_capture::contains("message 4 has the saved state 9"));
    EXPECT_EQ(Prefs::get_int(messages[4]->pprefs_key), 9) << "the damaged entry is left, not rewritten";
}

// The message functions are static and take an id. Delivery saves state 1 and lights the badge;
// withdrawal saves 0, hides the entry and puts the badge out even though message 2 is still new.
TEST_F(Phone, DeliveryAndWithdrawalLightAndPutOutEveryBadge) {
    App_SMS::Active_SMS(1);
    App_SMS::Active_SMS(2);
    EXPECT_TRUE(badge->active_self());
    EXPECT_EQ(App_SMS::Check_sms_status(1), 1);
    EXPECT_EQ(App_SMS::Check_sms_status(0), 0);
    App_SMS::Deactive_SMS(1);
    EXPECT_FALSE(badge->active_self()) << "also the one message 2 lit";
    EXPECT_FALSE(messages[1]->game_object()->active_self());
    EXPECT_EQ(App_SMS::Check_sms_status(1), 0);
    // With five entries the valid ids run from 0 to 4, so 5 is the first one past the end. Both
    // calls log each bad id, which makes the 3 x 2 = 6 lines counted below.
    for (int bad : {-1, 5, 99}) {
        App_SMS::Active_SMS(bad);
        EXPECT_EQ(App_SMS::Check_sms_status(bad), 0);
    }
    EXPECT_EQ(log_capture::count("which the list (5 entries) does not have"), 6);
    // The rating panel's close button destroys its entry: later deliveries meet none and the phone opens.
    app.destroy(messages[4]->game_object());
    // Lets the destroy finish, so that the list really holds a reference to a missing entry when
    // the phone opens.
    app.step();
    toggle();
    App_SMS::Active_SMS(4);
    EXPECT_TRUE(log_capture::contains("delivery of message 4, whose entry is gone; skipped"));
    EXPECT_TRUE(phone->active_self());
}

}  // namespace

namespace {

// The needle rows fit 175 - rpm / 20: 3000 rpm gives 25 and 4000 gives -25, with the result held
// between -90 and 180. An automatic that is almost standing shows N even in gear 1, as at speed
// 0.5, while gear 0 shows a red R unless neutral is set.
TEST_F(Phone, GaugesShowTheGearSpeedNeedleAndShiftBar) {
    struct Case {
        int gear;
        bool neutral, automatic;
        float speed, rpm;
        const char* shows;
        Color colour;
        float needle;  // the needle's angle about the screen axis
    } cases[] = {
        {2, false, true, 40.7f, 3000, "2", {0, 1, 0, 1}, 25},
        {0, false, true, 5, 800, "R", {1, 0, 0, 1}, 135},
        {1, false, true, 0.5f, 0, "N", Color::white(), 175},
        {0, true, false, 3, 9000, "N", Color::white(), 270},   // clamped at 90, shown as -90
        {3, false, false, 20, 4000, "3", {0, 1, 0, 1}, -25},
        {0, false, false, 2, -2000, "R", {1, 0, 0, 1}, 180},  // clamped at -180
    };
    // Created inactive, so the first row also shows that drawing the gauges turns the panel on.
    GameObject* gauges = obj("Tachometer", nullptr, false);
    hud->panels.tachometer = gauges;
    hud->vehicleUI.speedText = obj("Speed", gauges)->add_component<Text>();
    hud->vehicleUI.gearText = obj("Gear", gauges)->add_component<Text>();
    hud->vehicleUI.tachometerNeedle = obj("Needle", gauges)->add_component<Image>();
    hud->vehicleUI.barShiftGUI = obj("Shift", gauges)->add_component<Image>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shows);
        // The last argument is the shift bar in percent: 50 gives the horizontal scale of 0.5
        // checked at the end of the loop.
        hud->set_vehicle_values(c.gear, c.neutral, c.speed, c.automatic, c.rpm, 50);
        hud->ShowVehicleUI();
        EXPECT_TRUE(gauges->active_self());
        EXPECT_EQ(hud->vehicleUI.gearText->text, c.shows);
        EXPECT_EQ(hud->vehicleUI.gearText->color, c.colour);
        // The speed is cut to a whole number and not rounded, so 40.7 reads "40" and 0.5 reads
        // "0".
        EXPECT_EQ(hud->vehicleUI.speedText->text, std::to_string(static_cast<int>(c.speed)));
        // The angle is read back between 0 and 360, so the expected one is brought into the same
        // range: -25 becomes 335, and 270 stays 270.
        EXPECT_NEAR(hud->vehicleUI.tachometerNeedle->transform()->local_euler_angles().z, std::fmod(c.needle + 360, 360), 0.01f);
        EXPECT_FLOAT_EQ(hud->vehicleUI.barShiftGUI->transform()->local_scale().x, 0.5f);
    }
}

}  // namespace
