/*
 * Feeds keys, mouse, touches and scripted axes through InputDriver and checks what Input reports
 * frame by frame. The usual path is a driver call, then app.step, which takes in what came since
 * the last frame, then a read; scripted axes can be read without a step. Warnings are checked by
 * counting captured log lines. The last tests cover Application, Screen and Cursor, and that a new
 * App inherits no input state or opened addresses from the one before.
 */
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/input/Application.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/Screen.hpp"
#include "platform/log/Log.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace qn;

namespace {

// A normal frame. Tests of axis easing pass longer steps instead, since easing depends on the time
// that has gone by.
constexpr float kDt = 1.0f / 60.0f;

// What an Update sees of one key, frame by frame.
struct KeyWatcher : Component {
    // One entry is added per Update, so the index in seen is the frame number counted from zero.
    struct Seen {
        bool held, down, up;
    };
    KeyCode key = KeyCode::Space;
    std::vector<Seen> seen;
    bool press_in_update_on_frame2 = false;
    void Update() override {
        seen.push_back({Input::get_key(key), Input::get_key_down(key), Input::get_key_up(key)});
        // The size is tested after the push, so the press comes in the second Update, after that
        // frame's reading has been stored at index 1.
        if (press_in_update_on_frame2 && seen.size() == 2) InputDriver::key_down(key);
    }
};

class InputTest : public ::testing::Test {
 protected:
    App app{{.seed = 1, .echo_log = false}};
    // Runs after the App is built, so lines logged while it was starting don't count either.
    void SetUp() override { log_capture::clear(); }
};

}  // namespace

TEST_F(InputTest, PressedAndReleasedAreTrueInExactlyOneFrame) {
    auto* w = app.create_object("W")->add_component<KeyWatcher>();
    app.step(kDt);  // Start runs; nothing pressed
    InputDriver::key_down(KeyCode::Space);
    app.step(kDt);
    app.step(kDt);
    InputDriver::key_up(KeyCode::Space);
    app.step(kDt);
    app.step(kDt);
    // The key is up again by the time the frame looks, so held is false, but both edges must still
    // show or a quick tap would be lost.
    InputDriver::key_tap(KeyCode::Space);  // down and up before one frame
    app.step(kDt);
    app.step(kDt);
    // The loop below indexes seven entries, so a wrong count has to stop the test here.
    ASSERT_EQ(w->seen.size(), 7u);
    // Columns are held, down, up. Rows: idle, press, hold, release, idle, tap, idle.
    const bool want[7][3] = {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, {0, 1, 1}, {0, 0, 0}};
    for (int f = 0; f < 7; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(w->seen[f].held, want[f][0]);
        EXPECT_EQ(w->seen[f].down, want[f][1]);
        EXPECT_EQ(w->seen[f].up, want[f][2]);
    }
    // Holding a key down again does not press it again.
    InputDriver::key_down(KeyCode::W);
    app.step(kDt);
    // A second key_down without a key_up between, as key repeat sends it.
    InputDriver::key_down(KeyCode::W);
    app.step(kDt);
    EXPECT_TRUE(Input::get_key(KeyCode::W));
    EXPECT_FALSE(Input::get_key_down(KeyCode::W));
}

TEST_F(InputTest, APressDuringUpdateShowsInTheNextFrame) {
    auto* w = app.create_object("W")->add_component<KeyWatcher>();
    w->press_in_update_on_frame2 = true;
    // Frame index 1 makes the press, index 2 sees it as new, and index 3 sees it as held, because
    // nothing releases the key.
    app.run_frames(4, kDt);
    ASSERT_EQ(w->seen.size(), 4u);
    EXPECT_FALSE(w->seen[1].down);  // pressed inside this very Update
    EXPECT_TRUE(w->seen[2].down);
    EXPECT_FALSE(w->seen[3].down);
    EXPECT_TRUE(w->seen[3].held);
}

