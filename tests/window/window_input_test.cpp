// The window's events reach the game: touches and the mouse click buttons, keys reach the input facade,
// and a resize lays the canvas over the new size.
#include "platform/input/Input.hpp"
#include "platform/input/Screen.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/vehicles/TouchJoystick.hpp"
#include "platform/window/Window.hpp"
#include "tests/window/window_test_util.hpp"

using namespace qn;
using namespace qn::test;

namespace {

// SDL events pushed as a device would send them, to the window that the fixture opens.
struct SdlEvents {
    // Not owned. It must be set before finger() or mouse() is called, since both read the window's
    // id from it.
    Window* target = nullptr;
    // Takes a copy, so the caller can alter its event and push it again. SDL_PushEvent returns 1
    // only when the event was queued; the game sees it no sooner than the next poll_events().
    void push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    // x and y are fractions of the window, from 0 to 1 and from the top left, whereas mouse()
    // takes pixels. The ids are the same on each call, so a down and an up belong to one finger.
    void finger(uint32_t type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 7;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.windowID = target->id();
        push(e);
    }
    // The real pointer goes there too: the display reports where it is (on entering the window, say),
    // and those reports must agree with the pushed ones.
    void mouse(uint32_t type, int x, int y) {
        SDL_WarpMouseInWindow(target->sdl_window(), x, y);
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = target->id();
            // The left button is marked as held, which makes the motion a drag.
            e.motion.state = SDL_BUTTON_LMASK;
            e.motion.x = x;
            e.motion.y = y;
        } else {
            e.button.windowID = target->id();
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
        }
        push(e);
    }
};

struct WindowFixture : DrawFixture, SdlEvents {
    std::unique_ptr<Window> window;
    GameObject* canvas = nullptr;
    Button* button = nullptr;
    int clicks = 0;

    void SetUp() override {
        DrawFixture::SetUp();
        std::string why;
        // Without vsync the frames need not wait for the display.
        window = Window::open({.width = 400, .height = 300, .vsync = false}, &why);
        ASSERT_NE(window, nullptr) << why;
        target = window.get();
        canvas = widget("Canvas")->game_object();
        // A button in the canvas's lower-left quarter.
        RectTransform* rt = widget("Button", canvas);
        GameObject* b = rt->game_object();
        // With both anchors in the lower-left corner the position counts from there: the button
        // covers x 50 to 150 and y 35 to 115.
        rt->set_anchor_min({0, 0});
        rt->set_anchor_max({0, 0});
        rt->set_anchored_position({100, 75});
        rt->set_size_delta({100, 80});
        b->add_component<Image>();
        button = b->add_component<Button>();
        button->on_click.add_listener([this] { ++clicks; });
        // One frame before any event, so that the screen size and the layout are settled when a
        // test aims at the button.
        step(1);
    }
    void step(int frames) {
        for (int i = 0; i < frames; ++i) {
            // Polled before the step, so that events pushed beforehand are seen in this very
            // frame.
            window->poll_events();
            app.step();
        }
    }
};

TEST_F(WindowFixture, TapByTouchAndClickByMouseReachTheButton) {
    ASSERT_EQ(Screen::width(), window->width());
    // The button's centre, (100, 75) from the bottom left, is (100, h - 75) from the top left.
    const float h = static_cast<float>(window->height()), w = static_cast<float>(window->width());
    // In a window of 400 by 300 this is (0.25, 0.75).
    finger(SDL_FINGERDOWN, 100 / w, 1 - 75 / h);
    step(1);
    finger(SDL_FINGERUP, 100 / w, 1 - 75 / h);
    step(1);
    EXPECT_EQ(clicks, 1);

    mouse(SDL_MOUSEBUTTONDOWN, 100, window->height() - 75);
    step(1);
    mouse(SDL_MOUSEBUTTONUP, 100, window->height() - 75);
    step(1);
    // The count runs on from the touch, so two means that the mouse added exactly one.
    EXPECT_EQ(clicks, 2);

    // Off the button: no click.
    mouse(SDL_MOUSEBUTTONDOWN, 300, 20);
    step(1);
    mouse(SDL_MOUSEBUTTONUP, 300, 20);
    step(1);
    EXPECT_EQ(clicks, 2);
}

TEST_F(WindowFixture, KeysArriveByTheirNames) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window->id();
    // Only the scancode is filled in and the key symbol stays zero, so the game has to recognise
    // the key by its scancode.
    e.key.keysym.scancode = SDL_SCANCODE_W;
    push(e);
    e.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
    push(e);
    step(1);
    EXPECT_TRUE(Input::get_key(KeyCode::W));
    EXPECT_TRUE(Input::get_key_down(KeyCode::LeftShift));
    e.type = SDL_KEYUP;
    e.key.keysym.scancode = SDL_SCANCODE_W;
    push(e);
    step(1);
    EXPECT_FALSE(Input::get_key(KeyCode::W));
    // No key-up was sent for Shift: a key stays held over frames until its own release arrives.
    EXPECT_TRUE(Input::get_key(KeyCode::LeftShift));
}

// The button's object becomes a digits-only field: a click on it, typed text and Return submit it.
TEST_F(WindowFixture, TypingIntoAnInputFieldSubmitsWhatItKeeps) {
    // Switched off so that the click on this object is left to the field.
    button->set_enabled(false);
    auto* field = button->game_object()->add_component<InputField>();
    field->content_type = ContentType::IntegerNumber;
    std::string submitted;
    field->on_end_edit.add_listener([&](const Arg& a) { submitted = a.as_string(); });
    step(1);
    mouse(SDL_MOUSEBUTTONDOWN, 100, window->height() - 75);
    // Press, release, text and Return all wait in the queue for one step, so they must be handled
    // in the order pushed: the click has to focus the field before the text comes.
    mouse(SDL_MOUSEBUTTONUP, 100, window->height() - 75);
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    e.text.windowID = window->id();
    std::snprintf(e.text.text, sizeof e.text.text, "%s", "3x0");
    push(e);
    // SDL_Event is a union: without clearing it, the typed bytes would be read as parts of the key
    // event.
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window->id();
    e.key.keysym.sym = SDLK_RETURN;
    e.key.keysym.scancode = SDL_SCANCODE_RETURN;
    push(e);
    step(1);
    // The x is no digit and is dropped, so "3x0" becomes "30".
    EXPECT_EQ(submitted, "30");
    EXPECT_EQ(field->text(), "30");
}

