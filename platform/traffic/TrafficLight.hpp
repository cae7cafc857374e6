#pragma once
// The lamps of one light at a crossing: shows the state its network gives the crossing's axis by
// switching one of its three lamp objects on.
#include "platform/engine/Component.hpp"

namespace qn {

class TrafficNetwork;

class TrafficLight : public Component {
 public:
    static void bind(Binder<TrafficLight>& b);

    Ref<TrafficNetwork> network;  // found in the scene when not set
    int crossing = 0;
    int axis = 0;
    Ref<GameObject> red, yellow, green;
    int state = -1;  // the state shown: 0 green, 1 yellow, 2 red

    void Start() override;
    void Update() override;

 private:
    float next_look_ = 0;
};

}  // namespace qn
