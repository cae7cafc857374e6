#pragma once
// Applies to every widget below it (its own object included): the shown alpha is multiplied by
// `alpha`; with `interactable` off, selectables do not respond; with `blocks_raycasts` off, graphics
// below cannot be hit (the pointer goes through to what is behind). Groups nest: all of them apply.
#include "platform/engine/Component.hpp"

#include <cstdint>
#include <vector>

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

    // Every group on `go` and above it, enabled or not, nearest first; what keeps the list walks again
    // once `hierarchy_serial` moved (a parent changed, a group was added or destroyed).
    static void collect(const GameObject* go, std::vector<Ref<CanvasGroup>>& out);
    static uint64_t hierarchy_serial();
    // Over the enabled groups of such a list.
    static bool allow_interaction(const std::vector<Ref<CanvasGroup>>& groups);

    CanvasGroup() { ++made_or_gone_; }
    ~CanvasGroup() override { ++made_or_gone_; }

 private:
    static inline uint64_t made_or_gone_ = 0;
};

}  // namespace qn
