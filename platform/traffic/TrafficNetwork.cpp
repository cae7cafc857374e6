#include "platform/traffic/TrafficNetwork.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/engine/Time.hpp"
#include "platform/math/Random.hpp"
#include "platform/traffic/TrafficDriver.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

void TrafficWaypoint::bind(RecordBinder<TrafficWaypoint>& b) {
    b.field("position", &TrafficWaypoint::position);
    b.field("next", &TrafficWaypoint::next);
    b.field("speed_limit", &TrafficWaypoint::speed_limit);
    b.field("stop_crossing", &TrafficWaypoint::stop_crossing);
    b.field("stop_axis", &TrafficWaypoint::stop_axis);
}

void TrafficCrossing::bind(RecordBinder<TrafficCrossing>& b) {
    b.field("position", &TrafficCrossing::position);
    b.field("phase", &TrafficCrossing::phase);
}

void TrafficNetwork::bind(Binder<TrafficNetwork>& b) {
    b.field("waypoints", &TrafficNetwork::waypoints);
    b.field("crossings", &TrafficNetwork::crossings);
    b.field("green_time", &TrafficNetwork::green_time);
    b.field("yellow_time", &TrafficNetwork::yellow_time);
    b.field("player", &TrafficNetwork::player);
}

void TrafficNetwork::Awake() { check(); }

namespace {
// Every light and driver asks for the network when it starts: with the one network there is, the
// answer needs no walk over the scene. `g_only` is that network while it is the only one in being.
int g_networks = 0;
TrafficNetwork* g_only = nullptr;
}  // namespace

TrafficNetwork::TrafficNetwork() {
    ++g_networks;
    g_only = this;
}

TrafficNetwork::~TrafficNetwork() {
    --g_networks;
    if (g_only == this) g_only = nullptr;
}

TrafficNetwork* TrafficNetwork::find() {
    App& app = App::current();
    // What the walk would find: the one network, on an active object of this app that is not on its
    // way out. Anything else (none, several, inactive, going) walks the scene as before.
    if (g_networks == 1 && g_only) {
        const GameObject* go = g_only->game_object();
        if (go && &go->app() == &app && go->active_in_hierarchy() && !go->is_destroying() &&
            go->get_component<TrafficNetwork>() == g_only)
            return g_only;
    }
    return app.find_object_of_type<TrafficNetwork>();
}

// Links that cannot be driven go: out of range, to the waypoint itself, or of zero length. Dead ends
// stay (a driver stops there and its spawner takes it back) but are counted and reported once.
void TrafficNetwork::check() {
    int dropped = 0;
    int unknown_crossings = 0;
    dead_ends_ = 0;
    std::vector<bool> reached(waypoints.size(), false);
    for (size_t i = 0; i < waypoints.size(); ++i) {
        TrafficWaypoint& w = waypoints[i];
        if (!std::isfinite(w.position.x) || !std::isfinite(w.position.y) || !std::isfinite(w.position.z)) {
            dropped += static_cast<int>(w.next.size());
            w.next.clear();
        }
        auto bad = [&](int n) {
            if (!is_waypoint(n) || n == static_cast<int>(i)) return true;
            const Vec3 d = waypoints[n].position - w.position;
            return !(glm::dot(d, d) > 1e-6f) || !std::isfinite(glm::dot(d, d));
        };
        const size_t before = w.next.size();
        w.next.erase(std::remove_if(w.next.begin(), w.next.end(), bad), w.next.end());
        dropped += static_cast<int>(before - w.next.size());
        for (int n : w.next) reached[n] = true;
        if (w.next.empty()) ++dead_ends_;
        if (!std::isfinite(w.speed_limit) || w.speed_limit < 0) w.speed_limit = 0;
        if (w.stop_crossing >= static_cast<int>(crossings.size()) || w.stop_crossing < -1) {
            w.stop_crossing = -1;
            ++unknown_crossings;
        }
    }
    const auto unreached = std::count(reached.begin(), reached.end(), false);
    if (dropped > 0) log_warning("Traffic: {} lane links that cannot be driven were dropped", dropped);
    if (unknown_crossings > 0) {
        log_warning(
            "Traffic: {} waypoints wait for a crossing the network does not have ({} crossings); they do not "
            "wait",
            unknown_crossings, crossings.size());
    }
    if (dead_ends_ > 0) log_warning("Traffic: {} waypoints lead nowhere; drivers stop there", dead_ends_);
    if (!waypoints.empty() && unreached == static_cast<long>(waypoints.size()))
        log_warning("Traffic: no waypoint leads to another");
}

