#pragma once
// An on/off switch. A click flips it; every change raises `on_value_changed` with the new bool, except
// through set_is_on_without_notify. Its `graphic` (the check mark) shows while on. In a ToggleGroup,
// switching one on switches the others off.
#include "platform/engine/SceneEvent.hpp"
#include "platform/ui/Selectable.hpp"

namespace qn {

class ToggleGroup;

class Toggle : public Selectable, public PointerClickHandler {
 public:
    static void bind(Binder<Toggle>& b);

    bool is_on() const { return is_on_; }
    void set_is_on(bool on);
    void set_is_on_without_notify(bool on);

    SceneEvent on_value_changed;
    Ref<Graphic> graphic;

    ToggleGroup* group() const;
    void set_group(ToggleGroup* g);

    void OnPointerClick(const PointerEventData& e) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

 private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void show_mark();

    bool is_on_ = true;
    Ref<ToggleGroup> group_;
};

}  // namespace qn
