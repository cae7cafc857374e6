#pragma once
// Advances the enabled animators and legacy animations of active objects: in the animation phase of
// the frame, or, for animators in physics mode, once per fixed step.
#include "platform/engine/Service.hpp"

#include <cstddef>
#include <vector>

namespace qn {

class Animator;
class Animation;

class AnimationSystem : public Service {
 public:
    void add(Animator* a);
    void remove(Animator* a);
    void add(Animation* a);
    void remove(Animation* a);
    std::size_t animator_count() const { return animators_.size() - animator_holes_; }

    void animate(float dt) override;
    void fixed_step(float dt) override;

 private:
    void compact();
    template <class T>
    static void add_to(std::vector<T*>& list, T* item);
    template <class T>
    static void remove_from(std::vector<T*>& list, std::size_t& holes, T* item);
    template <class T>
    static void compact_list(std::vector<T*>& list, std::size_t& holes);

    // Entries removed while a step runs become holes, compacted after it.
    std::vector<Animator*> animators_;
    std::vector<Animation*> animations_;
    std::size_t animator_holes_ = 0;
    std::size_t animation_holes_ = 0;
    int stepping_ = 0;
};

}  // namespace qn
