#include "platform/ui/EventTrigger.hpp"

namespace qn {

void EventTrigger::bind(Binder<EventTrigger>& b) {
    b.field("onPointerDown", &EventTrigger::on_pointer_down);
    b.field("onPointerUp", &EventTrigger::on_pointer_up);
}

// Raised from copies: a listener may destroy this widget (and the events with it) on the spot.
void EventTrigger::OnPointerDown(const PointerEventData& e) {
    if (e.button != 0) return;
    const SceneEvent copy = on_pointer_down;
    copy.invoke();
}

void EventTrigger::OnPointerUp(const PointerEventData& e) {
    if (e.button != 0) return;
    const SceneEvent copy = on_pointer_up;
    copy.invoke();
}

}  // namespace qn
