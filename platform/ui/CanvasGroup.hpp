#pragma once
// Applies to every widget below it (its own object included): the shown alpha is multiplied by
// `alpha`; with `interactable` off, selectables do not respond; with `blocks_raycasts` off, graphics
// below cannot be hit (the pointer goes through to what is behind). Groups nest: all of them apply.
#include "platform/engine/Component.hpp"

namespace qn {

class GameObject;

class CanvasGroup : public Component {
 public:
    static void bind(Binder<CanvasGroup>& b);

    float alpha = 1;
    bool interactable = true;
    bool blocks_raycasts = true;

    // Over every enabled group on `go` and above it.
    static float group_alpha(const GameObject* go);
    static bool groups_allow_interaction(const GameObject* go);
    static bool groups_block_raycasts(const GameObject* go);
};

}  // namespace qn
