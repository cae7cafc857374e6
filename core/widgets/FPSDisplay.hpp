#pragma once
// Applies the stored frame-rate cap and, when asked to, shows the smoothed frame time and rate.
#include "platform/engine/GameObject.hpp"

namespace qn {

class Text;

class FPSDisplay : public Component {
 public:
    static void bind(Binder<FPSDisplay>& b);

    Ref<Text> textFPS;
    bool isShowFPS = false;

    void Start() override;
    void Update() override;

    float smoothed_frame_time() const { return deltaTime; }

 private:
    float deltaTime = 0;
};

}  // namespace qn
