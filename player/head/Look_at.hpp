#pragma once
// Keeps a marker upright and turned toward the main camera (or straight away from it), optionally
// riding on an object at a height. It works only while some camera sees it: the guide arrows jobs take
// from the pool carry one.
#include "platform/engine/Component.hpp"

namespace qn {

class Look_at : public Component {
 public:
    static void bind(Binder<Look_at>& b);

    Ref<GameObject> Look_Target;
    Ref<GameObject> Pos_target;
    float Height_offset = 0;
    bool isMirror = false;

    void Start() override;
    void Update() override;
    void OnBecameVisible() override { set_enabled(true); }
    void OnBecameInvisible() override { set_enabled(false); }
};

}  // namespace qn
