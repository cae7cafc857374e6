#pragma once
// Scene events raised when a pointer goes down on or is released from the widget: for controls that act
// while held (a drag handle) rather than on a click.
#include "platform/engine/GameObject.hpp"
#include "platform/engine/SceneEvent.hpp"
#include "platform/ui/PointerEvents.hpp"

namespace qn {

class EventTrigger : public Component, public PointerDownHandler, public PointerUpHandler {
 public:
    static void bind(Binder<EventTrigger>& b);

    SceneEvent on_pointer_down;
    SceneEvent on_pointer_up;

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
};

}  // namespace qn
