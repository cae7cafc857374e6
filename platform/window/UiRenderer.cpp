/*
 * Paints the UI's canvases back to front as textured, coloured triangles. draw() sets the GL state
 * and walks each canvas with draw_tree(); draw_graphic() turns a rectangle into a Frame, and the
 * image and text code emit quads in that frame's unit square. Triangles collect in vertices_ and
 * go out in flush() whenever use_texture() changes the texture, so the texture must be chosen
 * before its vertices are added. Painting order alone decides what covers what.
 */
#include "platform/window/UiRenderer.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/input/Screen.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/InputField.hpp"
#include "platform/ui/Outline.hpp"
#include "platform/ui/RawImage.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiService.hpp"
#include "platform/window/TextureCache.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

// Positions are in screen pixels from the lower left: x = 480 on a screen 1920 wide gives 0.25 * 2
// - 1 = -0.5.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec2 a_pos;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;
uniform vec2 u_screen;
out vec2 v_uv;
out vec4 v_color;
void main() {
    gl_Position = vec4(a_pos / u_screen * 2.0 - 1.0, 0.0, 1.0);
    v_uv = a_uv;
    v_color = a_color;
}
)";

// Where a ray from `c` at angle `a` (radians, in the unit square) leaves the square.
Vec2 ray_to_edge(Vec2 c, float a) {
    // The nearest edge ahead wins: from the middle at angle 0, t = 0.5 and the result is (1, 0.5).
    // The 1e-6 tolerance also matters for a centre on an edge: the cosine of a rounded quarter
    // turn can come out slightly negative, and from x = 0 that would give t = 0 and collapse the
    // ray.
    const Vec2 d{std::cos(a), std::sin(a)};
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (1 - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
    return c + d * t;
}

}  // namespace

UiRenderer::UiRenderer(TextureCache& textures, const std::string& font_file)
    : textures_(textures), font_(font_file), program_(kVertex, GlProgram::textured_fragment()) {
    u_screen_ = program_.uniform("u_screen");
    u_tex_ = program_.uniform("u_tex");
    glGenVertexArrays(1, &vao_);
    // The vertex array remembers the buffer and layout set here, so draw() only has to bind it.
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, r)));
    glBindVertexArray(0);
}

UiRenderer::~UiRenderer() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void UiRenderer::use_texture(GLuint tex) {
    // The waiting vertices belong to the old texture, so they are drawn before texture_ changes.
    if (tex != texture_) flush();
    texture_ = tex;
}

