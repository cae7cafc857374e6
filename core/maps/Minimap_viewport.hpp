#pragma once
// Keeps a camera's viewport on a HUD frame: the minimap's camera draws exactly where its frame lies
// on the screen, whatever the window's size and aspect (the canvas scaler moves and sizes the frame).
#include "platform/engine/GameObject.hpp"

namespace qn {

class RectTransform;

class Minimap_viewport : public Component {
 public:
    static void bind(Binder<Minimap_viewport>& b);

    Ref<RectTransform> frame;

    void LateUpdate() override;
};

}  // namespace qn
