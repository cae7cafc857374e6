#pragma once
// Switches an object (a light) on at night and off by day from the hub's world clock, looking every
// 3 s of game time (so not while the phone pauses the game).
#include "platform/engine/Component.hpp"

namespace qn {

class Enabler_lights : public Component {
 public:
    static void bind(Binder<Enabler_lights>& b);

    Ref<GameObject> disable_object;

    void Update() override;

 private:
    float timer = 0;
    float add_time = 3;
};

}  // namespace qn
