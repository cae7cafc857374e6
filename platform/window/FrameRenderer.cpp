/*
 * Draws a frame into a frame buffer, the scene first and the UI over it, and can read it back as a
 * picture. capture() calls render_offscreen(), which calls render(), so a screenshot takes the
 * same drawing path as the window. The off-screen buffer is kept between calls and gets new
 * storage only when the size changes. Scene and UI share one texture cache, swept on every 300th
 * render of either kind.
 */
#include "platform/window/FrameRenderer.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/ui/UiService.hpp"

#include <stb/stb_image_write.h>

#include <algorithm>

namespace qn {

Color Picture::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool Picture::write_png(const std::string& path) const {
    if (width <= 0 || height <= 0) {
        log_error("Screenshot: nothing was drawn, {} not written", path);
        return false;
    }
    // The last row in memory is the top of the picture.
    const uint8_t* top = &pixels[static_cast<size_t>(height - 1) * width * 4];
    // The negative stride walks back through memory from the top row to the bottom one, so no
    // flipped copy is needed.
    if (!stbi_write_png(path.c_str(), width, height, 4, top, -width * 4)) {
        log_error("Screenshot: cannot write {}", path);
        return false;
    }
    return true;
}

// textures_ is declared before both renderers, so it exists when they take it and outlives them;
// keep that order.
FrameRenderer::FrameRenderer() : scene_(textures_), ui_(textures_, QUENNEL_UI_FONT) {}

FrameRenderer::~FrameRenderer() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
}

void FrameRenderer::render(App& app, GLuint target, int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    // glClear obeys the scissor test: a box left on by earlier drawing would leave part of the
    // target uncleared.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Without a RenderSystem the frame is the UI over black.
    if (RenderSystem* rs = app.find_service<RenderSystem>()) scene_.draw(*rs, target, width, height);
    // Bound again in case drawing the scene left another frame buffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    ui_.draw(app.service<UiService>(), width, height);
    if (++frames_ % 300 == 0) textures_.sweep();
}

GLuint FrameRenderer::render_offscreen(App& app, int width, int height) {
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    if (!fbo_ || fbo_w_ != width || fbo_h_ != height) {
        if (!fbo_) {
            glGenFramebuffers(1, &fbo_);
            glGenRenderbuffers(1, &color_);
            glGenRenderbuffers(1, &depth_);
        }
        // The names and attachments stay; only the storage behind them is replaced.
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
        fbo_w_ = width;
        fbo_h_ = height;
    }
    render(app, fbo_, width, height);
    return fbo_;
}

Picture FrameRenderer::capture(App& app, int width, int height) {
    // The same limits as in render_offscreen(), so the read-back size matches what was drawn: a
    // request for 10000 gives 8192 in both.
    width = std::clamp(width, 1, 8192);
    height = std::clamp(height, 1, 8192);
    render_offscreen(app, width, height);
    Picture pic;
    pic.width = width;
    pic.height = height;
    pic.pixels.resize(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pic.pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // What a player sees is opaque, whatever the blending left in the alpha channel.
    for (size_t i = 3; i < pic.pixels.size(); i += 4) pic.pixels[i] = 255;
    return pic;
}

}  // namespace qn
