/*
 * Holds the toggles that have joined and switches the others off when one goes on. Toggles add and
 * remove themselves as they are enabled, disabled or moved to another group.
 */
#include "platform/ui/ToggleGroup.hpp"

#include "platform/ui/Toggle.hpp"

#include <algorithm>

namespace qn {

void ToggleGroup::bind(Binder<ToggleGroup>& b) {
    b.field("allowSwitchOff", &ToggleGroup::allow_switch_off);
}

void ToggleGroup::add(Toggle* t) {
    if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.emplace_back(t);
}

void ToggleGroup::remove(Toggle* t) {
    std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.get() == t; });
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const Ref<Toggle>& r : toggles_)
        if (Toggle* t = r.get(); t && t->group() == this) out.push_back(t);
    return out;
}

bool ToggleGroup::any_toggles_on() const { return any_toggles_on_besides(nullptr); }

bool ToggleGroup::any_toggles_on_besides(const Toggle* skip) const {
    for (Toggle* t : toggles())
        if (t != skip && t->is_on()) return true;
    return false;
}

void ToggleGroup::set_all_toggles_off() {
    // Lifted for the loop, because Toggle::set would otherwise refuse to switch off the last one;
    // the caller's setting is put back afterwards.
    const bool allow = allow_switch_off;
    allow_switch_off = true;
    for (Toggle* t : toggles()) t->set_is_on(false);
    allow_switch_off = allow;
}

void ToggleGroup::toggle_switched_on(Toggle* on, bool notify) {
    for (Toggle* t : toggles()) {
        if (t == on || !t->is_on()) continue;
        // Written directly, past Toggle::set and its group check, so the mark and the event have
        // to be handled here.
        t->is_on_ = false;
        t->show_mark();
        if (notify) {
            const SceneEvent e = t->on_value_changed;  // a listener may destroy the toggle
            e.invoke(false);
        }
    }
}

}  // namespace qn
