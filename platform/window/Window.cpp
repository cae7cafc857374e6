/*
 * Opens the game's window through SDL, gives it an OpenGL context and turns SDL events into input,
 * size changes and full-screen switches. open() runs in a fixed order: video part, driver check,
 * GL attributes, window, context, version check, and it returns no window if one of these fails.
 * Afterwards poll_events() passes each event to the input and text handlers, while update_size()
 * keeps the pixel size and the screen settings in step. windowed_ holds the last place seen
 * outside full screen; note_place() writes it, and place() and set_fullscreen() read it.
 */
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
    // SDL reads this hint while its video part starts, so it has to come before SDL_InitSubSystem.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Touches stay touches, mice stay mice: the pointer dispatcher takes both.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (why) *why = SDL_GetError();
        return false;
    }
    // Set only after success, so a failed start is tried again by the next open() and SDL_Quit is
    // registered once.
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

// The usable area of every display (the desktop less its panels and docks).
std::vector<SDL_Rect> usable_areas() {
    std::vector<SDL_Rect> areas;
    // A failed count is negative, so the loop is skipped and the list stays empty.
    const int n = SDL_GetNumVideoDisplays();
    for (int i = 0; i < n; ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) areas.push_back(r);
    }
    return areas;
}

}  // namespace

// The tighter side decides the steps: 1920 x 1040 gives min(120, 115) = 115 steps, so 1840 x 1035.
// An area under 16 x 9 has no whole step and is returned as it is.
void Window::fitted_size(int area_w, int area_h, int& width, int& height) {
    area_w = std::max(1, area_w);
    area_h = std::max(1, area_h);
    // Whole steps of 16 x 9, so that the size is exactly 16:9 wherever the area allows.
    const int steps = std::min(area_w / 16, area_h / 9);
    if (steps > 0) {
        width = steps * 16;
        height = steps * 9;
    } else {
        width = area_w;
        height = area_h;
    }
}

// The whole rectangle must lie in a single area, so a window spanning two displays is refused, as
// is one under 160 x 90. With an area 1366 wide starting at 0, x = 100 and width 1280 end at 1380
// and do not fit. An empty list fits nothing.
bool Window::place_fits(const WindowPlace& p, const std::vector<SDL_Rect>& usable) {
    constexpr int kLeast = 160;
    if (p.width < kLeast || p.height < kLeast * 9 / 16) return false;
    return std::any_of(usable.begin(), usable.end(), [&](const SDL_Rect& a) {
        return p.x >= a.x && p.y >= a.y && p.x + p.width <= a.x + a.w && p.y + p.height <= a.y + a.h;
    });
}

std::unique_ptr<Window> Window::open(const WindowOptions& o, std::string* why) {
    if (!o.hidden && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        if (why) *why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return nullptr;
    }
    if (!start_video(why)) return nullptr;
    // The driver is known only once the video part has started, so this check follows
    // start_video().
    if (!o.hidden && shows_nothing()) {
        if (why) *why = "SDL has only its off-screen video driver here";
        return nullptr;
    }
    // SDL applies these attributes when it creates the window and context; set later they would
    // have no effect on this one.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    std::unique_ptr<Window> w(new Window());
    w->hidden_ = o.hidden;
    const uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = o.width, height = o.height;
    // A hidden window gets no areas, so neither a kept place nor fit_display applies and it takes
    // the plain size from the options.
    const std::vector<SDL_Rect> areas = o.hidden ? std::vector<SDL_Rect>{} : usable_areas();
    const bool kept = o.place && place_fits(*o.place, areas);
    if (kept) {
        x = o.place->x;
        y = o.place->y;
        width = o.place->width;
        height = o.place->height;
    } else if (o.fit_display && !areas.empty()) {
        fitted_size(areas[0].w, areas[0].h, width, height);
        // Half of the spare room goes on each side: 1840 x 1035 in a 1920 x 1040 area starts 40
        // right of and 2 below the area's corner.
        x = areas[0].x + (areas[0].w - width) / 2;
        y = areas[0].y + (areas[0].h - height) / 2;
    }
    w->window_ = SDL_CreateWindow(o.title.c_str(), x, y, std::max(1, width), std::max(1, height), flags);
    if (!w->window_) {
        if (why) *why = SDL_GetError();
        return nullptr;
    }
    w->context_ = SDL_GL_CreateContext(w->window_);
    if (!w->context_) {
        if (why) *why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        SDL_DestroyWindow(w->window_);
        // Cleared so that the destructor, which runs on this return, does not destroy the window a
        // second time.
        w->window_ = nullptr;
        return nullptr;
    }
    SDL_GL_MakeCurrent(w->window_, w->context_);
    // The version can be asked only with a context current, and 33 means 3.3. On this failure the
    // destructor releases both context and window.
    if (epoxy_gl_version() < 33) {
        if (why) *why = "the OpenGL driver offers less than 3.3";
        return nullptr;
    }
    // An interval of -1 is adaptive vsync, which lets a late frame swap at once; where the driver
    // refuses it, plain vsync is used.
    if (o.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!o.vsync) SDL_GL_SetSwapInterval(0);
    if (!o.hidden) {
        // The windowed place is noted before full screen is entered, so there is a place to go
        // back to. Full screen is restored only along with a place that still fits.
        w->note_place();
        if (kept && o.place->fullscreen) w->set_fullscreen(true);
        w->update_size();
    }
    // Text input (and the system's input method) only while an input field is edited.
    SDL_StopTextInput();
    return w;
}

