#include "platform/traffic/TrafficDriver.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/WheelCollider.hpp"
#include "platform/traffic/LaneNavigation.hpp"
#include "platform/traffic/TrafficNetwork.hpp"
#include "platform/vehicles/WheelModel.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {
constexpr float kLookAheadStops = 60;  // metres scanned ahead for a light
constexpr float kLaneHalfWidth = 1.8f;
constexpr float kObstacleRange = 35;
// Kinematic driving: metres beyond the physics distance before a car leaves its wheels (so that one at
// the border does not switch back and forth), the car's own limits, and how often (in steps) a far car
// plans its speed again.
constexpr float kModeHysteresis = 10;
constexpr float kAcceleration = 3;  // m/s^2
constexpr float kDeceleration = 6;  // m/s^2
constexpr float kTurnRadius = 5;    // metres, the tightest turn
constexpr int kPlanEvery = 4;

// Switches off the enabled `T`s of the object and those below it, remembering them in `off`
// (`found` is kept storage for the search).
template <class T>
void switch_off(const GameObject& go, std::vector<T*>& found, std::vector<Ref<T>>& off) {
    off.clear();
    go.get_components_in_children(found);
    for (T* c : found)
        if (c->enabled()) {
            c->set_enabled(false);
            off.emplace_back(c);
        }
}

template <class T>
void switch_back_on(std::vector<Ref<T>>& off) {
    for (const Ref<T>& c : off)
        if (T* live = c.get()) live->set_enabled(true);
    off.clear();
}
}  // namespace

void TrafficDriver::bind(Binder<TrafficDriver>& b) {
    b.field("max_speed", &TrafficDriver::max_speed);
    b.field("follow_distance", &TrafficDriver::follow_distance);
    b.field("car_length", &TrafficDriver::car_length);
    b.field("full_lock_angle", &TrafficDriver::full_lock_angle);
    b.field("comfortable_braking", &TrafficDriver::comfortable_braking);
    b.field("physics_distance", &TrafficDriver::physics_distance);
    b.field("speed", &TrafficDriver::speed);
    b.field("steering", &TrafficDriver::steering);
    b.field("throttle", &TrafficDriver::throttle);
    b.field("brake", &TrafficDriver::brake);
    b.field("waiting_at_light", &TrafficDriver::waiting_at_light);
    b.field("blocked", &TrafficDriver::blocked);
    b.field("stuck_time", &TrafficDriver::stuck_time);
    b.property("kinematic", &TrafficDriver::kinematic);
    b.op("reset_state", &TrafficDriver::reset_state);
}

// A car's parts, room made when the car is made (ahead of need), so that its first drive and its
// hand-overs in play touch no heap.
TrafficDriver::TrafficDriver() {
    wheels_.reserve(4);
    colliders_.reserve(8);
    switched_off_.reserve(8);
    models_.reserve(4);
    models_off_.reserve(4);
}

void TrafficDriver::Awake() { nav_ = get_component<LaneNavigation>(); }

Rigidbody* TrafficDriver::body() const {
    if (!body_) body_ = get_component<Rigidbody>();
    return body_.get();
}

LaneNavigation* TrafficDriver::navigation() const { return nav_.get(); }

void TrafficDriver::OnEnable() {
    LaneNavigation* nav = navigation();
    if (TrafficNetwork* net = nav ? nav->net() : TrafficNetwork::find()) {
        net->add_driver(this);
        registered_ = net;
    }
}

