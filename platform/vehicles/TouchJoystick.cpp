/*
 * Converts a touch position into two virtual input axes and moves the knob to match. Press and
 * drag both go through steer, which works from the absolute position, so no error builds up
 * between events. Lifting, enabling and disabling all go through release, which puts axes, value
 * and knob back to zero together.
 */
#include "platform/vehicles/TouchJoystick.hpp"

#include "platform/input/Input.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/RectTransform.hpp"

#include <cmath>

namespace qn {

void TouchJoystick::bind(Binder<TouchJoystick>& b) {
    b.field("horizontal_axis", &TouchJoystick::horizontal_axis);
    b.field("vertical_axis", &TouchJoystick::vertical_axis);
    b.field("radius", &TouchJoystick::radius);
    b.field("handle", &TouchJoystick::handle);
}

// Setting the axes at once makes them known to the input layer, so reading them before the first
// touch gives 0 rather than an unknown-axis error.
void TouchJoystick::OnEnable() { release(); }
void TouchJoystick::OnDisable() { release(); }

void TouchJoystick::OnPointerDown(const PointerEventData& e) {
    // The latest press takes over, and the earlier finger's drags and lift are then ignored.
    pointer_ = e.pointer_id;
    steer(e.position);
}

void TouchJoystick::OnDrag(const PointerEventData& e) {
    if (e.pointer_id == pointer_) steer(e.position);
}

void TouchJoystick::OnPointerUp(const PointerEventData& e) {
    if (e.pointer_id == pointer_) release();
}

void TouchJoystick::steer(Vec2 screen) {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt) {
        log_error("TouchJoystick on '{}' needs a RectTransform", game_object()->name());
        return;
    }
    float r = radius;
    // Written as a negated comparison so that NaN is caught too.
    if (!(r > 0) || !std::isfinite(r)) {
        log_error("TouchJoystick on '{}': radius {} is not positive; using 100", game_object()->name(), radius);
        r = 100;
    }
    Vec2 offset = screen - rt->screen_rect().center();
    // An offset of (30, 40) at radius 100 gives (0.3, 0.4); one of (150, 0) is cut to (1, 0),
    // which also keeps the knob within the radius.
    value_ = clamp_magnitude(offset / r, 1.0f);
    if (!std::isfinite(value_.x) || !std::isfinite(value_.y)) value_ = {0, 0};
    Input::set_virtual_axis(horizontal_axis, value_.x);
    Input::set_virtual_axis(vertical_axis, value_.y);
    if (RectTransform* knob = handle.get()) knob->set_anchored_position(value_ * r);
}

void TouchJoystick::release() {
    pointer_ = kNoPointer;
    value_ = {0, 0};
    Input::set_virtual_axis(horizontal_axis, 0);
    Input::set_virtual_axis(vertical_axis, 0);
    if (RectTransform* knob = handle.get()) knob->set_anchored_position({0, 0});
}

}  // namespace qn
