#include "platform/window/Window.hpp"

#include "platform/log/Log.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/Screen.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace qn {

namespace {

// SDL's video part, started with the first window and kept to the end of the process: starting it
// again right after stopping it can lose the display connection on a busy machine.
bool start_video(std::string* why) {
    static bool started = false;
    if (started) return true;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Touches stay touches, mice stay mice: the pointer dispatcher takes both.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (why) *why = SDL_GetError();
        return false;
    }
    started = true;
    std::atexit(SDL_Quit);
    return true;
}

// SDL falls back to drivers that draw nowhere when there is no display: fine for a hidden window's
// context, not for one a player should see.
bool shows_nothing() {
    const char* d = SDL_GetCurrentVideoDriver();
    const std::string_view driver = d ? d : "";
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string* why) {
    if (!o.hidden && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        if (why) *why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return nullptr;
    }
    if (!start_video(why)) return nullptr;
    if (!o.hidden && shows_nothing()) {
        if (why) *why = "SDL has only its off-screen video driver here";
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    std::unique_ptr<Window> w(new Window());
    w->hidden_ = o.hidden;
    const uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    w->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, o.width),
                                  std::max(1, o.height), flags);
    if (!w->window_) {
        if (why) *why = SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        if (why) *why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    if (epoxy_gl_version() < 33) {
        if (why) *why = "the OpenGL driver offers less than 3.3";
        return nullptr;
    }
    if (o.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    if (!o.hidden) w->update_size();
    // Text input (and the system's input method) only while an input field is edited.
    SDL_StopTextInput();
    return w;
}

Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

uint32_t Window::id() const { return SDL_GetWindowID(window_); }

void Window::make_current() { SDL_GL_MakeCurrent(window_, context_); }

void Window::swap() { SDL_GL_SwapWindow(window_); }

void Window::update_size() {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    width_ = std::max(1, w);
    height_ = std::max(1, h);
    Settings::set("screen_width", width_);
    Settings::set("screen_height", height_);
}

void Window::resize(int width, int height) {
    SDL_SetWindowSize(window_, std::max(1, width), std::max(1, height));
    update_size();
}

void Window::apply_cursor() {
    const bool locked = Cursor::lock_state() == CursorLockMode::Locked;
    if ((SDL_GetRelativeMouseMode() == SDL_TRUE) != locked) SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    const int shown = Cursor::visible() ? SDL_ENABLE : SDL_DISABLE;
    if (SDL_ShowCursor(SDL_QUERY) != shown) SDL_ShowCursor(shown);
}

bool Window::poll_events() {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) open = false;
        if (e.type == SDL_WINDOWEVENT && e.window.windowID == id()) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !hidden_) update_size();
        }
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        // A hidden window stands for the screen the settings describe.
        const int w = hidden_ ? Screen::width() : width_, h = hidden_ ? Screen::height() : height_;
        input_.handle(e, ww, wh, w, h);
        text_entry_.handle(e, ww, wh, w, h);
    }
    if (!hidden_) apply_cursor();
    return open;
}

}  // namespace qn