// A service made before the input's own (a pointer dispatcher, say) reads in its input phase first.
TEST_F(InputTest, AServiceReadingFirstSeesThisFramesInput) {
    // Reads from inside the input phase, where the order of services decides who runs first.
    struct EarlyReader : Service {
        std::vector<bool> downs;
        void latch_input() override { downs.push_back(Input::get_key_down(KeyCode::Space)); }
    };
    // Asked for before the first InputDriver call of this test, so the reader is made ahead of the
    // input's own service.
    auto& early = app.service<EarlyReader>();
    InputDriver::key_down(KeyCode::Space);
    app.step(kDt);
    app.step(kDt);
    // The key stays held, so the press is new in the first frame alone. Stale input would give
    // false first and true one frame late.
    EXPECT_EQ(early.downs, (std::vector<bool>{true, false}));
}

TEST_F(InputTest, KeysByNameButtonsAndMouseButtons) {
    struct Case {
        const char* name;
        KeyCode key;
    };
    // Letter case doesn't matter, and an unknown or empty name gives None instead of failing.
    for (const Case& c : {Case{"W", KeyCode::W}, Case{"leftshift", KeyCode::LeftShift}, Case{"Space", KeyCode::Space},
                          Case{"Alpha1", KeyCode::Alpha1}, Case{"Mouse0", KeyCode::Mouse0},
                          Case{"Escape", KeyCode::Escape}, Case{"Nope", KeyCode::None}, Case{"", KeyCode::None}}) {
        EXPECT_EQ(key_from_name(c.name), c.key) << c.name;
    }
    // Each code from 1 up to Count must survive the trip to its name and back; two codes sharing a
    // name would fail here.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
        EXPECT_EQ(key_from_name(key_name(static_cast<KeyCode>(k))), static_cast<KeyCode>(k));

    InputDriver::key_down(KeyCode::LeftControl);
    InputDriver::mouse_button_down(1);
    app.step(kDt);
    EXPECT_TRUE(Input::get_button_down("Fire1"));  // Left Ctrl
    EXPECT_TRUE(Input::get_button("Fire1"));
    EXPECT_FALSE(Input::get_button("Jump"));
    EXPECT_TRUE(Input::get_mouse_button(1));
    EXPECT_TRUE(Input::get_mouse_button_down(1));
    EXPECT_TRUE(Input::get_key("Mouse1"));  // a mouse button is a key
    EXPECT_FALSE(Input::get_mouse_button(0));
    // An index beyond the known buttons reads as not pressed.
    EXPECT_FALSE(Input::get_mouse_button(99));
    // One button goes up and another goes down before the same frame; each edge must reach its own
    // button.
    InputDriver::key_up(KeyCode::LeftControl);
    InputDriver::key_down(KeyCode::Space);
    app.step(kDt);
    EXPECT_TRUE(Input::get_button_up("Fire1"));
    EXPECT_TRUE(Input::get_button_down("Jump"));

    // Unknown names read false and are reported once each.
    EXPECT_FALSE(Input::get_button("Jmup"));
    // Another query for the same unknown name. The report is kept per name, not per call, so the
    // count below stays at 1.
    EXPECT_FALSE(Input::get_button_down("Jmup"));
    EXPECT_FALSE(Input::get_key("Spcae"));
    EXPECT_EQ(log_capture::count("Input: button 'Jmup' is not set up"), 1);
    EXPECT_EQ(log_capture::count("Input: key 'Spcae' is not set up"), 1);
}

