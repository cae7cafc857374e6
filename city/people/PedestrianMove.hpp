#pragma once
// The simplest pedestrian: walks toward its point (the traffic lane's current waypoint when it has a
// lane navigation) at a fixed 1.2 m/s, stands while something is just ahead, and keeps its feet on the
// ground under it.
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

namespace qn {

class Animation;
class LaneNavigation;

class PedestrianMove : public Component {
 public:
    static void bind(Binder<PedestrianMove>& b);

    static constexpr float kPace = 1.2f;

    Ref<Transform> my_transform;
    Vec3 movePoint{0, 0, 0};
    Ref<LaneNavigation> lane_navigation;
    int hitMask = -1;
    Ref<Animation> anim;
    bool isWalk = false;

    void Start() override;
    void OnEnable() override;
    void Update() override;
};

}  // namespace qn
