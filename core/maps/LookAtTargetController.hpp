#pragma once
// The 3D goal arrow near the player: turns toward its target after every frame.
#include "platform/engine/GameObject.hpp"

namespace qn {

class LookAtTargetController : public Component {
 public:
    static void bind(Binder<LookAtTargetController>& b);

    Ref<Transform> Target;

    void SetTarget(Transform* target, bool isSmooth);
    void SetTarget(Transform* target);
    void LateUpdate() override;

 private:
    bool smooth = true;
    float damping = 6;
};

}  // namespace qn