TrafficLightState TrafficNetwork::light(int crossing, int axis, float t) const {
    if (crossing < 0 || static_cast<size_t>(crossing) >= crossings.size()) return TrafficLightState::Green;
    const float half = std::max(0.0f, green_time) + std::max(0.0f, yellow_time);
    if (!(half > 0) || !std::isfinite(half)) return TrafficLightState::Green;
    const float c = repeat(t + crossings[crossing].phase, 2 * half);
    // The first half belongs to the x axis, the second to z.
    const bool own_half = (c < half) == (axis == 0);
    if (!own_half) return TrafficLightState::Red;
    const float in_half = c < half ? c : c - half;
    return in_half < green_time ? TrafficLightState::Green : TrafficLightState::Yellow;
}

TrafficLightState TrafficNetwork::light(int crossing, int axis) const { return light(crossing, axis, Time::time()); }

int TrafficNetwork::nearest_waypoint(Vec3 p) const {
    int best = -1;
    float best_d = 0;
    for (size_t i = 0; i < waypoints.size(); ++i) {
        const Vec3 d = waypoints[i].position - p;
        const float dd = glm::dot(d, d);
        if (best < 0 || dd < best_d) {
            best = static_cast<int>(i);
            best_d = dd;
        }
    }
    return best;
}

int TrafficNetwork::pick_next(int i) const {
    if (!is_waypoint(i)) return -1;
    const auto& next = waypoints[i].next;
    if (next.empty()) return -1;
    return next.size() == 1 ? next[0] : next[random_index(static_cast<int>(next.size()))];
}

void TrafficNetwork::add_driver(TrafficDriver* d) {
    for (auto& r : drivers_)
        if (r.get() == d) return;
    drivers_.emplace_back(d);
    positions_step_ = -1;
}

void TrafficNetwork::remove_driver(TrafficDriver* d) {
    std::erase_if(drivers_, [d](const Ref<TrafficDriver>& r) { return !r || r.get() == d; });
    positions_step_ = -1;
}

const std::vector<Vec3>& TrafficNetwork::driver_positions() {
    const int64_t step = game_object()->app().fixed_steps_done();
    if (step == positions_step_ && positions_.size() == drivers_.size()) return positions_;
    positions_step_ = step;
    positions_.resize(drivers_.size());
    for (size_t i = 0; i < drivers_.size(); ++i) {
        TrafficDriver* d = drivers_[i].get();
        // A gone driver stands nowhere near anyone.
        positions_[i] = d ? d->transform()->position() : Vec3(1e9f);
    }
    file_positions();
    return positions_;
}

int TrafficNetwork::bucket_cell(float v) {
    return static_cast<int>(std::floor(std::clamp(v / kBucketCell, -1e6f, 1e6f)));
}

namespace {
// Cars this far above or below the street are not filed by place: a tilted car's look ahead reaches
// across the ground in proportion to the height between them.
constexpr float kFiledHeight = 1000;
}  // namespace

void TrafficNetwork::file_positions() {
    const size_t n = positions_.size();
    bucket_of_driver_.resize(n);
    apart_.clear();
    bucket_start_.fill(0);
    filed_low_ = INFINITY;
    filed_high_ = -INFINITY;
    for (size_t i = 0; i < n; ++i) {
        const Vec3 p = positions_[i];
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || std::abs(p.y) > kFiledHeight) {
            bucket_of_driver_[i] = kBuckets;
            apart_.push_back(static_cast<uint32_t>(i));
            continue;
        }
        const uint32_t b = bucket_of(bucket_cell(p.x), bucket_cell(p.z));
        bucket_of_driver_[i] = b;
        ++bucket_start_[b + 1];
        filed_low_ = std::min(filed_low_, p.y);
        filed_high_ = std::max(filed_high_, p.y);
    }
    for (uint32_t b = 0; b < kBuckets; ++b) bucket_start_[b + 1] += bucket_start_[b];
    filed_.resize(bucket_start_[kBuckets]);
    // Filled from the end of each bucket back, so that each bucket keeps the drivers' order.
    std::array<uint32_t, kBuckets + 1> at = bucket_start_;
    for (size_t i = n; i-- > 0;) {
        const uint32_t b = bucket_of_driver_[i];
        if (b < kBuckets) filed_[--at[b + 1]] = static_cast<uint32_t>(i);
    }
}

}  // namespace qn
