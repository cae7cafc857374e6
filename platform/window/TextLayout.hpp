#pragma once
// Where a Text's lines fall in its rectangle with the UI font: the pixel size at the canvas scale, the
// lines (broken at "\n", and before a word that would pass the right edge unless the text overflows),
// each line's width and the block's height. The drawing and the layout check share it.
#include "platform/window/FontAtlas.hpp"

#include <string>
#include <vector>

namespace qn {

class Text;

struct TextLayout {
    int px = 0;  // the font's pixel size
    LineMetrics metrics;
    std::vector<std::string> lines;
    std::vector<float> widths;
    float block = 0;  // from the first line's top to the last line's bottom
    float widest = 0;

    // `width`: the rectangle's width on the screen in pixels.
    void build(FontAtlas& font, const Text& t, float width);
    static float measure(FontAtlas& font, std::string_view s, int px);
};

}  // namespace qn
