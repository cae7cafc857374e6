#pragma once
// The base of the controls (Button, Toggle, Slider, InputField). A control that is not interactable,
// itself or through a CanvasGroup above it, ignores the pointer but still blocks it.
//
// The state colour (normal, pressed while a pointer is down on it, disabled) times the multiplier is
// laid over the target graphic as its tint.
#include "platform/engine/Component.hpp"
#include "platform/engine/SceneEvent.hpp"
#include "platform/math/Math.hpp"
#include "platform/ui/PointerEvents.hpp"

#include <vector>

namespace qn {

class CanvasGroup;
class Graphic;

struct ColorBlock {
    Color normal_color{1, 1, 1, 1};
    Color highlighted_color{0.9607843f, 0.9607843f, 0.9607843f, 1};
    Color pressed_color{0.7843137f, 0.7843137f, 0.7843137f, 1};
    Color disabled_color{0.7843137f, 0.7843137f, 0.7843137f, 0.5019608f};
    float color_multiplier = 1;
};

class Selectable : public Component, public PointerDownHandler, public PointerUpHandler {
 public:
    static void bind(Binder<Selectable>& b);

    bool interactable() const { return interactable_; }
    void set_interactable(bool on);
    // Interactable itself and allowed by every CanvasGroup above it.
    bool is_interactable() const;
    // Active, enabled and interactable: whether the control answers the pointer now.
    bool responds() const { return is_active_and_enabled() && is_interactable(); }
    bool is_pressed() const { return pressed_; }

    ColorBlock colors;
    Ref<Graphic> target_graphic;  // the graphic on the same object unless set

    // Lays the current state's colour over the target graphic.
    void refresh_tint();

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

 protected:
    // Raises a copy of `e`: a listener may destroy this control (and the event with it) on the spot.
    static void raise(const SceneEvent& e, const Arg& value = {}) {
        const SceneEvent copy = e;
        copy.invoke(value);
    }

 private:
    bool interactable_ = true;
    bool pressed_ = false;
    // The groups above, for the tint the UI refreshes every frame.
    mutable std::vector<Ref<CanvasGroup>> groups_;
    mutable uint64_t groups_serial_ = ~uint64_t{0};
};

}  // namespace qn