TEST_F(InputTest, KeyAxesEaseSnapAndReadRaw) {
    InputDriver::key_down(KeyCode::D);
    app.step(0.1f);
    // The axis moves 3 units a second toward its target: 0.1 s gives 0.3. The raw value skips the
    // easing.
    EXPECT_NEAR(Input::get_axis("Horizontal"), 0.3f, 1e-5f);
    EXPECT_EQ(Input::get_axis_raw("Horizontal"), 1.0f);
    // Five more steps would add 1.5 to the 0.3, so this reaches the cap of 1.
    app.run_frames(5, 0.1f);
    EXPECT_EQ(Input::get_axis("Horizontal"), 1.0f);  // capped
    // Reversing snaps through zero first.
    InputDriver::key_up(KeyCode::D);
    InputDriver::key_down(KeyCode::LeftArrow);
    app.step(0.1f);
    // Without the snap to zero, one step down from 1.0 would read 0.7.
    EXPECT_NEAR(Input::get_axis("Horizontal"), -0.3f, 1e-5f);
    EXPECT_EQ(Input::get_axis_raw("Horizontal"), -1.0f);
    // Both directions held cancel out; the value falls back to rest.
    InputDriver::key_down(KeyCode::D);
    app.step(0.05f);
    EXPECT_EQ(Input::get_axis_raw("Horizontal"), 0.0f);
    // The target is now 0, and 0.05 s at 3 a second brings -0.3 back to -0.15.
    EXPECT_NEAR(Input::get_axis("Horizontal"), -0.15f, 1e-5f);
    InputDriver::key_up(KeyCode::D);
    InputDriver::key_up(KeyCode::LeftArrow);
    // More time than the remaining 0.15 needs, so the value must stop at exactly 0 and not swing
    // past it.
    app.run_frames(3, 0.1f);
    EXPECT_EQ(Input::get_axis("Horizontal"), 0.0f);
    // W/S and the arrows drive "Vertical".
    InputDriver::key_down(KeyCode::S);
    // A full second would give -3, so this also checks the lower cap.
    app.step(1.0f);
    EXPECT_EQ(Input::get_axis("Vertical"), -1.0f);
}

TEST_F(InputTest, ScriptedVirtualAndMouseAxes) {
    // The joystick's axes exist before any joystick set them.
    EXPECT_EQ(Input::get_axis("HorizontalJoystick"), 0.0f);
    // A virtual axis is readable at once, with no frame between.
    Input::set_virtual_axis("HorizontalJoystick", -0.4f);
    EXPECT_FLOAT_EQ(Input::get_axis("HorizontalJoystick"), -0.4f);
    // Raw reduces the value to its sign: -0.4 becomes -1.
    EXPECT_EQ(Input::get_axis_raw("HorizontalJoystick"), -1.0f);

    // A script's value wins over keys until cleared.
    InputDriver::key_down(KeyCode::W);
    InputDriver::set_axis("Vertical", 0.25f);
    // A full second lets the W key ease to 1 behind the script's value, so clearing it below shows
    // 1 without another step.
    app.step(1.0f);
    EXPECT_FLOAT_EQ(Input::get_axis("Vertical"), 0.25f);
    InputDriver::clear_axis("Vertical");
    EXPECT_EQ(Input::get_axis("Vertical"), 1.0f);

    // The first position is taken in by a frame of its own, so the next one is measured from (100,
    // 100).
    InputDriver::set_mouse_position({100, 100});
    app.step(kDt);
    InputDriver::set_mouse_position({110, 95});
    InputDriver::scroll(2.0f);
    app.step(kDt);
    // Mouse movement is multiplied by 0.1: (10, -5) becomes 1 and -0.5. The wheel axis has the
    // same factor, while mouse_scroll_delta keeps the plain 2.
    EXPECT_FLOAT_EQ(Input::get_axis("Mouse X"), 1.0f);
    EXPECT_FLOAT_EQ(Input::get_axis("Mouse Y"), -0.5f);
    EXPECT_FLOAT_EQ(Input::get_axis("Mouse ScrollWheel"), 0.2f);
    EXPECT_EQ(Input::mouse_scroll_delta(), Vec2(0, 2));
    EXPECT_EQ(Input::mouse_position(), Vec3(110, 95, 0));
    // With no new movement, the mouse and wheel axes drop to 0 after one frame.
    app.step(kDt);
    EXPECT_EQ(Input::get_axis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::get_axis("Mouse ScrollWheel"), 0.0f);

    EXPECT_EQ(Input::get_axis("Horizonal"), 0.0f);
    // get_axis and get_axis_raw share the one report for an unknown name.
    Input::get_axis_raw("Horizonal");
    EXPECT_EQ(log_capture::count("Input: axis 'Horizonal' is not set up"), 1);
}