void TrafficDriver::OnDisable() {
    // Whoever has the car next (the player, the spawner's next run) finds it on its wheels.
    set_kinematic(false);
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
    const std::vector<Ref<TrafficDriver>>& drivers = net.drivers();
    const std::vector<Vec3>& at = net.driver_positions();
    // Only the cars that can pass the test above are visited. With the car's own frame (f, r, u), a car
    // `ahead` metres on and `side` across stands at rel = ahead f + side r + h u, where the height
    // between them bounds h; that bounds rel on the ground.
    const Vec3 up = glm::cross(fwd, right);
    const float dy = std::max(std::abs(net.filed_high() - pos.y), std::abs(net.filed_low() - pos.y));
    const bool tilted = !(std::abs(up.y) > 0.25f) || !std::isfinite(dy) || !std::isfinite(pos.x + pos.y + pos.z);
    if (tilted || at.size() < 8) {
        for (size_t i = 0; i < at.size(); ++i)
            if (drivers[i].get() != this) consider(at[i]);
    } else {
        const float h = (dy + kObstacleRange * std::abs(fwd.y) + kLaneHalfWidth * std::abs(right.y)) / std::abs(up.y);
        // A metre and a hundredth to spare for rounding.
        const float rx =
            1.01f * (kObstacleRange * std::abs(fwd.x) + kLaneHalfWidth * std::abs(right.x) + h * std::abs(up.x)) + 1;
        const float rz =
            1.01f * (kObstacleRange * std::abs(fwd.z) + kLaneHalfWidth * std::abs(right.z) + h * std::abs(up.z)) + 1;
        net.visit_drivers_in(pos.x - rx, pos.x + rx, pos.z - rz, pos.z + rz, [&](uint32_t i) {
            if (drivers[i].get() != this) consider(at[i]);
        });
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

float TrafficDriver::ride_height() const {
    // Where the body stands above the road on its springs, as the wheels' suspensions hold it at rest.
    auto* rb = body();
    const Transform* t = transform();
    float sum = 0;
    int n = 0;
    std::vector<WheelCollider*>& wheels = wheels_;
    game_object()->get_components_in_children(wheels);
    for (const WheelCollider* w : wheels) {
        const JointSpring spring = w->suspension_spring();
        const float rest = std::clamp(spring.targetPosition, 0.0f, 1.0f) * w->suspension_distance();
        const float load = rb ? rb->mass() * 9.81f / static_cast<float>(std::max<size_t>(1, wheels.size())) : 0;
        const float squeeze = spring.spring > 0 ? std::clamp(load / spring.spring, 0.0f, rest) : 0;
        const float hub = w->transform()->transform_point(w->center()).y;
        sum += t->position().y - (hub - (rest - squeeze) - w->radius());
        ++n;
    }
    return n > 0 ? sum / static_cast<float>(n) : 0;
}

void TrafficDriver::set_kinematic(bool on) {
    if (on == kinematic) return;
    auto* rb = body();
    if (!rb) return;
    Transform* t = transform();
    Vec3 fwd = t->forward();
    fwd.y = 0;
    fwd = glm::length(fwd) > 1e-4f ? glm::normalize(fwd) : Vec3(0, 0, 1);
    if (on) {
        speed = std::max(0.0f, glm::dot(rb->velocity(), fwd));
        const Vec3 pos = t->position();
        LaneNavigation* nav = navigation();
        TrafficNetwork* net = nav ? nav->net() : nullptr;
        // On its wheels the car keeps the height its springs hold it at; in the air (just placed) it
        // takes the height they would hold it at over the lane.
        std::vector<WheelCollider*>& wheels = wheels_;
        game_object()->get_components_in_children(wheels);
        bool grounded = !wheels.empty();
        for (const WheelCollider* w : wheels) grounded = grounded && w->is_grounded();
        if (grounded || !net || !net->is_waypoint(nav->current_waypoint)) {
            kinematic_y_ = pos.y;
        } else {
            kinematic_y_ = net->waypoints[nav->current_waypoint].position.y + ride_height();
        }
        rb->set_is_kinematic(true);
        // Far from everyone the car touches nothing: its colliders leave the world until it is back on
        // its wheels, so that moving it costs no contact work.
        switch_off(*game_object(), colliders_, switched_off_);
        rb->MovePosition({pos.x, kinematic_y_, pos.z});
        rb->MoveRotation(look_rotation(fwd, {0, 1, 0}));
        want_ = speed;
        step_ = 0;
        kinematic_frame_ = Time::frame_count();
        kinematic = true;
    } else {
        kinematic = false;
        rest_models(false);
        switch_back_on(switched_off_);
        rb->set_is_kinematic(false);
        rb->set_velocity(fwd * speed);
        rb->set_angular_velocity(Vec3(0));
    }
}

void TrafficDriver::choose_mode(TrafficNetwork* net) {
    Transform* p = net ? net->player.get() : nullptr;
    if (!p) {
        set_kinematic(false);
        return;
    }
    Vec3 flat = transform()->position() - p->position();
    flat.y = 0;
    const float d = glm::length(flat);
    if (kinematic) {
        if (d < physics_distance) set_kinematic(false);
    } else if (d > physics_distance + kModeHysteresis && transform()->up().y > 0.9f) {
        set_kinematic(true);
    }
}

void TrafficDriver::rest_models(bool on) {
    if (on == models_resting_) return;
    models_resting_ = on;
    if (on) switch_off(*game_object(), models_, models_off_);
    else switch_back_on(models_off_);
}

void TrafficDriver::kinematic_step(TrafficNetwork* net, float dt) {
    if (!models_resting_ && Time::frame_count() > kinematic_frame_) rest_models(true);
    Transform* t = transform();
    const Vec3 pos = t->position();
    LaneNavigation* nav = navigation();
    upside_down_time = 0;
    bool can_go = false;
    if (net && !net->waypoints.empty()) {
        if (!net->is_waypoint(nav->current_waypoint)) nav->join(pos);
        light_limit(*net, pos, t->forward());
        can_go = nav->advance(pos, stop_waypoint_);
    }
    float turn = 0;
    if (can_go) {
        const Vec3 local = t->inverse_transform_point(nav->target());
        turn_angle_ = std::atan2(local.x, local.z) * kRad2Deg;
        turn = turn_angle_;
        // A far car plans its speed every few steps; each car on its own beat.
        if ((step_++ + static_cast<int>(slot_index() % kPlanEvery)) % kPlanEvery == 0) want_ = desired_speed();
    } else {
        want_ = 0;
        waiting_at_light = blocked = false;
    }
    const float want = want_ < 0.3f ? 0.0f : want_;
    const float change = std::clamp(want - speed, -kDeceleration * dt, kAcceleration * dt);
    speed = std::max(0.0f, speed + change);
    throttle = change > 0 ? std::clamp(change / (kAcceleration * dt), 0.0f, 1.0f) : 0;
    brake = change < 0 || want == 0 ? 1.0f : 0.0f;
    steering = std::clamp(turn / std::max(1.0f, full_lock_angle), -1.0f, 1.0f);

    const float max_turn = speed / kTurnRadius * dt * kRad2Deg;
    const float yaw = t->euler_angles_world().y + std::clamp(turn, -max_turn, max_turn);
    const Quat rot = angle_axis(yaw, Vec3(0, 1, 0));
    Vec3 next = pos + rot * Vec3(0, 0, 1) * (speed * dt);
    next.y = kinematic_y_;
    if (auto* rb = body()) {
        rb->MovePosition(next);
        rb->MoveRotation(rot);
    }
    const bool reason = waiting_at_light || blocked;
    stuck_time = (!can_go || (speed < 0.3f && !reason)) ? stuck_time + dt : 0;
}

void TrafficDriver::FixedUpdate() {
    if (!steering_callback_) return;
    LaneNavigation* lane = navigation();
    choose_mode(lane ? lane->net() : nullptr);
    if (kinematic) {
        kinematic_step(lane ? lane->net() : nullptr, Time::fixed_delta_time());
        return;
    }
    Transform* t = transform();
    const Vec3 pos = t->position();
    const bool upside_down = t->up().y < 0;
    const float dt = Time::fixed_delta_time();
    float s = 0;
    if (speed_query_) {
        speed_query_(s);
    } else if (auto* rb = body()) {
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
