/*
 * Raises on_click for clicks of pointer button 0, or for direct calls of press, while the button
 * responds.
 */
#include "platform/ui/Button.hpp"

#include "platform/engine/GameObject.hpp"

namespace qn {

void Button::bind(Binder<Button>& b) {
    b.inherit<Selectable>();
    b.field("onClick", &Button::on_click);
}

void Button::press() {
    if (!responds()) return;
    raise(on_click);
}

void Button::OnPointerClick(const PointerEventData& e) {
    if (e.button != 0) return;
    press();
}

}  // namespace qn