TEST_F(InputTest, TouchPhasesFromBeganToGone) {
    // Lists finger id and phase in index order, so order and number of touches are checked along
    // with the phases.
    auto phases = [] {
        std::vector<std::pair<int, TouchPhase>> out;
        for (int i = 0; i < Input::touch_count(); ++i) out.emplace_back(Input::get_touch(i).fingerId, Input::get_touch(i).phase);
        return out;
    };
    using P = std::vector<std::pair<int, TouchPhase>>;
    InputDriver::touch_begin(0, {900, 400});
    app.step(kDt);
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Began}}));
    // A new touch has nothing to be measured from, so its first delta is zero.
    EXPECT_EQ(Input::get_touch(0).deltaPosition, Vec2(0, 0));
    EXPECT_EQ(Input::get_touch(0).position, Vec2(900, 400));

    InputDriver::touch_move(0, {920, 390});
    // Finger 3 sits at index 1: get_touch takes a position in the list, not a finger id.
    InputDriver::touch_begin(3, {10, 10});
    app.step(kDt);
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Moved}, {3, TouchPhase::Began}}));
    // 920 - 900 and 390 - 400.
    EXPECT_EQ(Input::get_touch(0).deltaPosition, Vec2(20, -10));

    // No driver call before this step, so both fingers become Stationary and the delta returns to
    // zero.
    app.step(kDt);
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Stationary}, {3, TouchPhase::Stationary}}));
    EXPECT_EQ(Input::get_touch(0).deltaPosition, Vec2(0, 0));

    InputDriver::touch_move(0, {925, 390});
    // A move and an end before the same frame: the phase shown is Ended, but the last 5 pixels are
    // still reported.
    InputDriver::touch_end(0);
    InputDriver::touch_cancel(3);
    app.step(kDt);
    EXPECT_EQ(phases(), (P{{0, TouchPhase::Ended}, {3, TouchPhase::Canceled}}));
    EXPECT_EQ(Input::get_touch(0).deltaPosition, Vec2(5, 0));
    // Ended and Canceled touches are listed for one frame and then removed.
    app.step(kDt);
    EXPECT_EQ(Input::touch_count(), 0);

    // A tap within one frame still shows its Began, then its Ended.
    InputDriver::touch_begin(1, {5, 5});
    // A touch has a single phase per frame, so the end waits for the next one. A key tap differs:
    // both of its edges show at once.
    InputDriver::touch_end(1);
    app.step(kDt);
    EXPECT_EQ(phases(), (P{{1, TouchPhase::Began}}));
    app.step(kDt);
    EXPECT_EQ(phases(), (P{{1, TouchPhase::Ended}}));
    app.step(kDt);
    EXPECT_EQ(Input::touch_count(), 0);
}

TEST_F(InputTest, MisuseOfTouchesIsLoggedAndHarmless) {
    // Finger 7 never began, so the move and the end log one line each and create no touch.
    InputDriver::touch_move(7, {1, 1});
    InputDriver::touch_end(7);
    InputDriver::touch_begin(2, {1, 1});
    // The second begin is refused and the first touch stays as it was, at (1, 1).
    InputDriver::touch_begin(2, {50, 50});
    app.step(kDt);
    EXPECT_EQ(log_capture::count("Input: touch 7 is not down"), 2);
    EXPECT_TRUE(log_capture::contains("Input: touch 2 is already down"));
    ASSERT_EQ(Input::touch_count(), 1);
    EXPECT_EQ(Input::get_touch(0).position, Vec2(1, 1));
    // An index past the end gives a default Touch and a log line.
    Touch none = Input::get_touch(5);
    EXPECT_EQ(none.fingerId, 0);
    EXPECT_TRUE(log_capture::contains("Input: no touch at index 5"));

    // A scenario's reset lets every touch and key go.
    InputDriver::key_down(KeyCode::A);
    app.step(kDt);
    // The key is released the ordinary way, so code waiting for key up still sees it. The touch is
    // canceled, not ended, and stays listed for one frame.
    InputDriver::release_all();
    app.step(kDt);
    EXPECT_FALSE(Input::get_key(KeyCode::A));
    EXPECT_TRUE(Input::get_key_up(KeyCode::A));
    ASSERT_EQ(Input::touch_count(), 1);
    EXPECT_EQ(Input::get_touch(0).phase, TouchPhase::Canceled);
}

