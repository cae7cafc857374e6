/*
 * Clicks, code and scene data all change the switch through one private setter, which asks the
 * group whether switching off is allowed, stores the state, has the group switch the others off,
 * updates the mark and last raises the event. The group has a say only while both it and the
 * toggle are active and enabled.
 */
#include "platform/ui/Toggle.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/ToggleGroup.hpp"

namespace qn {

void Toggle::bind(Binder<Toggle>& b) {
    b.inherit<Selectable>();
    // Scene data sets the state as it is, telling no one.
    b.property("isOn", &Toggle::is_on, &Toggle::set_is_on_without_notify);
    b.field("onValueChanged", &Toggle::on_value_changed);
    b.field("graphic", &Toggle::graphic);
    b.property<Ref<ToggleGroup>>("group", [](const Toggle& t) { return Ref<ToggleGroup>(t.group()); },
                                 [](Toggle& t, Ref<ToggleGroup> g) { t.set_group(g.get()); });
}

void Toggle::set_is_on(bool on) { set(on, true); }
void Toggle::set_is_on_without_notify(bool on) { set(on, false); }

void Toggle::set(bool on, bool notify) {
    if (on == is_on_) return;
    ToggleGroup* g = group();
    const bool grouped = g && g->is_active_and_enabled() && is_active_and_enabled();
    // The last toggle on in a group that allows no switching off stays on.
    if (grouped && !on && !g->allow_switch_off && !g->any_toggles_on_besides(this)) return;
    // Stored before the group and the listeners hear of it, so a listener that asks the group
    // finds this toggle already on.
    is_on_ = on;
    if (grouped && on) g->toggle_switched_on(this, notify);
    show_mark();
    if (notify) raise(on_value_changed, is_on_);
}

void Toggle::show_mark() {
    if (Graphic* g = graphic.get()) g->set_alpha(is_on_ ? 1.0f : 0.0f);
}

ToggleGroup* Toggle::group() const { return group_.get(); }

void Toggle::set_group(ToggleGroup* g) {
    if (ToggleGroup* old = group_.get()) old->remove(this);
    group_ = g;
    // A toggle that is not active joins later, from OnEnable; add ignores a toggle already listed.
    if (g && is_active_and_enabled()) g->add(this);
}

void Toggle::OnPointerClick(const PointerEventData& e) {
    if (e.button != 0 || !responds()) return;
    set(!is_on_, true);
}

void Toggle::Awake() {
    Selectable::Awake();
    show_mark();
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group()) g->add(this);
    show_mark();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group()) g->remove(this);
    Selectable::OnDisable();
}

}  // namespace qn
