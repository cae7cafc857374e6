#pragma once
// The game's window: SDL2 with an OpenGL 3.3 core context (functions through libepoxy), resizable,
// with vsync where the driver offers it. Its size in pixels is the screen size the cameras and canvas
// scalers read (the "screen_width" and "screen_height" settings), from the start and after each
// resize. A hidden window gives a context for drawing off screen (screenshots, tests).
#include "platform/window/SdlInput.hpp"
#include "platform/window/TextEntry.hpp"

#include <memory>
#include <string>

namespace qn {

struct WindowOptions {
    std::string title = "Quennel";
    int width = 1920;
    int height = 1080;
    bool hidden = false;
    bool vsync = true;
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
    uint32_t id() const;

 private:
    Window() = default;
    void update_size();
    void apply_cursor();

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    SdlInput input_;
    TextEntry text_entry_;
    int width_ = 0, height_ = 0;
    bool hidden_ = false;
};

}  // namespace qn