TEST(InputState, EachAppStartsAtRest) {
    {
        // This App is left with a key down, a touch, a virtual axis and a hidden cursor, none of
        // which may reach the next one.
        App app({.seed = 1, .echo_log = false});
        InputDriver::key_down(KeyCode::F);
        InputDriver::touch_begin(0, {1, 1});
        Input::set_virtual_axis("VerticalJoystick", 1);
        Cursor::set_visible(false);
        app.step(kDt);
        // Proves the key really was down; without it the checks on the second App could pass for
        // nothing.
        EXPECT_TRUE(Input::get_key(KeyCode::F));
    }
    App app({.seed = 1, .echo_log = false});
    // A frame is stepped first, so driver events left waiting from the first App would show up
    // too.
    app.step(kDt);
    EXPECT_FALSE(Input::get_key(KeyCode::F));
    EXPECT_EQ(Input::touch_count(), 0);
    EXPECT_EQ(Input::get_axis("VerticalJoystick"), 0.0f);
    EXPECT_TRUE(Cursor::visible());
}

TEST(ApplicationTest, PlatformLanguageAndSettings) {
    App app({.seed = 1, .echo_log = false});
    log_capture::clear();
    struct Case {
        const char* setting;
        RuntimePlatform platform;
        bool editor, mobile;
    };
    for (const Case& c : {Case{"Android", RuntimePlatform::Android, false, true},
                          Case{"IPhonePlayer", RuntimePlatform::IPhonePlayer, false, true},
                          Case{"WindowsEditor", RuntimePlatform::WindowsEditor, true, false},
                          Case{"LinuxPlayer", RuntimePlatform::LinuxPlayer, false, false},
                          Case{"Amiga", RuntimePlatform::LinuxPlayer, false, false}}) {
        // The setting is read anew on each query, so changing it takes effect without a new App.
        // An unknown name falls back to LinuxPlayer.
        Settings::set("device_platform", c.setting);
        EXPECT_EQ(Application::platform(), c.platform) << c.setting;
        EXPECT_EQ(Application::is_editor(), c.editor) << c.setting;
        EXPECT_EQ(Application::is_mobile_platform(), c.mobile) << c.setting;
    }
    // Three queries were made under 'Amiga', but the name is reported once.
    EXPECT_EQ(log_capture::count("Application: unknown device_platform 'Amiga'"), 1);

    Settings::set("system_language", "Russian");
    EXPECT_EQ(Application::system_language(), SystemLanguage::Russian);
    EXPECT_EQ(Application::system_language_name(), "Russian");
    // An unknown language has its own value; it does not fall back to English.
    Settings::set("system_language", "Klingon");
    EXPECT_EQ(Application::system_language(), SystemLanguage::Unknown);

    Settings::set("package_id", "com.example.quennel");
    EXPECT_EQ(Application::identifier(), "com.example.quennel");
    // A width of 0 reads as 1, so a division by the width stays defined.
    Settings::set("screen_width", 0);
    Settings::set("screen_height", 720);
    EXPECT_EQ(Screen::width(), 1);  // never a zero-sized screen
    EXPECT_EQ(Screen::height(), 720);

    Application::set_target_frame_rate(30);
    EXPECT_EQ(app.target_frame_rate, 30);
    // Zero is not kept as a rate: it reads back as -1.
    Application::set_target_frame_rate(0);
    EXPECT_EQ(Application::target_frame_rate(), -1);
    Settings::reset();
    EXPECT_EQ(Application::platform(), RuntimePlatform::LinuxPlayer);
    EXPECT_FALSE(Application::is_editor());
}

TEST(ApplicationTest, OpenUrlIsLoggedAndRecordedPerApp) {
    {
        App app({.seed = 1, .echo_log = false});
        log_capture::clear();
        Application::open_url("market://details?id=com.example");
        Application::open_url("market://search?q=pub:Example");
        // Addresses are kept in the order they were opened.
        EXPECT_EQ(Application::opened_urls(),
                  (std::vector<std::string>{"market://details?id=com.example", "market://search?q=pub:Example"}));
        EXPECT_TRUE(log_capture::contains("Open URL: market://details?id=com.example"));
    }
    // The list belongs to the App, so a new one starts empty.
    App app({.seed = 1, .echo_log = false});
    EXPECT_TRUE(Application::opened_urls().empty());
}
