#include "platform/ui/StateVisibility.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/engine/GameObject.hpp"

#include <algorithm>

namespace qn {

void StateVisibility::bind(Binder<StateVisibility>& b) {
    b.inherit<CanvasGroup>();
    b.field("hiddenStates", &StateVisibility::hidden_states);
    b.field("layer", &StateVisibility::layer);
}

void StateVisibility::Start() { apply(); }
void StateVisibility::LateUpdate() { apply(); }

void StateVisibility::apply() {
    const Animator* a = game_object()->get_component<Animator>();
    // Without an animator there is no state to hide in: the widgets stay as they are.
    if (!a || !a->has_controller()) return;
    const std::string state = a->current_state_name(layer);
    const bool hidden = std::find(hidden_states.begin(), hidden_states.end(), state) != hidden_states.end();
    alpha = hidden ? 0.0f : 1.0f;
    interactable = blocks_raycasts = !hidden;
}

}  // namespace qn
