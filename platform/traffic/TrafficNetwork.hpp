#pragma once
// The roads the traffic drives on: waypoints linked to the waypoints that may follow them, and
// crossings whose lights give the right of way to one axis at a time. The network is scene data (the
// city's bake writes it); at Awake it drops links that cannot be driven and says so in the log.
//
// Light cycle of every crossing, shifted by its phase: green along x, yellow, then green along z,
// yellow. A driver stops at a waypoint marked with a crossing and an axis while that axis is not green.
#include "platform/engine/Component.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace qn {

class TrafficDriver;

struct TrafficWaypoint {
    Vec3 position{0};
    std::vector<int> next;  // waypoints that may follow; a driver picks one at random
    float speed_limit = 50;  // km/h on the way to the next waypoint
    int stop_crossing = -1;  // the crossing whose light this waypoint waits for, -1 for none
    int stop_axis = 0;       // 0: the light along x, 1: along z
    static void bind(RecordBinder<TrafficWaypoint>& b);
};

struct TrafficCrossing {
    Vec3 position{0};
    float phase = 0;  // seconds added to the clock of the cycle
    static void bind(RecordBinder<TrafficCrossing>& b);
};

enum class TrafficLightState { Green = 0, Yellow = 1, Red = 2 };

class TrafficNetwork : public Component {
 public:
    static void bind(Binder<TrafficNetwork>& b);

    std::vector<TrafficWaypoint> waypoints;
    std::vector<TrafficCrossing> crossings;
    float green_time = 12;
    float yellow_time = 3;
    Ref<Transform> player;  // drivers stop for it

    void Awake() override;

    // The first network of the scene (drivers placed by hand find theirs through it).
    static TrafficNetwork* find();

    bool is_waypoint(int i) const { return i >= 0 && static_cast<size_t>(i) < waypoints.size(); }
    // The light of `axis` at `crossing`, at game time `t`; an unknown crossing is always green.
    TrafficLightState light(int crossing, int axis, float t) const;
    TrafficLightState light(int crossing, int axis) const;
    // The waypoint nearest to `p`, -1 without any.
    int nearest_waypoint(Vec3 p) const;
    // Picks one of the waypoints after `i` at random; -1 at a dead end.
    int pick_next(int i) const;
    int dead_ends() const { return dead_ends_; }

    // Drivers on this network, for the spacing between them.
    void add_driver(TrafficDriver* d);
    void remove_driver(TrafficDriver* d);
    const std::vector<Ref<TrafficDriver>>& drivers() const { return drivers_; }
    // Where each driver's car stood at the start of this physics step, in the order of drivers():
    // taken once per step, so that every driver's look ahead reads one compact list.
    const std::vector<Vec3>& driver_positions();

 private:
    void check();
    std::vector<Ref<TrafficDriver>> drivers_;
    std::vector<Vec3> positions_;
    int64_t positions_step_ = -1;
    int dead_ends_ = 0;
};

}  // namespace qn
