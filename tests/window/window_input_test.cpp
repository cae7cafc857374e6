// The window's events reach the game: touches and the mouse click buttons, keys reach the input facade,
// and a resize lays the canvas over the new size.
#include "platform/input/Input.hpp"
#include "platform/input/Screen.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/window/Window.hpp"
#include "tests/window/window_test_util.hpp"

using namespace qn;
using namespace qn::test;

namespace {

struct WindowFixture : DrawFixture {
    std::unique_ptr<Window> window;
    GameObject* canvas = nullptr;
    Button* button = nullptr;
    int clicks = 0;

    void SetUp() override {
        DrawFixture::SetUp();
        std::string why;
        window = Window::open({.width = 400, .height = 300, .vsync = false}, &why);
        ASSERT_NE(window, nullptr) << why;
        canvas = app.create_object_with_transform("Canvas", ClassRegistry::of<RectTransform>());
        canvas->add_component<Canvas>();
        // A button in the canvas's lower-left quarter.
        GameObject* b = app.create_object_with_transform("Button", ClassRegistry::of<RectTransform>(), canvas->transform());
        auto* rt = static_cast<RectTransform*>(b->transform());
        rt->set_anchor_min({0, 0});
        rt->set_anchor_max({0, 0});
        rt->set_anchored_position({100, 75});
        rt->set_size_delta({100, 80});
        b->add_component<Image>();
        button = b->add_component<Button>();
        button->on_click.add_listener([this] { ++clicks; });
        step(1);
    }
    void step(int frames) {
        for (int i = 0; i < frames; ++i) {
            window->poll_events();
            app.step();
        }
    }
    void push(SDL_Event e) {
        e.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void finger(uint32_t type, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = 7;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.windowID = window->id();
        push(e);
    }
    void mouse(uint32_t type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = window->id();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }
};

TEST_F(WindowFixture, TapByTouchAndClickByMouseReachTheButton) {
    ASSERT_EQ(Screen::width(), window->width());
    // The button's centre, (100, 75) from the bottom left, is (100, h - 75) from the top left.
    const float h = static_cast<float>(window->height()), w = static_cast<float>(window->width());
    finger(SDL_FINGERDOWN, 100 / w, 1 - 75 / h);
    step(1);
    finger(SDL_FINGERUP, 100 / w, 1 - 75 / h);
    step(1);
    EXPECT_EQ(clicks, 1);

    mouse(SDL_MOUSEBUTTONDOWN, 100, window->height() - 75);
    step(1);
    mouse(SDL_MOUSEBUTTONUP, 100, window->height() - 75);
    step(1);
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
    EXPECT_TRUE(Input::get_key(KeyCode::LeftShift));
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

}  // namespace
