#pragma once
// At most one toggle of the group is on; with `allow_switch_off` off, the last one that is on cannot be
// switched off by a click.
#include "platform/engine/Component.hpp"

#include <vector>

namespace qn {

class Toggle;

class ToggleGroup : public Component {
 public:
    static void bind(Binder<ToggleGroup>& b);

    bool allow_switch_off = false;

    bool any_toggles_on() const;
    bool any_toggles_on_besides(const Toggle* t) const;
    void set_all_toggles_off();
    std::vector<Toggle*> toggles() const;

 private:
    friend class Toggle;
    void add(Toggle* t);
    void remove(Toggle* t);
    void toggle_switched_on(Toggle* t, bool notify);

    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace qn
