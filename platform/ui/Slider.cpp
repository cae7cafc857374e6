/*
 * Keeps a number within a range and shows it through a fill and a handle. Pointer input becomes a
 * fraction of the sliding area, then a value in the range, and ends in set(), which stores it,
 * redraws and tells the listeners if it changed. Changes to the range or to whole numbers go
 * through range_changed() with the value read beforehand. raw_ may lie outside the range after
 * loading; value() constrains it on each read.
 */
#include "platform/ui/Slider.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

void Slider::bind(Binder<Slider>& b) {
    b.inherit<Selectable>();
    // Scene data sets the values as they are, in any order, telling no one; value() clamps on reading.
    b.property<float>("minValue", [](const Slider& s) { return s.min_; }, [](Slider& s, float v) {
        if (std::isfinite(v)) s.min_ = v;
    });
    b.property<float>("maxValue", [](const Slider& s) { return s.max_; }, [](Slider& s, float v) {
        if (std::isfinite(v)) s.max_ = v;
    });
    b.field("wholeNumbers", &Slider::whole_);
    // Stored unconstrained, since the range may not be loaded yet: a 5 set while the maximum is
    // still 1 reads as 5 once the maximum becomes 10.
    b.property<float>("value", [](const Slider& s) { return s.value(); }, [](Slider& s, float v) {
        if (std::isfinite(v)) s.raw_ = v;
        s.update_visuals();
    });
    b.property("normalizedValue", &Slider::normalized_value);
    b.field("onValueChanged", &Slider::on_value_changed);
    b.field("direction", &Slider::direction);
    b.field("fillRect", &Slider::fill_rect);
    b.field("handleRect", &Slider::handle_rect);
}

float Slider::constrain(float v) const {
    // The ends may be given in reverse, and std::clamp needs the lower bound first.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    return whole_ ? round_half_even(v) : v;
}

float Slider::value() const { return constrain(raw_); }

void Slider::set(float v, bool notify) {
    if (!std::isfinite(v)) {
        log_error("'{}': refused a slider value that is not a number", object_name());
        return;
    }
    const float old = value();
    raw_ = constrain(v);
    update_visuals();
    // Last, because a listener may destroy this slider. The test compares constrained values, so
    // pushing further past an end raises nothing.
    if (notify && raw_ != old) raise(on_value_changed, raw_);
}

// The caller reads `old` before it changes the setting. Lowering the maximum from 10 to 5 with a
// value of 8 stores 5 and raises the event; restoring the maximum then leaves 5, as the 8 is gone.
void Slider::range_changed(float old) {
    raw_ = value();
    update_visuals();
    if (raw_ != old) raise(on_value_changed, raw_);
}

void Slider::set_value(float v) { set(v, true); }
void Slider::set_value_without_notify(float v) { set(v, false); }

void Slider::set_min_value(float v) {
    if (!std::isfinite(v)) {
        log_error("'{}': refused a slider minimum that is not a number", object_name());
        return;
    }
    const float old = value();
    min_ = v;
    range_changed(old);
}

void Slider::set_max_value(float v) {
    if (!std::isfinite(v)) {
        log_error("'{}': refused a slider maximum that is not a number", object_name());
        return;
    }
    const float old = value();
    max_ = v;
    range_changed(old);
}

void Slider::set_whole_numbers(bool on) {
    const float old = value();
    whole_ = on;
    range_changed(old);
}

float Slider::normalized_value() const {
    // An empty range has no fraction to compute and would divide by zero.
    if (approximately(min_, max_)) return 0;
    return inverse_lerp(min_, max_, value());
}

void Slider::set_normalized_value(float t) {
    if (!std::isfinite(t)) {
        log_error("'{}': refused a slider position that is not a number", object_name());
        return;
    }
    set(lerp_unclamped(min_, max_, clamp01(t)), true);
}

namespace {
// The result indexes a Vec2: 0 for x, 1 for y.
int axis_of(SliderDirection d) {
    return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1;
}
bool reversed(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }
}  // namespace

void Slider::update_visuals() {
    const float t = normalized_value();
    const int axis = axis_of(direction);
    if (RectTransform* fill = fill_rect.get()) {
        Image* image = fill->game_object()->get_component<Image>();
        if (image && image->type == ImageType::Filled) {
            // A filled image gets only the amount; its rectangle is left alone.
            image->set_fill_amount(t);
        } else {
            Vec2 amin{0, 0}, amax{1, 1};
            if (reversed(direction)) amin[axis] = 1 - t;
            else amax[axis] = t;
            fill->place(amin, amax, fill->anchored_position(), fill->size_delta());
        }
    }
    if (RectTransform* handle = handle_rect.get()) {
        Vec2 amin{0, 0}, amax{1, 1};
        amin[axis] = amax[axis] = reversed(direction) ? 1 - t : t;
        handle->place(amin, amax, handle->anchored_position(), handle->size_delta());
    }
}

// Measures along the handle's parent, else the fill's parent, else the slider itself: the handle
// and fill move with the value, while their parents hold still. In an area from -100 to 100, a
// local 50 gives 150 / 200 = 0.75, or 0.25 when reversed.
void Slider::set_from_pointer(Vec2 screen) {
    RectTransform* area = nullptr;
    if (RectTransform* h = handle_rect.get()) area = dynamic_cast<RectTransform*>(h->parent());
    if (!area)
        if (RectTransform* f = fill_rect.get()) area = dynamic_cast<RectTransform*>(f->parent());
    if (!area) area = dynamic_cast<RectTransform*>(transform());
    if (!area) return;
    Vec2 local;
    if (!area->screen_to_local(screen, local)) return;
    const Rect r = area->rect();
    const int axis = axis_of(direction);
    const float length = r.size()[axis];
    // Written this way round so that a NaN length is refused along with zero.
    if (!(length > 0)) return;
    float t = clamp01((local[axis] - r.position()[axis]) / length);
    if (reversed(direction)) t = 1 - t;
    set_normalized_value(t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    // The press is recorded first, since a value listener called further down may destroy the
    // control.
    Selectable::OnPointerDown(e);
    if (e.button != 0 || !responds()) return;
    set_from_pointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (e.button != 0 || !responds()) return;
    set_from_pointer(e.position);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Loading the range or direction does not redraw, so the graphics are brought in line here.
    update_visuals();
}

}  // namespace qn
