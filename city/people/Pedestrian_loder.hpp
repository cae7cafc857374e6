#pragma once
// Swaps a pedestrian between its animated and its camera-facing self as its renderer comes into and
// out of every camera's view. It sits on the renderer's own object, which is where visibility arrives.
#include "platform/engine/Component.hpp"

namespace qn {

class Animator;
class Look_at;

class Pedestrian_loder : public Component {
 public:
    static void bind(Binder<Pedestrian_loder>& b);

    Ref<Animator> anim;
    Ref<Look_at> scr_Look_at;

    void OnBecameVisible() override;
    void OnBecameInvisible() override;
};

}  // namespace qn
