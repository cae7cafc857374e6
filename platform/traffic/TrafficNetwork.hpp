#pragma once
// The roads the traffic drives on: waypoints linked to the waypoints that may follow them, and
// crossings whose lights give the right of way to one axis at a time. The network is scene data (the
// city's bake writes it); at Awake it drops links that cannot be driven and says so in the log.
//
// Light cycle of every crossing, shifted by its phase: green along x, yellow, then green along z,
// yellow. A driver stops at a waypoint marked with a crossing and an axis while that axis is not green.
#include "platform/engine/Component.hpp"

#include <array>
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
    TrafficNetwork();
    ~TrafficNetwork() override;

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
    // Calls f(i) for the index i (into driver_positions()) of every driver whose car may stand in
    // the ground box x_lo..x_hi by z_lo..z_hi; some outside it come too, and a driver may come twice.
    // Cars far above or below the street, or with no finite place, always come.
    template <class F>
    void visit_drivers_in(float x_lo, float x_hi, float z_lo, float z_hi, F&& f);
    // The lowest and highest of the cars that are filed by place, this step.
    float filed_low() const { return filed_low_; }
    float filed_high() const { return filed_high_; }

 private:
    static constexpr float kBucketCell = 32;   // metres
    static constexpr uint32_t kBuckets = 256;  // a power of two
    static int bucket_cell(float v);
    static uint32_t bucket_of(int cx, int cz) {
        return (static_cast<uint32_t>(cx) * 73856093u ^ static_cast<uint32_t>(cz) * 19349663u) & (kBuckets - 1);
    }
    void check();
    void file_positions();
    std::vector<Ref<TrafficDriver>> drivers_;
    std::vector<Vec3> positions_;
    // The drivers filed by the bucket of their ground cell (a counting sort, so no heap work once
    // warm), and those kept apart.
    std::array<uint32_t, kBuckets + 1> bucket_start_{};
    std::vector<uint32_t> bucket_of_driver_;
    std::vector<uint32_t> filed_;
    std::vector<uint32_t> apart_;
    float filed_low_ = 0, filed_high_ = 0;
    int64_t positions_step_ = -1;
    int dead_ends_ = 0;
};

template <class F>
void TrafficNetwork::visit_drivers_in(float x_lo, float x_hi, float z_lo, float z_hi, F&& f) {
    driver_positions();
    for (uint32_t i : apart_) f(i);
    if (!(x_lo <= x_hi) || !(z_lo <= z_hi)) return;
    const int cx0 = bucket_cell(x_lo), cx1 = bucket_cell(x_hi), cz0 = bucket_cell(z_lo), cz1 = bucket_cell(z_hi);
    if (static_cast<int64_t>(cx1 - cx0 + 1) * (cz1 - cz0 + 1) >= kBuckets) {
        for (uint32_t i : filed_) f(i);
        return;
    }
    for (int cx = cx0; cx <= cx1; ++cx)
        for (int cz = cz0; cz <= cz1; ++cz) {
            const uint32_t b = bucket_of(cx, cz);
            for (uint32_t k = bucket_start_[b]; k < bucket_start_[b + 1]; ++k) f(filed_[k]);
        }
}

}  // namespace qn
