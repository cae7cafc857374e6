/*
 * Works out what the canvas groups on an object and its ancestors add up to. The group_ and
 * groups_ functions walk the parents on each call; collect and allow_interaction split that into a
 * walk whose list can be kept and a cheap test over it.
 */
#include "platform/ui/CanvasGroup.hpp"

#include "platform/engine/GameObject.hpp"

namespace qn {

namespace {
// Every enabled group on `go` and above it, nearest first; `f` returns false to stop.
template <class F>
void for_each_group(const GameObject* go, F&& f) {
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->game_object()->components())
            if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled())
                if (!f(*g)) return;
}
}  // namespace

void CanvasGroup::bind(Binder<CanvasGroup>& b) {
    b.field("alpha", &CanvasGroup::alpha);
    b.field("interactable", &CanvasGroup::interactable);
    b.field("blocksRaycasts", &CanvasGroup::blocks_raycasts);
}

// Nested groups multiply: 0.5 inside 0.5 shows at 0.25, and no group gives 1.
float CanvasGroup::group_alpha(const GameObject* go) {
    float a = 1;
    for_each_group(go, [&](const CanvasGroup& g) {
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::groups_allow_interaction(const GameObject* go) {
    bool on = true;
    // The assignment is also the result, so the first group that is off ends the walk.
    for_each_group(go, [&](const CanvasGroup& g) { return on = g.interactable; });
    return on;
}

bool CanvasGroup::groups_block_raycasts(const GameObject* go) {
    bool on = true;
    for_each_group(go, [&](const CanvasGroup& g) { return on = g.blocks_raycasts; });
    return on;
}

void CanvasGroup::collect(const GameObject* go, std::vector<Ref<CanvasGroup>>& out) {
    out.clear();
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->game_object()->components())
            if (auto* g = dynamic_cast<CanvasGroup*>(c.get())) out.emplace_back(g);
}

// Enabling or disabling a group does not count here, which is why collect keeps disabled groups
// and allow_interaction tests enabled() each time.
uint64_t CanvasGroup::hierarchy_serial() { return Transform::parent_serial() + made_or_gone_; }

bool CanvasGroup::allow_interaction(const std::vector<Ref<CanvasGroup>>& groups) {
    for (const Ref<CanvasGroup>& r : groups)
        if (const CanvasGroup* g = r.get(); g && g->enabled() && !g->interactable) return false;
    return true;
}

}  // namespace qn
