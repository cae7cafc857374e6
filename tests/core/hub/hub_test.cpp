/*
 * Drives the city hub and the start menu frame by frame and compares what they show with what is
 * stored. The hub tests store an hour and an amount of money, build the hub, then follow the
 * clock, the daylight, the reflections and the money counter through a known number of frames. The
 * menu tests build a menu with a closed options panel and press its buttons by calling their
 * handlers. Both halves talk to the code under test through the stored preferences, so values
 * meant to be read at startup must be written before the scene is built.
 */
#include "city/register.hpp"
#include "core/hub/UI_element.hpp"
#include "core/launch/Main_Menu.hpp"
#include "core/launch/Options.hpp"
#include "core/register.hpp"
#include "platform/anim/AnimatorController.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/input/Application.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/register.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/RenderSettings.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/RectTransform.hpp"

#include <gtest/gtest.h>

#include <functional>

using namespace qn;

namespace {

// The two lengths let a test tell a running label from an ended one. No transitions are declared,
// so moving between the states is left to the code that drives the animator.
const Json kLabelController = {
    {"type", "AnimatorController"},
    {"parameters", {{{"name", "isExit"}, {"type", "bool"}}}},
    {"layers",
     {{{"name", "Base Layer"},
       {"defaultState", "add_money_hide"},
       {"states", {{{"name", "add_money_hide"}, {"length", 0.5}}, {{"name", "add"}, {"length", 1.0}}}}}}}};

// Common ground for the hub and menu tests. The classes are registered before a test creates
// objects by class, and the texts come from the test fixtures, so the expected strings do not
// depend on the game's own tables.
struct Fixture : ::testing::Test {
    App app{{.seed = 3, .echo_log = false}};
    void SetUp() override {
        register_platform_classes();
        register_city_classes();
        register_core_classes();
        LocalizationService::set_texts_dir(std::string(QUENNEL_SOURCE_DIR) + "/tests/fixtures/core/texts");
    }
    // Settings are reached through static calls and would outlive the test; a device language set
    // in one test must not reach the next.
    void TearDown() override { Settings::reset(); }
    Text* text(const char* name, GameObject* parent = nullptr) {
        GameObject* go = app.create_object_with_transform(name, ClassRegistry::of<RectTransform>(),
                                                          parent ? parent->transform() : nullptr);
        return go->add_component<Text>();
    }
};

// The hub on a main camera, with a sun, two skies, a car material and the money widgets.
struct Hub : Fixture {
    UI_element* hub = nullptr;
    Text *money = nullptr, *label = nullptr, *clock = nullptr;
    Animator* label_anim = nullptr;
    Light* sun = nullptr;
    Material *day = nullptr, *night = nullptr, *car = nullptr;
    const Color kDay{1, 1, 0.9f, 1}, kNight{0.1f, 0.1f, 0.3f, 1};

