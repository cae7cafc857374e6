#pragma once
// "Shown" and "hidden" as the HUD and the phone use them: an object's own active flag, changed only
// when it differs (so a panel that is already shown runs no enable hooks again).
#include "platform/engine/GameObject.hpp"

namespace qn {

inline bool shown(const GameObject* go) { return go && go->active_self(); }

inline void set_shown(GameObject* go, bool on) {
    if (go && go->active_self() != on) go->set_active(on);
}
inline void set_shown(const Ref<GameObject>& go, bool on) { set_shown(go.get(), on); }
// The object of a component (a widget, an animator).
template <class C>
void set_shown(const Ref<C>& c, bool on) {
    if (C* p = c.get()) set_shown(p->game_object(), on);
}

}  // namespace qn