void UiRenderer::flush() {
    if (vertices_.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(), GL_STREAM_DRAW);
    // Bound only now, because TextureCache may have bound something else while uploading since the
    // batch began.
    glBindTexture(GL_TEXTURE_2D, texture_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    ++draw_calls_;
    vertices_.clear();
}

// uv holds an origin (x, y) and an extent (z, w), so a partly filled shape crops its picture
// instead of squeezing it: with uv.x = 0.25 and uv.z = 0.5, p.x = 0.5 samples at 0.5.
void UiRenderer::triangle(const Frame& f, Vec2 a, Vec2 b, Vec2 c, Vec4 uv, Color col) {
    for (Vec2 p : {a, b, c}) {
        const Vec2 pos = f.at(p.x, p.y);
        vertices_.push_back({pos.x, pos.y, uv.x + p.x * uv.z, uv.y + p.y * uv.w, col.r, col.g, col.b, col.a});
    }
}

void UiRenderer::quad(const Frame& f, float s0, float t0, float s1, float t1, Vec4 uv, Color c) {
    triangle(f, {s0, t0}, {s1, t0}, {s1, t1}, uv, c);
    triangle(f, {s0, t0}, {s1, t1}, {s0, t1}, uv, c);
}

void UiRenderer::draw_image(const Image& img, const Frame& f, Color color) {
    Vec4 uv{0, 0, 1, 1};
    const Sprite* s = img.sprite.get();
    const Texture2D* tex = s ? s->texture.get() : nullptr;
    use_texture(textures_.texture(tex));
    if (tex && tex->width() > 0 && tex->height() > 0) {
        const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
        // From texels to fractions: a sprite at x = 32, 64 wide, in a texture 128 wide gives 0.25
        // and 0.5. With no texture the full range stays, over plain white.
        uv = {s->rect.x / tw, s->rect.y / th, s->rect.width / tw, s->rect.height / th};
    }
    const float amount = img.fill_amount();
    if (img.type != ImageType::Filled) return quad(f, 0, 0, 1, 1, uv, color);
    if (amount <= 0) return;
    switch (img.fill_method) {
        case FillMethod::Horizontal: return quad(f, 0, 0, amount, 1, uv, color);
        case FillMethod::Vertical: return quad(f, 0, 0, 1, amount, uv, color);
        default: break;
    }
    // Radial fills sweep clockwise: a full turn about the centre from the bottom, half a turn about the
    // bottom edge's middle from the left, a quarter about the lower-left corner from the top.
    Vec2 centre{0.5f, 0.5f};
    float start = -kPi / 2, sweep = 2 * kPi;
    if (img.fill_method == FillMethod::Radial180) centre = {0.5f, 0}, start = kPi, sweep = kPi;
    if (img.fill_method == FillMethod::Radial90) centre = {0, 0}, start = kPi / 2, sweep = kPi / 2;
    // Angles fall as the sweep goes clockwise. A full-circle fill at 0.25 runs from -90 to -180
    // degrees, the wedge from the bottom to the left.
    const float end = start - sweep * amount;
    // Steps fine enough for a round look, plus the square's corners so its edges stay straight.
    float angles[64 + 8];
    // There are 65 steps and at most 4 corners, 69 of the 72 places; more steps need a larger
    // array.
    int n = 0;
    constexpr int kSteps = 64;
    for (int i = 0; i <= kSteps; ++i) angles[n++] = start - (start - end) * static_cast<float>(i) / kSteps;
    for (Vec2 corner : {Vec2{0, 0}, Vec2{1, 0}, Vec2{1, 1}, Vec2{0, 1}}) {
        const Vec2 d = corner - centre;
        // For a quarter fill one corner is the centre itself and has no angle.
        if (glm::length(d) < 1e-6f) continue;
        // Turned by full circles to lie within one turn below start. The corner (1, 1) seen from
        // the middle is at 45 degrees; with start at -90 it becomes -315.
        float a = std::atan2(d.y, d.x);
        while (a > start) a -= 2 * kPi;
        while (a < start - 2 * kPi) a += 2 * kPi;
        // The ends are already in the list, so only corners strictly between them are added.
        if (a < start && a > end) angles[n++] = a;
    }
    // Neighbours in the sorted list bound one thin triangle each; a corner out of order would make
    // the fan fold over itself.
    std::sort(angles, angles + n, [](float a, float b) { return a > b; });
    for (int i = 0; i + 1 < n; ++i)
        triangle(f, centre, ray_to_edge(centre, angles[i]), ray_to_edge(centre, angles[i + 1]), uv, color);
}

// Looks at the text's own object and then at its direct parent, no further. The field must be
// focused and name this very text, so another text under the same field gets no caret.
bool UiRenderer::shows_caret(const Text& t) {
    // A field's text is its own or a child's.
    for (const Transform* tr = t.transform(); tr; tr = tr == t.transform() ? tr->parent() : nullptr)
        if (auto* f = tr->game_object()->get_component<InputField>();
            f && f->is_focused() && f->text_component.get() == &t)
            return true;
    return false;
}

void UiRenderer::draw_text(const Text& t, const Frame& f, Color color) {
    const bool caret = shows_caret(t);
    // An empty text is still laid out when it has a caret, so the caret has a place to stand.
    if ((t.text.empty() && !caret) || !font_.valid()) return;
    // The lengths of the frame's sides, so a rotated rectangle is measured along its own edges; ax
    // and ay are the unit steps along them.
    const float width = glm::length(f.ex), height = glm::length(f.ey);
    if (width < 1e-3f || height < 1e-3f) return;
    const Vec2 ax = f.ex / width, ay = f.ey / height;
    layout_.build(font_, t, width);
    const LineMetrics& lm = layout_.metrics;

    const int a = static_cast<int>(t.alignment);
    // Rows run top, middle, bottom and columns left, centre, right: 5 is row 1, column 2, the
    // middle right.
    const int row = a / 3, column = a % 3;
    float top = height;
    // Heights count from the bottom edge. With height 100 and a block of 40, top is 70, which
    // leaves 30 free above and below.
    if (row == 1) top = (height + layout_.block) * 0.5f;
    if (row == 2) top = layout_.block;
    use_texture(font_.texture());
    float baseline = top - lm.ascender, pen = 0;
    for (size_t i = 0; i < layout_.lines.size(); ++i) {
        const std::string& l = layout_.lines[i];
        const float lw = layout_.widths[i];
        pen = column == 0 ? 0 : column == 1 ? (width - lw) * 0.5f : width - lw;
        pen = std::round(pen);
        // Only this copy is rounded, so errors do not add up: baselines 100, 81.6 and 63.2 land on
        // 100, 82 and 63, whereas rounding the running value would end at 64.
        const float base = std::round(baseline);
        for (size_t k = 0; k < l.size();) {
            const Glyph g = font_.glyph(next_utf8(l, k), layout_.px);
            // A glyph without a bitmap, such as a space, only moves the pen.
            if (g.width > 0 && g.height > 0) {
                // g.top measures from the baseline up to the glyph's top edge, so its lower edge
                // is at top - height.
                const float x0 = pen + static_cast<float>(g.left), y0 = base + static_cast<float>(g.top - g.height);
                const Frame gf{f.origin + ax * x0 + ay * y0, ax * static_cast<float>(g.width), ay * static_cast<float>(g.height)};
                quad(gf, 0, 0, 1, 1, {g.u0, g.v0, g.u1 - g.u0, g.v1 - g.v0}, color);
            }
            pen += g.advance;
        }
        baseline -= lm.height;
    }
    if (!caret) return;
    // The caret of the field being typed into: a bar after the last character, as tall as a line.
    const float base = std::round(baseline + lm.height);
    const float w = std::max(2.0f, static_cast<float>(layout_.px) / 12.0f);
    const Frame cf{f.origin + ax * (pen + 1) + ay * (base - lm.descender), ax * w, ay * (lm.ascender + lm.descender)};
    use_texture(textures_.white());
    quad(cf, 0, 0, 1, 1, {0, 0, 1, 1}, color);
}

void UiRenderer::draw_graphic(const Graphic& g, Vec2 offset, Color color) {
    const RectTransform* rt = g.rect_transform();
    if (!rt) return;
    const auto c = rt->world_corners();
    // Three corners are enough, as the frame is a parallelogram: lower left, upper left and lower
    // right.
    const Vec2 ll{c[0]}, ul{c[1]}, lr{c[3]};
    const Frame f{ll + offset, lr - ll, ul - ll};
    if (auto* img = dynamic_cast<const Image*>(&g)) {
        draw_image(*img, f, color);
    } else if (auto* raw = dynamic_cast<const RawImage*>(&g)) {
        use_texture(textures_.texture(raw->texture.get()));
        const Rect r = raw->uv_rect;
        quad(f, 0, 0, 1, 1, {r.x, r.y, r.width, r.height}, color);
    } else if (auto* text = dynamic_cast<const Text*>(&g)) {
        draw_text(*text, f, color);
    }
}

void UiRenderer::draw_tree(const GameObject* go) {
    // An inactive object hides its whole subtree.
    if (!go->active_in_hierarchy()) return;
    for (const auto& comp : go->components()) {
        auto* g = dynamic_cast<const Graphic*>(comp.get());
        if (!g || !g->enabled()) continue;
        const Color shown = g->displayed_color();
        // A fully transparent graphic skips its outlines too, but the children are still visited.
        if (shown.a <= 0) continue;
        for (const auto& other : go->components()) {
            auto* o = dynamic_cast<const Outline*>(other.get());
            if (!o || !o->enabled()) continue;
            Color oc = o->effect_color;
            // An outline of alpha 0.8 on a graphic shown at 0.5 is drawn at 0.4.
            if (o->use_graphic_alpha) oc.a *= shown.a;
            const Vec2 d = o->effect_distance;
            // Four shifted copies at the diagonals, drawn before the graphic so that it covers
            // their middle.
            for (Vec2 off : {Vec2{d.x, d.y}, Vec2{d.x, -d.y}, Vec2{-d.x, d.y}, Vec2{-d.x, -d.y}}) draw_graphic(*g, off, oc);
        }
        draw_graphic(*g, {0, 0}, shown);
    }
    // Children come after their parent's graphics and so appear on top of them.
    for (const Transform* child : go->transform()->children()) draw_tree(child->game_object());
}

// Draws into whatever frame buffer the caller has bound; the viewport is set here.
void UiRenderer::draw(UiService& ui, int width, int height) {
    draw_calls_ = 0;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has factors of its own so that the target collects coverage: 0.5 over an empty target
    // leaves 0.5, where the colour factors would leave 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    program_.use();
    // The screen's size rather than the viewport's, so a picture of another size shows the same
    // layout scaled.
    glUniform2f(u_screen_, static_cast<float>(std::max(1, Screen::width())), static_cast<float>(std::max(1, Screen::height())));
    glUniform1i(u_tex_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    // Assigned directly, as the last draw() ended with a flush and nothing is waiting.
    texture_ = textures_.white();
    const std::vector<Canvas*> canvases = ui.screen_canvases_topmost_first();
    // The list has the topmost canvas first, so it is walked backwards to paint that one last.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) draw_tree((*it)->game_object());
    // The last batch has no texture change after it to send it out.
    flush();
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

}  // namespace qn
