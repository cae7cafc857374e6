#pragma once
// A screen area for turning the view by dragging. It follows the one touch (or mouse press) that began
// on its widget until it lifts; the orbit camera reads the state each frame. It lies over the HUD's
// controls without hiding them: a press on a control drawn beneath goes to the control.
#include "platform/engine/GameObject.hpp"
#include "platform/ui/PointerEvents.hpp"

#include <cstdint>

namespace qn {

class TouchDragArea : public Component,
                      public BackdropTarget,
                      public PointerDownHandler,
                      public DragHandler,
                      public PointerUpHandler {
 public:
    static void bind(Binder<TouchDragArea>& b);

    bool held() const { return pointer_ != kNoPointer; }
    // The followed pointer is the mouse rather than a finger.
    bool held_by_mouse() const { return pointer_ == kMousePointerId; }
    // The press began in this frame.
    bool pressed_this_frame() const;
    // Where the followed pointer is now (screen pixels); the last position once it lifted.
    Vec2 position() const { return position_; }
    // The followed pointer's movement in this frame.
    Vec2 delta() const;
    bool contains(Vec2 screen) const;

    void OnDisable() override;
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    bool uses_drag_threshold() const override { return false; }
    void OnPointerUp(const PointerEventData& e) override;

 private:
    static constexpr int kNoPointer = -1000;
    int pointer_ = kNoPointer;
    Vec2 position_{0, 0};
    Vec2 delta_{0, 0};
    int64_t press_frame_ = -1;
    int64_t delta_frame_ = -1;
};

}  // namespace qn
