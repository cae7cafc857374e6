#pragma once
// A value between min and max (rounded to whole numbers when asked). Setting the value from code
// clamps and rounds it first and raises `on_value_changed` (with the float) only when the value changed;
// set_value_without_notify and values from scene data do not raise it. Pressing or dragging sets the
// value from the pointer's place along the slider: the handle's parent rectangle when a handle is set,
// else the fill's parent, else the slider's own rectangle.
#include "platform/engine/SceneEvent.hpp"
#include "platform/ui/Selectable.hpp"

namespace qn {

class RectTransform;

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Selectable, public DragHandler {
 public:
    static void bind(Binder<Slider>& b);

    float value() const;
    void set_value(float v);
    void set_value_without_notify(float v);
    float min_value() const { return min_; }
    void set_min_value(float v);
    float max_value() const { return max_; }
    void set_max_value(float v);
    bool whole_numbers() const { return whole_; }
    void set_whole_numbers(bool on);
    // Where the value lies between min and max, 0..1 (0 when they are equal).
    float normalized_value() const;
    void set_normalized_value(float t);

    SceneEvent on_value_changed;
    SliderDirection direction = SliderDirection::LeftToRight;
    Ref<RectTransform> fill_rect;
    Ref<RectTransform> handle_rect;

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    bool uses_drag_threshold() const override { return false; }
    void OnEnable() override;

 private:
    float constrain(float v) const;
    void set(float v, bool notify);
    // After the range or rounding changed: the value moves inside and says so when it moved.
    void range_changed(float old);
    void update_visuals();
    void set_from_pointer(Vec2 screen);

    float raw_ = 0;  // as set; value() is it clamped and rounded
    float min_ = 0;
    float max_ = 1;
    bool whole_ = false;
};

}  // namespace qn
