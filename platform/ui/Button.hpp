#pragma once
// A push button: a click (press and release on it without dragging) raises `on_click`.
#include "platform/engine/SceneEvent.hpp"
#include "platform/ui/Selectable.hpp"

namespace qn {

class Button : public Selectable, public PointerClickHandler {
 public:
    static void bind(Binder<Button>& b);

    SceneEvent on_click;

    // What a click does: raises on_click when the button responds.
    void press();
    void OnPointerClick(const PointerEventData& e) override;
};

}  // namespace qn
