#pragma once
// The showroom camera: a horizontal drag turns the display turntable (which also spins slowly on its
// own), a vertical drag tilts the camera, which eases back to its starting tilt.
#include "platform/engine/GameObject.hpp"

namespace qn {

class AngarCamera : public Component {
 public:
    static void bind(Binder<AngarCamera>& b);

    Ref<GameObject> platform;  // the turntable; required
    float distance = 5;
    float xSpeed = 10;
    float ySpeed = 10;
    float yMinLimit = 15;
    float yMaxLimit = 45;
    float distanceMin = 8;
    float distanceMax = 15;
    float y_const = 0;
    float x = 0;
    float y = 0;
    Vec2 touchDeltaPosition{0, 0};

    void Start() override;
    void Update() override;

 private:
    bool warned_platform_ = false;
};

}  // namespace qn
