/*
 * Steps the animators and animations that registered themselves from OnEnable. Callbacks run
 * during a step can add or remove entries, so the lists never shrink while one is running: a
 * removal leaves a null and counts a hole, and compact closes the holes after the outermost step.
 * Each item stores its own slot, which makes removal direct and a second add harmless.
 */
#include "platform/anim/AnimationSystem.hpp"

#include "platform/anim/Animation.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"

#include <algorithm>

namespace qn {

template <class T>
void AnimationSystem::add_to(std::vector<T*>& list, T* item) {
    if (item->system_slot_ >= 0) return;
    item->system_slot_ = static_cast<int>(list.size());
    list.push_back(item);
}

template <class T>
void AnimationSystem::remove_from(std::vector<T*>& list, size_t& holes, T* item) {
    const int slot = item->system_slot_;
    // Also turns away an item already removed, as when OnDisable is followed by the destructor.
    if (slot < 0 || slot >= static_cast<int>(list.size()) || list[slot] != item) return;
    list[slot] = nullptr;
    item->system_slot_ = -1;
    ++holes;
}

template <class T>
void AnimationSystem::compact_list(std::vector<T*>& list, size_t& holes) {
    if (holes == 0) return;
    // The order is kept, but slots must be renumbered: A, null, C becomes A, C, and C moves from
    // slot 2 to 1.
    list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
    for (size_t i = 0; i < list.size(); ++i) list[i]->system_slot_ = static_cast<int>(i);
    holes = 0;
}

void AnimationSystem::add(Animator* a) { add_to(animators_, a); }
void AnimationSystem::remove(Animator* a) { remove_from(animators_, animator_holes_, a); }
void AnimationSystem::add(Animation* a) { add_to(animations_, a); }
void AnimationSystem::remove(Animation* a) { remove_from(animations_, animation_holes_, a); }

void AnimationSystem::compact() {
    if (stepping_ > 0) return;
    compact_list(animators_, animator_holes_);
    compact_list(animations_, animation_holes_);
}

void AnimationSystem::animate(float dt) {
    App& app = App::current();
    // Real time, with the same cap as game time, so that a stall does not fire a burst of events.
    const float real_dt = std::min(app.unscaled_delta_time(), app.maximum_delta_time());
    ++stepping_;
    // Those added during the step start with the next one.
    const size_t n = animators_.size();
    // An index, not an iterator, because an add during advance can reallocate the list; n stays in
    // range as nothing is erased meanwhile.
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i];
        if (!a || a->updateMode == AnimatorUpdateMode::AnimatePhysics) continue;
        a->advance(a->updateMode == AnimatorUpdateMode::UnscaledTime ? real_dt : dt);
    }
    const size_t m = animations_.size();
    for (size_t i = 0; i < m; ++i)
        if (Animation* a = animations_[i]) a->advance(dt);
    --stepping_;
    compact();
}

void AnimationSystem::fixed_step(float dt) {
    ++stepping_;
    const size_t n = animators_.size();
    for (size_t i = 0; i < n; ++i) {
        Animator* a = animators_[i];
        if (a && a->updateMode == AnimatorUpdateMode::AnimatePhysics) a->advance(dt);
    }
    --stepping_;
    compact();
}

}  // namespace qn
