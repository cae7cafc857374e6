/*
 * Scrolls by moving the content's local position while the view stays put. bounds() brings both
 * rectangles into the view's local space, where axis_position() measures the scroll and
 * set_axis_position() works out the shift for a wanted one; move_content() converts that shift
 * into the space of the content's parent. The wheel and the drag move the content first and then
 * call clamp_content(). A drag needs OnBeginDrag() to have stored its starting points, which
 * OnDrag() reads until OnEndDrag().
 */
#include "platform/ui/ScrollRect.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/RectTransform.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

void ScrollRect::bind(Binder<ScrollRect>& b) {
    b.field("content", &ScrollRect::content);
    b.field("viewport", &ScrollRect::viewport);
    b.field("horizontal", &ScrollRect::horizontal);
    b.field("vertical", &ScrollRect::vertical);
    b.field("scrollSensitivity", &ScrollRect::scroll_sensitivity);
    b.property("normalizedPosition", &ScrollRect::normalized_position, &ScrollRect::set_normalized_position);
    b.property("horizontalNormalizedPosition", &ScrollRect::horizontal_normalized_position, &ScrollRect::set_horizontal_normalized_position);
    b.property("verticalNormalizedPosition", &ScrollRect::vertical_normalized_position, &ScrollRect::set_vertical_normalized_position);
}

// May still be null when this object has a plain transform; callers test for it.
RectTransform* ScrollRect::view() const {
    if (RectTransform* v = viewport.get()) return v;
    return dynamic_cast<RectTransform*>(transform());
}

bool ScrollRect::bounds(Rect& cb, Rect& vb) const {
    RectTransform* v = view();
    RectTransform* c = content.get();
    if (!v || !c) return false;
    vb = v->rect();
    const auto corners = c->world_corners();
    // Starting from infinities, the first corner sets both ends. Taking all four corners gives an
    // upright box even when the content is rotated against the view.
    Vec2 lo{INFINITY, INFINITY}, hi{-INFINITY, -INFINITY};
    for (const Vec3& w : corners) {
        const Vec3 p = v->inverse_transform_point(w);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    cb = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    return true;
}

// 0 with the content's low end at the view's low end, 1 with its high end at the view's high end.
float ScrollRect::axis_position(int axis) const {
    Rect cb, vb;
    if (!bounds(cb, vb)) return 0;
    const float hidden = cb.size()[axis] - vb.size()[axis];
    // Nothing is hidden, so there is no fraction to take and a division by zero is avoided; the
    // answer is one end or the other.
    if (hidden <= 0) return vb.position()[axis] > cb.position()[axis] ? 1.0f : 0.0f;
    return (vb.position()[axis] - cb.position()[axis]) / hidden;
}

void ScrollRect::set_axis_position(int axis, float v) {
    if (!std::isfinite(v)) {
        log_error("'{}': refused a scroll position that is not a number", object_name());
        return;
    }
    Rect cb, vb;
    if (!bounds(cb, vb)) return;
    v = clamp01(v);
    const float hidden = cb.size()[axis] - vb.size()[axis];
    Vec2 d{0, 0};
    // The inverse of axis_position(). For the view 0 to 100 and content -50 to 250, a position of
    // 1 gives 0 - 200 + 50 = -150, which puts the content's high end at 100.
    d[axis] = vb.position()[axis] - v * hidden - cb.position()[axis];
    move_content(d);
}

Vec2 ScrollRect::normalized_position() const { return {axis_position(0), axis_position(1)}; }

// The horizontal and vertical switches limit dragging and the wheel, not positions set from code.
void ScrollRect::set_normalized_position(Vec2 p) {
    set_axis_position(0, p.x);
    set_axis_position(1, p.y);
}

void ScrollRect::set_horizontal_normalized_position(float v) { set_axis_position(0, v); }
void ScrollRect::set_vertical_normalized_position(float v) { set_axis_position(1, v); }

void ScrollRect::move_content(Vec2 view_delta) {
    RectTransform* v = view();
    RectTransform* c = content.get();
    if (!v || !c || (view_delta.x == 0 && view_delta.y == 0)) return;
    // Converted as a vector, through world space, so that differing scales or rotations of the
    // view and the content's parent are accounted for.
    Vec3 d = v->transform_vector({view_delta.x, view_delta.y, 0});
    if (Transform* p = c->parent()) d = p->inverse_transform_vector(d);
    c->set_local_position(c->local_position() + Vec3(d.x, d.y, 0));
}

// Keeps the content from leaving its ends along the axes it scrolls.
void ScrollRect::clamp_content() {
    Rect cb, vb;
    if (!bounds(cb, vb)) return;
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axis == 0 ? horizontal : vertical)) continue;
        const float hidden = cb.size()[axis] - vb.size()[axis];
        // Content that fits in the view has no end to leave and stays where it is.
        if (hidden <= 0) continue;
        const float p = axis_position(axis);
        // The setter clamps, so -0.1 goes to 0 and 1.2 to 1.
        if (p < 0 || p > 1) set_axis_position(axis, p);
    }
}

void ScrollRect::OnBeginDrag(const PointerEventData& e) {
    RectTransform* v = view();
    RectTransform* c = content.get();
    // A start that fails here or below leaves dragging_ unset, and OnDrag() then ignores the moves
    // that follow.
    if (e.button != 0 || !is_active_and_enabled() || !v || !c) return;
    // From the press, so the content keeps under the finger over the drag threshold too.
    if (!v->screen_to_local(e.press_position, drag_start_pointer_)) return;
    // In the space of the content's parent, while the pointer's start is in view space; OnDrag()
    // converts the movement before adding the two.
    drag_start_content_ = Vec2(c->local_position());
    dragging_ = true;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    RectTransform* v = view();
    RectTransform* c = content.get();
    if (!dragging_ || e.button != 0 || !is_active_and_enabled() || !v || !c) return;
    Vec2 local;
    if (!v->screen_to_local(e.position, local)) return;
    Vec2 moved = local - drag_start_pointer_;
    if (!horizontal) moved.x = 0;
    if (!vertical) moved.y = 0;
    // From where the drag began, so that clamping at an end does not lose the finger's place.
    Vec3 d = v->transform_vector({moved.x, moved.y, 0});
    if (Transform* p = c->parent()) d = p->inverse_transform_vector(d);
    const Vec3 lp = c->local_position();
    c->set_local_position({drag_start_content_.x + d.x, drag_start_content_.y + d.y, lp.z});
    clamp_content();
}

void ScrollRect::OnEndDrag(const PointerEventData& e) {
    if (e.button == 0) dragging_ = false;
}

void ScrollRect::OnScroll(const PointerEventData& e) {
    if (!is_active_and_enabled()) return;
    // Wheel up shows what is above: the content moves down.
    Vec2 d{horizontal ? e.scroll_delta.x : 0, vertical ? -e.scroll_delta.y : 0};
    // One unit of wheel movement shifts the content by scroll_sensitivity units of the view's
    // space.
    move_content(d * scroll_sensitivity);
    clamp_content();
}

}  // namespace qn