    // Stores the hour and the money first, then builds the hub with its references set inside the
    // build block. No frame has run on return, so a test can still change the lights before the
    // hub first acts on them. speed_time is the number of seconds a game minute lasts: at 1, sixty
    // frames of 1/60 s move the clock by one minute.
    void make(float stored_hour, int stored_money = 200, float speed_time = 1) {
        Prefs::set_float("time_world_h", stored_hour);
        Prefs::set_int("player_money", stored_money);
        GameObject* cam = app.create_object("Main Camera");
        cam->set_tag("MainCamera");
        cam->add_component<Camera>();
        money = text("Money");
        label = text("Money_add");
        clock = text("Clock");
        Resources::add_from_json("Animators/Test_money", kLabelController);
        label_anim = label->game_object()->add_component<Animator>();
        label_anim->controller = Resources::load<AnimatorController>("Animators/Test_money");
        sun = app.create_object("Sun")->add_component<Light>();
        day = static_cast<Material*>(Resources::add("Materials/Sky_day", std::make_unique<Material>("Sky_day")));
        night = static_cast<Material*>(Resources::add("Materials/Sky_night", std::make_unique<Material>("Sky_night")));
        car = static_cast<Material*>(Resources::add("Materials/Car", std::make_unique<Material>("Car")));
        app.begin_build();
        hub = cam->add_component<UI_element>();
        hub->speed_time = speed_time;
        hub->text_player_money = money;
        hub->text_player_money_add = label;
        hub->text_time_world = clock;
        hub->anim_player_money_add = label_anim;
        hub->dir_Light = sun;
        hub->sky_day = day;
        hub->sky_night = night;
        hub->color_day = kDay;
        hub->color_night = kNight;
        // The shared car material stands for the reflections: reflect() reads back the colour that
        // the hub writes into it.
        hub->materials_day_time = {Ref<Material>(car)};
        // Not_enough_player_money takes its label text from this entry.
        Localization_module warn;
        warn.key_localization = "not_enough_money";
        hub->localization_modules = {warn};
        app.end_build();
    }
    void frames(int n, float dt = 1.0f / 60) { app.run_frames(n, dt); }
    Color reflect() const { return car->GetColor("_ReflectColor"); }
};

// The default tolerance only absorbs float rounding; tests that wait for easing pass a wider one,
// since easing comes close without having to land exactly.
void expect_color(Color a, Color b, float tol = 1e-4f) {
    EXPECT_NEAR(a.r, b.r, tol);
    EXPECT_NEAR(a.g, b.g, tol);
    EXPECT_NEAR(a.b, b.b, tol);
    EXPECT_NEAR(a.a, b.a, tol);
}

// Expected reflection for a daylight weight from 0 (midnight) to 1 (noon). A weight of 0.5 gives a
// grey of (0.109 + 0.36) / 2 = 0.2345, and alpha stays at 0.5.
Color reflect_at(float w) { return lerp(Color{0.109f, 0.109f, 0.109f, 0.5f}, Color{0.36f, 0.36f, 0.36f, 0.5f}, w); }

// The first frame moves the stored hour on by one and lights the new hour. The weight is hour / 12
// up to noon and 2 - hour / 12 after it: 8 gives 0.667, 18 gives 0.5, 20 gives 0.333. A stored 23
// becomes 24, whose weight is 2 - 24 / 12 = 0, and is kept as 0.
TEST_F(Hub, FirstFrameRollsTheStoredHourAndLightsIt) {
    struct Case {
        float stored;
        const char* shows;
        float hour_after;
        float weight;
        bool day_sky;
    } cases[] = {
        {7, "8:00", 8, 8.0f / 12, true},
        {23, "0:00", 0, 0, false},  // 24 lights as midnight, then wraps
        {11, "12:00", 12, 1, true},
        {17, "18:00", 18, 0.5f, true},
        {19, "20:00", 20, 2 - 20.0f / 12, false},
    };
    for (const Case& c : cases) {
        // The old hub has to go before make() runs: it stores its own hour when destroyed and
        // would overwrite the hour of the new case.
        app.destroy_all_objects();
        make(c.stored);
        frames(1);
        EXPECT_EQ(clock->text, c.shows) << c.stored;
        EXPECT_EQ(UI_element::time_world_h, c.hour_after) << c.stored;
        expect_color(reflect(), reflect_at(c.weight));
        EXPECT_EQ(RenderSettings::skybox(), c.day_sky ? day : night) << c.stored;
    }
}

TEST_F(Hub, LightEasesTowardTheHourForTwentyMinutes) {
    make(11);  // 12:00: sun 0.9, day colour
    // Sun and sky start at the dark end, so reaching 0.9 and the day colour takes real easing.
    sun->intensity = 0;
    RenderSettings::set_ambient_sky_color(kNight);
    // 60 * 21 frames are 21 s and so 21 game minutes, just past the minute at which easing stops.
    frames(60 * 21);  // a game minute per real second
    EXPECT_NEAR(sun->intensity, 0.9f, 0.01f);
    expect_color(RenderSettings::ambient_sky_color(), kDay, 0.01f);
    const float eased = sun->intensity;
    sun->intensity = 0.2f;  // after minute 20 nothing eases any more
    frames(60);
    // Compared exactly: even one more easing step toward 0.9 would have moved the value.
    EXPECT_EQ(sun->intensity, 0.2f);
    (void)eased;
}

// Minute 59 is not shown, because reaching it rolls the hour. At 0.5 s a minute, 9:58 comes after
// 58 * 0.5 = 29 s and 10:00 after 59 * 0.5 = 29.5 s. The extra 0.1 s keeps the first look clear of
// the boundary.
TEST_F(Hub, MinutesRunZeroTo58AndAnHourLasts59TimesSpeedTime) {
    make(8, 200, 0.5f);
    frames(1);
    EXPECT_EQ(clock->text, "9:00");
    app.run_game_seconds(58 * 0.5f + 0.1f, 0.1f);
    EXPECT_EQ(clock->text, "9:58");
    app.run_game_seconds(0.5f, 0.1f);
    EXPECT_EQ(clock->text, "10:00");
    EXPECT_EQ(UI_element::time_world_h, 10);
}

TEST_F(Hub, SetWorldTimeToMinute59RollsAndLightsNextFrame) {
    make(6);
    frames(2);
    // Minute 59 makes the coming frame roll 9 to 10 and relight for it, with a weight of 10 / 12 =
    // 0.833.
    UI_element::Set_World_Time(9, 59);
    frames(1);
    EXPECT_EQ(clock->text, "10:00");
    expect_color(reflect(), reflect_at(10.0f / 12));
    UI_element::Set_World_Time(21, 30);  // below 59: the display only
    frames(1);
    EXPECT_EQ(clock->text, "21:30");
    // Hour 21 would have a weight of 2 - 21 / 12 = 0.25; the reflections still show hour 10,
    // because lighting belongs to the roll of the hour and not to the display.
    expect_color(reflect(), reflect_at(10.0f / 12));
    // The minute stays at 30, so a redraw that watched the minute alone would leave 21:30 on the
    // clock.
    UI_element::Set_World_Time(5, 30);  // only the hour differs, as after a sleep
    frames(1);
    EXPECT_EQ(clock->text, "5:30");
}

// Switching the light changes off does more than stop them: it puts full daylight in place. At
// 18:00 the weight is 0.5 and the sun would stand at 0.9 * 0.5 = 0.45, yet 0.9 is expected
// straight after the call. The hour, the skybox and the reflections go on meanwhile, and only the
// sun and the ambient colour are held.
TEST_F(Hub, FrozenDaylightAcrossAnHourChangeThenReleasedAtOnce) {
    make(17);  // 18:00
    frames(60 * 21);
    hub->Enable_change_light(false);
    EXPECT_EQ(sun->intensity, 0.9f);
    expect_color(RenderSettings::ambient_sky_color(), kDay);
    UI_element::Set_World_Time(20, 59);  // 21:00 while frozen
    frames(60);
    EXPECT_EQ(sun->intensity, 0.9f);
    expect_color(RenderSettings::ambient_sky_color(), kDay);
    expect_color(reflect(), reflect_at(2 - 21.0f / 12));  // the reflections follow the clock throughout
    EXPECT_EQ(RenderSettings::skybox(), night);
    // The release applies the current hour in the call itself, with no frame run between: the
    // weight of 21:00 is 0.25, so the sun drops from 0.9 to 0.225 and the ambient colour lies a
    // quarter of the way from night to day.
    hub->Enable_change_light(true);
    const float w = 2 - 21.0f / 12;
    EXPECT_NEAR(sun->intensity, 0.9f * w, 1e-5);
    expect_color(RenderSettings::ambient_sky_color(), lerp(kNight, kDay, w));
    frames(30);  // no easing after the release
    EXPECT_NEAR(sun->intensity, 0.9f * w, 1e-5);
}

// The counter closes 2 * dt of its remaining gap in a frame, so by itself it only creeps up on the
// amount. The end of the label's animation is what makes it land exactly.
TEST_F(Hub, SmallGainShowsTheLabelAndSnapsWhenItsAnimationEnds) {
    make(8, 200);
    frames(2);
    EXPECT_EQ(money->text, "$200");
    Prefs::set_int("player_money", 203);
    frames(2);  // re-read, then the label starts
    EXPECT_EQ(label->text, "+$3");
    EXPECT_TRUE(label_anim->GetCurrentAnimatorStateInfo(0).IsName("add"));
    frames(30);  // 0.5 s: "add" (1 s long) has not ended, so no snap yet
    // Half a second of easing at 2 / 60 a frame leaves about 1.1 of the 3 dollars, so the value is
    // near 201.9.
    EXPECT_NE(hub->player_money_temp, 203.0f);
    // Together with the 30 frames before, this makes about 1.17 s, past the 1 s length of "add".
    frames(40);
    EXPECT_EQ(hub->player_money_temp, 203.0f);
    EXPECT_EQ(money->text, "$203");
    EXPECT_TRUE(label_anim->GetCurrentAnimatorStateInfo(0).IsName("add_money_hide"));
    EXPECT_TRUE(label_anim->GetBool("isExit"));
}

// A stored amount that changes while the counter moves is not taken up at once. The hub finishes
// the count from 500 to 100, reads 900 only when at rest and then starts a second count. Its
// player_money is therefore the goal of the running count, which can lag behind the stored money.
TEST_F(Hub, LossShowsMinusAndAChangeDuringTheCountWaitsForRest) {
    make(8, 500);
    frames(2);
    Prefs::set_int("player_money", 100);
    frames(2);
    EXPECT_EQ(label->text, "-$400");
    Prefs::set_int("player_money", 900);  // while the counter moves
    frames(10);
    EXPECT_EQ(hub->player_money, 100);
    // Ten seconds are enough for the first count to rest and the next amount to be read; the text
    // needs the further 600 frames to arrive.
    frames(600);
    EXPECT_EQ(hub->player_money, 900);  // picked up once the counter rested
    frames(600);
    EXPECT_EQ(money->text, "$900");
}

// Stored 103, then 500, then 1300 while the counter still eases: it comes to rest on 1300 however its
// label and the reward popups fare on the way.
TEST_F(Hub, TheCounterComesToRestOnTheStoredMoney) {
    struct Case {
        const char* what;
        // Called half a second after 500 is stored, while the counter is on its way from 103. The
        // changes take away the label's animation in different ways, so coming to rest must not
        // hang on that animation ending.
        std::function<void(Hub&)> on_the_way;
    } cases[] = {
        {"as it is", [](Hub&) {}},
        {"the label switched off", [](Hub& h) { h.label_anim->set_enabled(false); }},
        {"the label's object hidden", [](Hub& h) { h.label->game_object()->set_active(false); }},
        {"no label", [](Hub& h) { h.hub->anim_player_money_add = nullptr; }},
        {"a popup asked for with no panel to show it", [](Hub& h) { h.hub->Congratulation(3, 50, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Called by hand because the cases share one fixture, and gtest runs its own TearDown only
        // after the last of them.
        TearDown();
        app.destroy_all_objects();
        make(8, 103);
        frames(2);
        Prefs::set_int("player_money", 500);
        frames(30);
        c.on_the_way(*this);
        Prefs::set_int("player_money", 1300);
        // 28 s leave room for two counts in a row: the one to 500 still running, then the one to
        // 1300.
        frames(60 * 28);
        EXPECT_EQ(hub->player_money, 1300);
        EXPECT_EQ(hub->player_money_temp, 1300.0f);
        EXPECT_EQ(money->text, "$1300");
    }
}

TEST_F(Hub, CounterTextRoundsHalvesToEven) {
    make(8, 0);
    frames(2);
    // The counting flag is set by hand and the goal put at 1000, far from the tested values, so
    // the counter is under way while its text is checked.
    hub->isCanLerp_money = true;
    struct Case {
        float temp;
        // 2.5 and 3.5 lie halfway and go to the even neighbours 2 and 4. Rounding halves up would
        // show $3 for the first.
        const char* text;
    } cases[] = {{2.5f, "$2"}, {3.5f, "$4"}, {10.49f, "$10"}};
    for (const Case& c : cases) {
        hub->player_money = 1000;
        hub->player_money_temp = c.temp;
        // One step moves the value by 2 x dt of the gap: with dt 0 it stays where it was put.
        app.step(0);
        EXPECT_EQ(money->text, c.text) << c.temp;
    }
}

// The 40 minutes are lost on leaving. As the first frame moves a stored hour on by one, coming
// back after 14:40 starts the clock at 15:00.
TEST_F(Hub, LeavingTheCityStoresTheHourOnly) {
    make(13, 200, 1);
    frames(1);  // 14:00
    app.run_game_seconds(40.5f, 0.1f);
    EXPECT_EQ(clock->text, "14:40");
    app.destroy_all_objects();
    EXPECT_EQ(Prefs::get_float("time_world_h"), 14);
}

TEST_F(Hub, NotEnoughMoneyShowsTheWarningAndLeavesTheCounter) {
    make(8, 200);
    frames(2);
    GameObject* cam = app.main_camera_object();
    // Sent by name to the camera object, where the hub sits; whoever refuses a purchase needs no
    // pointer to the hub.
    cam->send_message("Not_enough_player_money");
    EXPECT_EQ(label->text, "Not enough money");
    EXPECT_TRUE(label_anim->GetCurrentAnimatorStateInfo(0).IsName("add"));
    // The warning borrows the label of the gains and losses, so the counter must not take its
    // animation for a change of money.
    EXPECT_EQ(hub->player_money_temp, 200);
}

TEST_F(Hub, CullDistancesAndCullingMasks) {
    make(8);
    // The argument of Camera_render_mask() is an index into this list: 0 has all bits set, 1 shows
    // layer 5 alone, and 7 lies past its end.
    hub->layer_masks = {-1, 1 << 5};
    frames(1);
    Camera* cam = app.main_camera_object()->get_component<Camera>();
    EXPECT_EQ(cam->layerCullDistances[15], 130);
    EXPECT_EQ(cam->layerCullDistances[16], 80);
    EXPECT_EQ(cam->layerCullDistances[17], 45);
    EXPECT_EQ(cam->layerCullDistances[14], 0);
    hub->Camera_render_mask(1);
    EXPECT_EQ(cam->cullingMask, 1 << 5);
    log_capture::clear();
    hub->Camera_render_mask(7);  // no such mask: logged, left as it was
    EXPECT_EQ(cam->cullingMask, 1 << 5);
    EXPECT_TRUE(log_capture::contains("no culling mask 7"));
}

TEST_F(Hub, RoomButtonsReachTheCurrentInteriorOnly) {
    struct Room : Component {
        static void bind(Binder<Room>& b) { b.op("Button_message", &Room::Button_message); }
        int got = -1;
        void Button_message(int n) { got = n; }
    };
    ClassRegistry::instance().add<Room>("Test_room");
    make(8);
    frames(1);
    log_capture::clear();
    // temp_room is still null here, and that is the normal state outdoors, so the press is dropped
    // before a message is sent.
    hub->Button_temp_room(2);  // outdoors: nothing, not even a log line
    EXPECT_FALSE(log_capture::contains("SendMessage"));
    Room* room = app.create_object("Room")->add_component<Room>();
    hub->temp_room = room->game_object();
    hub->Button_temp_room(3);
    EXPECT_EQ(room->got, 3);
}

// --- start menu and options ---------------------------------------------------------------------

struct Menu : Fixture {
    Main_Menu* menu = nullptr;
    Options* options = nullptr;
    GameObject *icons = nullptr, *panel = nullptr;
    Text *start_text = nullptr, *lang_text = nullptr;
    Slider* slider = nullptr;
    InputField* fps = nullptr;

    // Builds the menu on the camera and the options on their own panel. With that panel inactive,
    // Options does not start with the scene but when the panel is first shown, which
    // OptionsRangesAndWrites relies on. Values the menu reads at startup have to be stored before
    // this call.
    void make() {
        GameObject* cam = app.create_object("Main Camera");
        cam->set_tag("MainCamera");
        icons = app.create_object_with_transform("Icons", ClassRegistry::of<RectTransform>());
        panel = app.create_object_with_transform("Options", ClassRegistry::of<RectTransform>());
        panel->set_active(false);  // the options open later
        start_text = text("Start_text", icons);
        lang_text = text("Language", panel);
        slider = app.create_object_with_transform("Slider", ClassRegistry::of<RectTransform>(), panel->transform())
                     ->add_component<Slider>();
        fps = app.create_object_with_transform("Fps", ClassRegistry::of<RectTransform>(), panel->transform())
                  ->add_component<InputField>();
        app.begin_build();
        menu = cam->add_component<Main_Menu>();
        Localization_module m;
        m.key_localization = "menu_start";
        m.text_target = {Ref<Text>(start_text)};
        menu->localization_modules = {m};
        menu->anim_start = cam->add_component<Animator>();
        // Off until the start button is pressed, so its enabled flag tells whether the start is
        // running.
        menu->anim_start->set_enabled(false);
        menu->panel_icons = icons;
        menu->panel_options = panel;
        options = panel->add_component<Options>();
        Localization_module name;
        name.key_localization = "language_name";
        options->localization_modules = {name};
        options->text_id_language = lang_text;
        options->slider_traffic_dencity = slider;
        options->inputFps = fps;
        app.end_build();
    }
};

TEST_F(Menu, FirstStartWritesTheDefaultsOnceWithTheirRanges) {
    // Hunger, energy and mood are drawn at random, so twenty seeds test their ranges. Each round
    // counts on a new App beginning without stored values: the 35 dollars left by one round must
    // read as 200 in the next.
    for (int round = 0; round < 20; ++round) {
        App fresh({.seed = static_cast<uint32_t>(round + 1), .echo_log = false});
        Main_Menu::write_first_start_defaults();
        EXPECT_EQ(Prefs::get_int("First_start"), 1);
        EXPECT_EQ(Prefs::get_int("option_sound"), 1);
        EXPECT_EQ(Prefs::get_int("option_traf_dencity"), 13);
        EXPECT_FLOAT_EQ(Prefs::get_float("Muscles"), 0.2f);
        EXPECT_FLOAT_EQ(Prefs::get_float("Fat"), 0.7f);
        EXPECT_EQ(Prefs::get_int("pant0"), 1);
        EXPECT_EQ(Prefs::get_int("shirt0"), 1);
        const float h = Prefs::get_float("amount_hungry"), e = Prefs::get_float("amount_energy"),
                    m = Prefs::get_float("amount_mood");
        EXPECT_TRUE(h >= 0.8f && h <= 0.96f) << h;
        EXPECT_TRUE(e >= 0.98f && e <= 1.0f) << e;
        EXPECT_TRUE(m >= 0.5f && m <= 0.82f) << m;
        EXPECT_EQ(Prefs::get_int("player_money"), 200);
        EXPECT_EQ(Prefs::get_float("time_world_h"), 7);
        EXPECT_EQ(Prefs::get_int("map_status_0"), 1);
        EXPECT_EQ(Prefs::get_int("buy_car_12"), 1);
        EXPECT_FALSE(Prefs::has_key("language"));  // not a Russian device
        // An amount the defaults would not write, so a second write would show.
        Prefs::set_int("player_money", 35);
        Main_Menu::write_first_start_defaults();  // written once only
        EXPECT_EQ(Prefs::get_int("player_money"), 35);
    }
}

TEST_F(Menu, RussianDeviceStartsInRussian) {
    Settings::set("system_language", "Russian");
    make();
    app.step();
    EXPECT_EQ(Prefs::get_int("language"), 1);
    EXPECT_EQ(start_text->text, "Старт");
}

TEST_F(Menu, StoredLanguageOutsideTheTableReadsAsEnglish) {
    // Marks the first start as done, so the defaults are not written and the stored 7 is what the
    // menu reads.
    Prefs::set_int("First_start", 1);
    Prefs::set_int("language", 7);
    make();
    app.step();
    EXPECT_EQ(start_text->text, "Start");
    EXPECT_EQ(LocalizationService::language(), "en");
}

// The same number means different things by state: 0 goes back while the options are open and
// starts the game from the icons. Once the start animation is enabled, further presses do nothing,
// which the last checks show with 1 and with 5.
TEST_F(Menu, ButtonsMoveBetweenPanelsAndStartBlocksThem) {
    make();
    app.step();
    menu->Button_enter(1);
    EXPECT_TRUE(panel->active_self());
    EXPECT_FALSE(icons->active_self());
    menu->Button_enter(0);  // back from the options
    EXPECT_FALSE(panel->active_self());
    EXPECT_TRUE(icons->active_self());
    menu->Button_enter(0);  // start: the animation runs
    EXPECT_TRUE(menu->anim_start->enabled());
    menu->Button_enter(1);  // ignored while it runs
    EXPECT_FALSE(panel->active_self());
    menu->Button_enter(5);
    EXPECT_TRUE(icons->active_self());
}

TEST_F(Menu, OptionsRangesAndWrites) {
    make();
    app.step();
    EXPECT_EQ(Prefs::get_int("TargetFPS"), 0);  // the platform's rate until the options first open
    panel->set_active(true);
    app.step();
    EXPECT_EQ(Prefs::get_int("TargetFPS"), 60);
    EXPECT_EQ(fps->text(), "60");
    // The slider runs from 0 to 1 over the densities 5 to 40, so the default 13 stands at (13 - 5)
    // / 35, about 0.229.
    EXPECT_NEAR(slider->value(), 8.0f / 35, 1e-6);
    EXPECT_EQ(Prefs::get_int("option_traf_dencity"), 13);  // setting the slider at start writes nothing
    struct Fps {
        const char* typed;
        int stored;
    } cases[] = {{"75", 60}, {"-3", 0}, {"abc", 0}, {"30", 30}, {" 45 ", 45}};
    for (const Fps& c : cases) {
        options->ButtonOnChangeFPS(c.typed);
        EXPECT_EQ(Prefs::get_int("TargetFPS"), c.stored) << c.typed;
        EXPECT_EQ(Application::target_frame_rate(), c.stored == 0 ? -1 : c.stored) << c.typed;  // 0: the platform's
        EXPECT_EQ(fps->text(), std::to_string(c.stored)) << c.typed;
    }
    struct Density {
        float slider;
        // The stored density is 5 + 35 * slider as a whole number: 0.5 gives 22.5, stored as 22.
        int stored;
    } dens[] = {{0.5f, 22}, {0, 5}, {1, 40}};
    for (const Density& d : dens) {
        // Moved without notifying, so the write can come only from the handler called next.
        slider->set_value_without_notify(d.slider);
        options->Button_Trafic_dencity();
        EXPECT_EQ(Prefs::get_int("option_traf_dencity"), d.stored) << d.slider;
    }
    options->Button_Sounds();
    EXPECT_EQ(Prefs::get_int("option_sound"), 0);
    options->Button_language();
    EXPECT_EQ(Prefs::get_int("language"), 1);
    EXPECT_EQ(lang_text->text, "Русский");
    EXPECT_EQ(start_text->text, "Старт");  // the menu's texts switch at once
    // The button switches between the known languages 0 and 1. With 4 stored there is nothing to
    // switch from, and the label falls back to English.
    Prefs::set_int("language", 4);
    options->Button_language();  // an unknown value is written back unchanged
    EXPECT_EQ(Prefs::get_int("language"), 4);
    EXPECT_EQ(lang_text->text, "English");
}

}  // namespace
