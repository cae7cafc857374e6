#pragma once
// Where a traffic driver is going on its network: the waypoint it heads for and the one it came from.
// The driver asks it each physics step; it moves on when the car is close to its waypoint or has
// passed it.
#include "platform/engine/Component.hpp"

namespace qn {

class TrafficNetwork;

class LaneNavigation : public Component {
 public:
    static void bind(Binder<LaneNavigation>& b);

    Ref<TrafficNetwork> network;  // found in the scene at Start when not set
    int current_waypoint = -1;    // -1: the nearest one is taken at the first step
    int previous_waypoint = -1;
    float reach_distance = 4;     // metres from a waypoint that count as reached

    void Start() override;

    TrafficNetwork* net();
    // Follows the lane from `position`: moves on past reached waypoints, but never past `hold_at` (a
    // stop line whose light says stop). False when there is nowhere to go (no network, no waypoint, or
    // a dead end reached).
    bool advance(Vec3 position, int hold_at = -1);
    // Joins the lane at the nearest waypoint not yet passed.
    void join(Vec3 position);
    // Starts on the lane at waypoint `from`, heading for the waypoint after it.
    void place_at(int from);
    Vec3 target() const { return target_; }
    bool at_dead_end() const { return dead_end_; }

 private:
    Vec3 target_{0};
    bool dead_end_ = false;
};

}  // namespace qn
