#pragma once
// Small value types of the UI toolkit (rectangles are the rendering layer's Rect).
#include "platform/engine/Binding.hpp"
#include "platform/math/Math.hpp"
#include "platform/render/Rect.hpp"

namespace qn {

// Insets in whole pixels, as layout groups take them.
struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;

    static void bind(RecordBinder<RectOffset>& b) {
        b.field("left", &RectOffset::left).field("right", &RectOffset::right);
        b.field("top", &RectOffset::top).field("bottom", &RectOffset::bottom);
    }
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
};

// Where content sits in its box: rows upper, middle, lower; columns left, centre, right.
enum class TextAnchor {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight
};

}  // namespace qn
