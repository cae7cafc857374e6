#pragma once
// Pointer events. A component that wants them derives from one or more of the handler interfaces below
// next to Component (class CallSetup : public Component, public PointerClickHandler). The dispatcher
// sends each event to the first object, walking up from the widget under the pointer, that carries an
// active and enabled component implementing the event's interface, and there to every such component.
#include "platform/engine/Object.hpp"
#include "platform/math/Math.hpp"

namespace qn {

class GameObject;

// The pointer id of the mouse; touches use their finger ids (0 and up).
inline constexpr int kMousePointerId = -1;

struct PointerEventData {
    int pointer_id = 0;
    Vec2 position{0, 0};        // pixels, origin bottom-left
    Vec2 delta{0, 0};           // since the last event of this pointer
    Vec2 press_position{0, 0};  // where the current press began
    int button = 0;             // 0 primary (every touch), 1 secondary, 2 middle
    Vec2 scroll_delta{0, 0};
    bool dragging = false;
    Ref<GameObject> hit;            // the topmost raycast target under the pointer at the press (for
                                    // the up and click events: at the release), if any
    Ref<GameObject> press_target;   // the object the press went to
};

class PointerDownHandler {
 public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class PointerUpHandler {
 public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class PointerClickHandler {
 public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};
class BeginDragHandler {
 public:
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& e) = 0;
};
class DragHandler {
 public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
    // False: the drag starts with the first move, with no threshold (a slider follows the finger).
    virtual bool uses_drag_threshold() const { return true; }
};
class EndDragHandler {
 public:
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& e) = 0;
};
// Marks a widget laid over part of the screen that takes only the presses no control under it wants,
// as a look area over the HUD: a press goes to the control drawn right beneath it instead.
class BackdropTarget {
 public:
    virtual ~BackdropTarget() = default;
};
class ScrollHandler {
 public:
    virtual ~ScrollHandler() = default;
    virtual void OnScroll(const PointerEventData& e) = 0;
};

}  // namespace qn
