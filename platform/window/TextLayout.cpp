/*
 * Breaks a text into lines and measures them in screen pixels. build() settles the pixel size
 * first, because the wrapping, the widths and the block height all depend on glyph sizes at that
 * scale.
 */
#include "platform/window/TextLayout.hpp"

#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

// Adds up glyph advances; next_utf8 moves k past each character, so the loop needs no step of its
// own.
float TextLayout::measure(FontAtlas& font, std::string_view s, int px) {
    float w = 0;
    for (size_t k = 0; k < s.size();) w += font.glyph(next_utf8(s, k), px).advance;
    return w;
}

void TextLayout::build(FontAtlas& font, const Text& t, float width) {
    lines.clear();
    widths.clear();
    block = widest = 0;
    const RectTransform* rt = t.rect_transform();
    const float local_w = rt ? rt->rect().width : width;
    // On-screen width over local width: 300 pixels for a local 200 gives 1.5, so font size 14
    // becomes 21.
    const float scale = local_w > 1e-6f ? width / local_w : 1.0f;
    px = std::clamp(static_cast<int>(std::lround(static_cast<float>(t.font_size) * scale)), 1, 256);
    metrics = font.metrics(px);

    // A word longer than the line stays whole on a line of its own.
    const bool wrap = t.horizontal_overflow == HorizontalWrapMode::Wrap;
    const float space = font.glyph(' ', px).advance;
    std::string_view rest = t.text;
    while (true) {
        const size_t nl = rest.find('\n');
        const std::string_view para = rest.substr(0, nl);
        if (!wrap) {
            lines.emplace_back(para);
        } else {
            std::string line;
            float lw = 0;
            size_t p = 0;
            // The `<=` lets an empty paragraph through once, so a blank line still takes up a
            // line.
            while (p <= para.size()) {
                size_t sp = para.find(' ', p);
                if (sp == std::string_view::npos) sp = para.size();
                const std::string_view word = para.substr(p, sp - p);
                const float ww = measure(font, word, px);
                if (line.empty() && lw == 0) {
                    line = word, lw = ww;
                } else if (lw + space + ww <= width + 0.5f) {
                    line += ' ', line += word, lw += space + ww;
                } else {
                    lines.push_back(std::move(line));
                    line = word, lw = ww;
                }
                p = sp + 1;
            }
            lines.push_back(std::move(line));
        }
        if (nl == std::string_view::npos) break;
        rest = rest.substr(nl + 1);
    }
    for (const std::string& l : lines) {
        widths.push_back(measure(font, l, px));
        widest = std::max(widest, widths.back());
    }
    // Each paragraph adds at least one line, so size() - 1 cannot wrap. Three lines of height 20,
    // ascender 15 and descender 5 give 40 + 15 + 5 = 60.
    block = metrics.height * static_cast<float>(lines.size() - 1) + metrics.ascender + metrics.descender;
}

}  // namespace qn