TEST_F(WindowFixture, ResizingGivesTheCanvasTheNewSize) {
    window->resize(640, 360);
    step(2);
    EXPECT_EQ(Screen::width(), window->width());
    EXPECT_EQ(Screen::height(), window->height());
    const Vec2 size = static_cast<RectTransform*>(canvas->transform())->size();
    EXPECT_EQ(size, Vec2(static_cast<float>(window->width()), static_cast<float>(window->height())));
    EXPECT_EQ(window->width(), 640);
}

// The on-screen controls of the city's HUD on a canvas of their own; their stick, steered by the
// mouse: pressed on it and dragged up, it pushes its vertical axis forward; let go, it falls back.
TEST_F(DrawFixture, CityJoystickFollowsTheMouse) {
    std::string why;
    std::unique_ptr<Window> window = Window::open({.width = 640, .height = 360, .vsync = false}, &why);
    ASSERT_NE(window, nullptr) << why;
    SdlEvents sdl{window.get()};
    Template* controls = Resources::load_template("Prefabs/UI/Player_controls");
    ASSERT_NE(controls, nullptr);
    instantiate(controls, widget("Canvas")->transform());
    app.step();
    auto* stick = app.find_object_of_type<TouchJoystick>();
    ASSERT_NE(stick, nullptr);
    const Rect r = static_cast<RectTransform*>(stick->transform())->screen_rect();
    auto step = [&] {
        window->poll_events();
        app.step();
    };
    // The rectangle counts y from the bottom and the mouse from the top: a centre 80 above the
    // bottom of a window 360 high is at 280 for the mouse.
    const int x = static_cast<int>(r.center().x), y = window->height() - static_cast<int>(r.center().y);
    sdl.mouse(SDL_MOUSEBUTTONDOWN, x, y);
    step();
    // Mouse y grows downward, so subtracting 60 drags up.
    sdl.mouse(SDL_MOUSEMOTION, x, y - 60);
    step();
    EXPECT_GT(stick->value().y, 0.2f);
    EXPECT_NEAR(stick->value().x, 0, 0.05f);
    // Released where the drag ended, not at the centre, so the return to zero comes from letting
    // go.
    sdl.mouse(SDL_MOUSEBUTTONUP, x, y - 60);
    step();
    EXPECT_EQ(stick->value(), Vec2(0, 0));
}

}  // namespace

// The expected sizes are whole multiples of 16 by 9. For 1366x768, 1366 / 16 and 768 / 9 both
// round down to 85, which gives 1360x765. An area of 10x10 has no room for even one multiple and
// is returned unchanged.
TEST(WindowPlaceRules, FirstSizeIsTheLargest16By9InsideTheUsableArea) {
    struct Case {
        int area_w, area_h, w, h;
    };
    const Case cases[] = {
        {1280, 720, 1280, 720},   {1366, 768, 1360, 765},   {1280, 1024, 1280, 720},
        {2560, 1080, 1920, 1080}, {1920, 1040, 1840, 1035}, {10, 10, 10, 10},
    };
    for (const Case& c : cases) {
        int w = 0, h = 0;
        Window::fitted_size(c.area_w, c.area_h, w, h);
        EXPECT_EQ(w, c.w) << c.area_w << "x" << c.area_h;
        EXPECT_EQ(h, c.h) << c.area_w << "x" << c.area_h;
    }
}

TEST(WindowPlaceRules, AKeptPlaceIsTakenOnlyWhereItStillFits) {
    // Side by side: the second display runs from x 1280 to 3200. The place astride both covers x
    // 1000 to 1800 and so crosses the border at 1280, though either display would be large enough
    // for it.
    const std::vector<SDL_Rect> two_displays{{0, 0, 1280, 720}, {1280, 0, 1920, 1080}};
    struct Case {
        const char* what;
        WindowPlace place;
        bool fits;
    };
    const Case cases[] = {
        {"on the first display", {100, 50, 960, 540}, true}, {"on the second display", {1400, 100, 1600, 900}, true},
        {"astride both", {1000, 0, 800, 450}, false},        {"larger than any display", {0, 0, 2560, 1440}, false},
        {"off every display", {-2000, 0, 640, 360}, false},  {"too small to use", {0, 0, 40, 20}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(Window::place_fits(c.place, two_displays), c.fits) << c.what;
}

TEST_F(WindowFixture, F11TogglesFullScreenAndBackToTheWindowedSize) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = window->id();
    e.key.keysym.sym = SDLK_F11;
    e.key.keysym.scancode = SDL_SCANCODE_F11;
    push(e);
    step(3);
    EXPECT_TRUE(window->fullscreen());
    EXPECT_TRUE(window->place().fullscreen);
    // While the window fills the screen, its place still holds the windowed width, the one
    // expected again after the second F11.
    EXPECT_EQ(window->place().width, 400);
    // The same key-down again with no key-up between: each one toggles.
    push(e);
    step(3);
    EXPECT_FALSE(window->fullscreen());
    EXPECT_EQ(window->width(), 400);
    EXPECT_EQ(Screen::width(), 400);
}
