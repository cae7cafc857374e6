#pragma once
// The on-screen movement stick. A touch that goes down on its widget steers two virtual axes by its
// offset from the widget's centre, up to `radius` pixels for a full deflection; the axes fall back to
// 0 when the touch lifts or the stick is switched off.
#include "platform/engine/GameObject.hpp"
#include "platform/ui/PointerEvents.hpp"

#include <string>

namespace qn {

class RectTransform;

class TouchJoystick : public Component,
                      public PointerDownHandler,
                      public DragHandler,
                      public PointerUpHandler {
 public:
    static void bind(Binder<TouchJoystick>& b);

    std::string horizontal_axis = "HorizontalJoystick";
    std::string vertical_axis = "VerticalJoystick";
    float radius = 100;              // pixels of offset for a full deflection
    Ref<RectTransform> handle;       // the knob, moved with the finger (optional)

    Vec2 value() const { return value_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    bool uses_drag_threshold() const override { return false; }
    void OnPointerUp(const PointerEventData& e) override;

 private:
    void steer(Vec2 screen);
    void release();
    int pointer_ = kNoPointer;
    static constexpr int kNoPointer = -1000;
    Vec2 value_{0, 0};
};

}  // namespace qn
