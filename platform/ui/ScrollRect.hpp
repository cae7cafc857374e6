#pragma once
// A view onto a larger `content` rectangle through the `viewport` (its own rectangle unless set). The
// normalised position, each axis in [0, 1], says which part shows: (0, 0) the content's lower-left end,
// (0, 1) its top. Dragging moves the content along the enabled axes without leaving the ends; the
// mouse wheel scrolls it.
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"
#include "platform/ui/PointerEvents.hpp"
#include "platform/ui/UiTypes.hpp"

namespace qn {

class RectTransform;

class ScrollRect : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler,
                   public ScrollHandler {
 public:
    static void bind(Binder<ScrollRect>& b);

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    float scroll_sensitivity = 1;

    Vec2 normalized_position() const;
    void set_normalized_position(Vec2 p);
    float horizontal_normalized_position() const { return normalized_position().x; }
    void set_horizontal_normalized_position(float v);
    float vertical_normalized_position() const { return normalized_position().y; }
    void set_vertical_normalized_position(float v);

    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void OnScroll(const PointerEventData& e) override;

 private:
    RectTransform* view() const;
    // The content's and the view's bounds in the view's local space; false without content.
    bool bounds(Rect& content_bounds, Rect& view_bounds) const;
    float axis_position(int axis) const;
    void set_axis_position(int axis, float v);
    void move_content(Vec2 view_delta);
    void clamp_content();

    bool dragging_ = false;
    Vec2 drag_start_pointer_{0, 0};
    Vec2 drag_start_content_{0, 0};
};

}  // namespace qn
