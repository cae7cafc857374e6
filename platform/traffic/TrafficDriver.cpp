#include "platform/traffic/TrafficDriver.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/traffic/LaneNavigation.hpp"
#include "platform/traffic/TrafficNetwork.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {
constexpr float kLookAheadStops = 60;  // metres scanned ahead for a light
constexpr float kLaneHalfWidth = 1.8f;
constexpr float kObstacleRange = 35;
}  // namespace

void TrafficDriver::bind(Binder<TrafficDriver>& b) {
    b.field("max_speed", &TrafficDriver::max_speed);
    b.field("follow_distance", &TrafficDriver::follow_distance);
    b.field("car_length", &TrafficDriver::car_length);
    b.field("full_lock_angle", &TrafficDriver::full_lock_angle);
    b.field("comfortable_braking", &TrafficDriver::comfortable_braking);
    b.field("speed", &TrafficDriver::speed);
    b.field("steering", &TrafficDriver::steering);
    b.field("throttle", &TrafficDriver::throttle);
    b.field("brake", &TrafficDriver::brake);
    b.field("waiting_at_light", &TrafficDriver::waiting_at_light);
    b.field("blocked", &TrafficDriver::blocked);
    b.field("stuck_time", &TrafficDriver::stuck_time);
    b.op("reset_state", &TrafficDriver::reset_state);
}

void TrafficDriver::Awake() { nav_ = get_component<LaneNavigation>(); }

LaneNavigation* TrafficDriver::navigation() const { return nav_.get(); }

void TrafficDriver::OnEnable() {
    LaneNavigation* nav = navigation();
    if (TrafficNetwork* net = nav ? nav->net() : TrafficNetwork::find()) {
        net->add_driver(this);
        registered_ = net;
    }
}

void TrafficDriver::OnDisable() {
    if (TrafficNetwork* net = registered_.get()) net->remove_driver(this);
    registered_.reset();
}

void TrafficDriver::reset_state() {
    speed = steering = throttle = brake = 0;
    waiting_at_light = blocked = false;
    stuck_time = upside_down_time = 0;
}

float TrafficDriver::stop_speed(float distance) const {
    // The speed from which planned braking ends at `distance`, with two metres to spare.
    return std::sqrt(2 * std::max(0.1f, comfortable_braking) * std::max(0.0f, distance - 2));
}

float TrafficDriver::light_limit(TrafficNetwork& net, Vec3 pos, Vec3 fwd) {
    LaneNavigation* nav = navigation();
    stop_waypoint_ = -1;
    float travelled = glm::length(net.waypoints[nav->current_waypoint].position - pos);
    int w = nav->current_waypoint;
    for (int hop = 0; hop < 12 && travelled < kLookAheadStops; ++hop) {
        const TrafficWaypoint& wp = net.waypoints[w];
        if (wp.stop_crossing >= 0) {
            const TrafficLightState s = net.light(wp.stop_crossing, wp.stop_axis);
            Vec3 to = wp.position - pos;
            const bool ahead = glm::dot(to, fwd) > 0;
            // Yellow stops only a car that can still stop comfortably before the line.
            const bool stop = s == TrafficLightState::Red ||
                              (s == TrafficLightState::Yellow && stop_speed(travelled) >= speed * 0.9f);
            if (stop && ahead) {
                stop_waypoint_ = w;
                return stop_speed(travelled);
            }
        }
        if (wp.next.empty()) break;
        const int n = wp.next[0];
        travelled += glm::length(net.waypoints[n].position - wp.position);
        w = n;
    }
    return INFINITY;
}

float TrafficDriver::obstacle_limit(TrafficNetwork& net, Vec3 pos, Vec3 fwd, Vec3 right) {
    float nearest = INFINITY;
    auto consider = [&](Vec3 other) {
        const Vec3 rel = other - pos;
        const float ahead = glm::dot(rel, fwd);
        if (ahead <= 0 || ahead > kObstacleRange) return;
        if (std::abs(glm::dot(rel, right)) > kLaneHalfWidth) return;
        nearest = std::min(nearest, ahead);
    };
    for (const Ref<TrafficDriver>& r : net.drivers()) {
        TrafficDriver* d = r.get();
        if (!d || d == this) continue;
        consider(d->transform()->position());
    }
    if (Transform* p = net.player.get()) consider(p->position());
    if (!std::isfinite(nearest)) return INFINITY;
    return stop_speed(nearest - car_length - follow_distance + 1);
}

float TrafficDriver::desired_speed() {
    LaneNavigation* nav = navigation();
    TrafficNetwork* net = nav ? nav->net() : nullptr;
    if (!net || !net->is_waypoint(nav->current_waypoint)) return 0;
    Transform* t = transform();
    const Vec3 pos = t->position(), fwd = t->forward(), right = t->right();
    float v = std::min(max_speed, net->waypoints[nav->current_waypoint].speed_limit) / 3.6f;
    // Slower into a turn.
    v *= std::clamp(1.0f - std::abs(turn_angle_) / 90.0f, 0.35f, 1.0f);
    const float at_light = light_limit(*net, pos, fwd);
    const float at_obstacle = obstacle_limit(*net, pos, fwd, right);
    waiting_at_light = at_light < v && at_light < 0.5f;
    blocked = at_obstacle < v && at_obstacle < 0.5f;
    return std::min({v, at_light, at_obstacle});
}

void TrafficDriver::FixedUpdate() {
    if (!steering_callback_) return;
    Transform* t = transform();
    const Vec3 pos = t->position();
    const bool upside_down = t->up().y < 0;
    const float dt = Time::fixed_delta_time();
    float s = 0;
    if (speed_query_) {
        speed_query_(s);
    } else if (auto* rb = get_component<Rigidbody>()) {
        s = glm::length(rb->velocity());
    }
    speed = std::isfinite(s) ? s : 0;
    upside_down_time = upside_down ? upside_down_time + dt : 0;

    LaneNavigation* nav = navigation();
    TrafficNetwork* net = nav ? nav->net() : nullptr;
    bool can_go = false;
    if (net && !net->waypoints.empty()) {
        // Hold the stop line while its light says stop, rather than moving on into the crossing.
        if (!net->is_waypoint(nav->current_waypoint)) nav->join(pos);
        light_limit(*net, pos, t->forward());
        can_go = nav->advance(pos, stop_waypoint_);
    }
    if (!can_go) {
        // Nowhere to drive: stand braked until the spawner takes the car back.
        steering = throttle = 0;
        brake = 1;
        stuck_time += dt;
        steering_callback_(0, 1, 0, upside_down);
        return;
    }
    Vec3 local = t->inverse_transform_point(nav->target());
    turn_angle_ = std::atan2(local.x, local.z) * kRad2Deg;
    steering = std::clamp(turn_angle_ / std::max(1.0f, full_lock_angle), -1.0f, 1.0f);

    const float want = desired_speed();
    const float err = want - speed;
    if (want < 0.3f) {
        throttle = 0;
        brake = 1;
    } else if (err >= 0) {
        throttle = std::clamp(err * 0.6f + 0.1f, 0.0f, 1.0f);
        brake = 0;
    } else {
        // Firmly: a traffic car's brakes are weak, and the plan leaves no slack.
        throttle = 0;
        brake = std::clamp(-err * 1.0f + 0.1f, 0.0f, 1.0f);
    }
    const bool reason = waiting_at_light || blocked;
    stuck_time = (speed < 0.3f && !reason) ? stuck_time + dt : 0;
    steering_callback_(steering, brake, throttle, upside_down);
}

}  // namespace qn
