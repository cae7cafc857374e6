#pragma once
// Draws the UI over the world: every enabled root screen-space canvas, the lowest sorting order first,
// and in each the widgets in tree order (a parent before its children, siblings in order). Images show
// their colour or sprite (filled kinds cut by their fill amount), raw images their texture, texts their
// lines (font size at the canvas scale, colour, alignment, wrapping); an Outline on a graphic's object
// draws four offset copies under it; the field being typed into shows a caret. Shown colours include
// fades and canvas-group alpha.
#include "platform/math/Color.hpp"
#include "platform/math/Types.hpp"
#include "platform/window/FontAtlas.hpp"
#include "platform/window/GlProgram.hpp"
#include "platform/window/TextLayout.hpp"

#include <string>
#include <vector>

namespace qn {

class GameObject;
class Graphic;
class Image;
class RawImage;
class Text;
class TextureCache;
class UiService;

class UiRenderer {
 public:
    UiRenderer(TextureCache& textures, const std::string& font_file);
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Into the bound frame buffer of `width` x `height` pixels showing the settings' screen.
    void draw(UiService& ui, int width, int height);
    int draw_calls() const { return draw_calls_; }
    FontAtlas& font() { return font_; }

 private:
    struct Vertex {
        float x, y, u, v;
        float r, g, b, a;
    };
    // A widget's frame on the screen: its lower-left corner and its edges in pixels.
    struct Frame {
        Vec2 origin, ex, ey;
        Vec2 at(float s, float t) const { return origin + ex * s + ey * t; }
    };

    void draw_tree(const GameObject* go);
    void draw_graphic(const Graphic& g, Vec2 offset, Color color);
    void draw_image(const Image& img, const Frame& f, Color color);
    void draw_text(const Text& t, const Frame& f, Color color);
    static bool shows_caret(const Text& t);
    // A quad over the frame's part [s0, s1] x [t0, t1] with the matching part of `uv`.
    void quad(const Frame& f, float s0, float t0, float s1, float t1, Vec4 uv, Color c);
    void triangle(const Frame& f, Vec2 a, Vec2 b, Vec2 c, Vec4 uv, Color col);
    void use_texture(GLuint tex);
    void flush();

    TextureCache& textures_;
    FontAtlas font_;
    GlProgram program_;
    GLint u_screen_ = -1, u_tex_ = -1;
    GLuint vao_ = 0, vbo_ = 0;
    GLuint texture_ = 0;
    std::vector<Vertex> vertices_;
    TextLayout layout_;
    int draw_calls_ = 0;
};

}  // namespace qn
