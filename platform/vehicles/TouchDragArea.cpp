/*
 * Tracks one pointer from press to lift and adds up its movement per frame. Press and movement are
 * stamped with the frame number, so readers get them only in the frame they happened and nothing
 * has to clear them.
 */
#include "platform/vehicles/TouchDragArea.hpp"

#include "platform/engine/Time.hpp"
#include "platform/ui/RectTransform.hpp"

namespace qn {

void TouchDragArea::bind(Binder<TouchDragArea>&) {}

bool TouchDragArea::pressed_this_frame() const { return held() && press_frame_ == Time::frame_count(); }

Vec2 TouchDragArea::delta() const { return delta_frame_ == Time::frame_count() ? delta_ : Vec2{0, 0}; }

bool TouchDragArea::contains(Vec2 screen) const {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    return rt && rt->contains_screen_point(screen);
}

// Forgetting the pointer makes its later drag and lift events fail the id check.
void TouchDragArea::OnDisable() { pointer_ = kNoPointer; }

void TouchDragArea::OnPointerDown(const PointerEventData& e) {
    if (held()) return;  // a second finger does not take over
    pointer_ = e.pointer_id;
    position_ = e.position;
    press_frame_ = Time::frame_count();
}

void TouchDragArea::OnDrag(const PointerEventData& e) {
    if (e.pointer_id != pointer_) return;
    // Several drag events can arrive in one frame and are summed: moves of 3 and 4 pixels give 7.
    // The first in a new frame drops the old sum.
    if (delta_frame_ != Time::frame_count()) delta_ = {0, 0};
    delta_ += e.position - position_;
    delta_frame_ = Time::frame_count();
    position_ = e.position;
}

void TouchDragArea::OnPointerUp(const PointerEventData& e) {
    if (e.pointer_id != pointer_) return;
    position_ = e.position;
    pointer_ = kNoPointer;
}

}  // namespace qn
