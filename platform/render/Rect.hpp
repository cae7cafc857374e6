#pragma once
// A rectangle by its corner and size: normalised viewports, pixel rectangles of immediate-mode drawing
// (origin top left there), sprite rectangles in texture pixels.
#include "platform/engine/Binding.hpp"
#include "platform/math/Types.hpp"

namespace qn {

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    static void bind(RecordBinder<Rect>& b) {
        b.field("x", &Rect::x).field("y", &Rect::y).field("width", &Rect::width).field("height", &Rect::height);
    }

    float x_max() const { return x + width; }
    float y_max() const { return y + height; }
    Vec2 position() const { return {x, y}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Edges included on the low side, excluded on the high side.
    bool contains(Vec2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace qn
