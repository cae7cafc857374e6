#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (functions through libepoxy), resizable,
// with vsync where the driver offers it. Its size in pixels is the screen size the cameras and canvas
// scalers read (the "screen_width" and "screen_height" settings), from the start and after each
// resize. A hidden window gives a context for drawing off screen (screenshots, tests). F11 toggles full
// screen.
#include "platform/window/SdlInput.hpp"
#include "platform/window/TextEntry.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qn {

// Where a window stands on the desktop and how large it is when not full screen (screen coordinates).
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false;
};

struct WindowOptions {
    std::string title = "Quennel";
    int width = 1920;
    int height = 1080;
    bool hidden = false;
    bool vsync = true;
    // The size above is ignored: the window takes the largest 16:9 size inside the display's usable area.
    bool fit_display = false;
    // A place kept from an earlier run; taken when it still lies on a display, else the size above rules.
    std::optional<WindowPlace> place;
};

class Window {
 public:
    // None when there is no display or no GL 3.3 core context; `why` says which. A hidden window also
    // opens without a display where SDL can draw off screen.
    static std::unique_ptr<Window> open(const WindowOptions& options, std::string* why = nullptr);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Handles every pending event: input into the facade and typing into input fields, resizes into
    // the screen size. False once the player closed the window.
    bool poll_events();
    void swap();
    void make_current();
    // Drawable pixels.
    int width() const { return width_; }
    int height() const { return height_; }
    // Resizes the window (as a player dragging its border would) and the screen size with it.
    void resize(int width, int height);
    SDL_Window* sdl_window() const { return window_; }
    // The windowed place (kept while full screen) and whether the window is full screen now.
    WindowPlace place() const;
    void set_fullscreen(bool on);
    bool fullscreen() const;

    // The largest 16:9 size inside an area of that size (at least 1 x 1).
    static void fitted_size(int area_w, int area_h, int& width, int& height);
    // Whether a kept place can be used on displays with these usable areas: it must have a sensible size,
    // fit inside one of them and keep its title bar on it.
    static bool place_fits(const WindowPlace& p, const std::vector<SDL_Rect>& usable);
    uint32_t id() const;

 private:
    Window() = default;
    void update_size();
    void apply_cursor();
    void note_place();

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    SdlInput input_;
    TextEntry text_entry_;
    int width_ = 0, height_ = 0;
    bool hidden_ = false;
    WindowPlace windowed_;
};

}  // namespace qn
