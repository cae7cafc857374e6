#pragma once
// One picture of the game: the world through its cameras, then the UI over it. Needs a current GL 3.3
// context (a Window's, visible or hidden). capture() draws off screen and reads the pixels back.
#include "platform/window/SceneRenderer.hpp"
#include "platform/window/TextureCache.hpp"
#include "platform/window/UiRenderer.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace qn {

class App;

// RGBA8 pixels, rows from the bottom up.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    Color at(int x, int y) const;
    // Writes a PNG (top row first, as image files go); false and a log line when it cannot.
    bool write_png(const std::string& path) const;
};

class FrameRenderer {
 public:
    FrameRenderer();
    ~FrameRenderer();
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;

    // Into frame buffer `target` (0: the window) of `width` x `height` pixels.
    void render(App& app, GLuint target, int width, int height);
    // Draws off screen without reading back (benchmarks); returns the frame buffer drawn into.
    GLuint render_offscreen(App& app, int width, int height);
    Picture capture(App& app, int width, int height);

    // Of the last render: the world's draw calls and instances, and the UI's draw calls.
    const DrawStats& scene_stats() const { return scene_.stats(); }
    int ui_draw_calls() const { return ui_.draw_calls(); }
    SceneRenderer& scene() { return scene_; }
    UiRenderer& ui() { return ui_; }

 private:
    TextureCache textures_;
    SceneRenderer scene_;
    UiRenderer ui_;
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    int fbo_w_ = 0, fbo_h_ = 0;
    int64_t frames_ = 0;
};

}  // namespace qn