// The context goes before the window it was made for. SDL itself keeps running for later windows.
Window::~Window() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
}

uint32_t Window::id() const { return SDL_GetWindowID(window_); }

void Window::make_current() { SDL_GL_MakeCurrent(window_, context_); }

void Window::swap() { SDL_GL_SwapWindow(window_); }

// The drawable size is in pixels and can exceed the window size on high-density displays. Both
// sides stay at least 1, so the settings never receive a zero size.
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
    note_place();
}

// A hidden window never notes a place, so its width and height are 0 here, which place_fits()
// refuses.
WindowPlace Window::place() const {
    WindowPlace p = windowed_;
    p.fullscreen = fullscreen();
    return p;
}

bool Window::fullscreen() const {
    // The desktop full-screen flag spans several bits, one shared with plain full screen, so all
    // of them are compared.
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void Window::set_fullscreen(bool on) {
    if (hidden_ || on == fullscreen()) return;
    // This must precede the switch, because note_place() ignores a window that is already full
    // screen.
    if (on) note_place();
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        log_warning("Window: cannot {} full screen: {}", on ? "enter" : "leave", SDL_GetError());
        return;
    }
    // Without a window manager nothing gives the old size back.
    if (!on && windowed_.width > 0) {
        SDL_SetWindowSize(window_, windowed_.width, windowed_.height);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    }
    update_size();
}

void Window::note_place() {
    if (hidden_ || fullscreen()) return;
    WindowPlace p;
    SDL_GetWindowPosition(window_, &p.x, &p.y);
    SDL_GetWindowSize(window_, &p.width, &p.height);
    if (p.width > 0 && p.height > 0) windowed_ = p;
}

void Window::apply_cursor() {
    const bool locked = Cursor::lock_state() == CursorLockMode::Locked;
    // The mode is changed only when it differs from the wanted one, as this runs on every poll of
    // a visible window.
    if ((SDL_GetRelativeMouseMode() == SDL_TRUE) != locked) SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    const int shown = Cursor::visible() ? SDL_ENABLE : SDL_DISABLE;
    if (SDL_ShowCursor(SDL_QUERY) != shown) SDL_ShowCursor(shown);
}

bool Window::poll_events() {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        // Closing only clears the flag; the loop goes on, so the events still queued are handled
        // too.
        if (e.type == SDL_QUIT) open = false;
        if (e.type == SDL_WINDOWEVENT && e.window.windowID == id()) {
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && !hidden_) update_size();
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_MOVED) note_place();
        }
        // Key repeats are skipped, otherwise holding F11 would flip the mode again and again.
        if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat &&
            e.key.windowID == id())
            set_fullscreen(!fullscreen());
        // Asked anew for each event, since an earlier one in the same queue may have resized the
        // window. The handlers get this size in window units next to the screen size in pixels.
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
