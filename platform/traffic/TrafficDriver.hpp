#pragma once
// The traffic system's AI driver. Each physics step it follows its lane navigation, keeps its distance to
// the car ahead and to the player, waits at red lights, and hands steering, brake and throttle (each -1
// or 0 to 1) to the car's own controller through the steering callback. The car tells it its speed
// through the speed query; without one the rigid body's speed is used.
//
// Far from the player (beyond `physics_distance`) a car does not need its wheels: the driver makes its
// body kinematic and moves it along the lane itself, by the same rules of speed, lights and distance,
// and hands it back to the wheels, at the same place, heading and speed, once the player comes near.
#include "platform/engine/Component.hpp"

#include <functional>
#include <vector>

namespace qn {

class Collider;
class Rigidbody;
class WheelCollider;
class WheelModel;
class LaneNavigation;
class TrafficNetwork;

class TrafficDriver : public Component {
 public:
    using SteeringCallback = std::function<void(float steering, float brake, float throttle, bool upside_down)>;
    using SpeedQuery = std::function<void(float& speed)>;  // metres per second

    static void bind(Binder<TrafficDriver>& b);

    TrafficDriver();

    float max_speed = 45;          // km/h, below the lanes' limits
    float follow_distance = 6;     // metres kept free ahead, bumper to bumper
    float car_length = 4.5f;
    float full_lock_angle = 40;    // degrees of steering that give full lock
    float comfortable_braking = 1.5f;  // m/s^2 planned when slowing for a stop
    float physics_distance = 70;       // metres from the player within which the wheels drive the car

    // Read-only state, bound for scripts.
    float speed = 0;        // m/s, last step
    float steering = 0;
    float throttle = 0;
    float brake = 0;
    bool waiting_at_light = false;
    bool blocked = false;   // a car or the player ahead holds it
    float stuck_time = 0;   // seconds standing without a reason (a dead end, a wreck)
    float upside_down_time = 0;
    bool kinematic = false;  // moved along the lane, not by its wheels

    void set_steering_callback(SteeringCallback cb) { steering_callback_ = std::move(cb); }
    void set_speed_query(SpeedQuery q) { speed_query_ = std::move(q); }
    bool has_callback() const { return static_cast<bool>(steering_callback_); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate() override;

    LaneNavigation* navigation() const;
    // The speed (m/s) it wants at this step: the lane's limit, lowered for turns, lights, the car ahead
    // and the player.
    float desired_speed();
    // Puts the driver back to a fresh state (the spawner reuses cars).
    void reset_state();
    // Hands the car to the wheels or takes it from them (the distance rule does this by itself).
    void set_kinematic(bool on);

 private:
    float stop_speed(float distance) const;
    void choose_mode(TrafficNetwork* net);
    void kinematic_step(TrafficNetwork* net, float dt);
    void rest_models(bool on);
    float ride_height() const;
    float light_limit(TrafficNetwork& net, Vec3 pos, Vec3 fwd);
    float obstacle_limit(TrafficNetwork& net, Vec3 pos, Vec3 fwd, Vec3 right);

    SteeringCallback steering_callback_;
    SpeedQuery speed_query_;
    Rigidbody* body() const;

    Ref<LaneNavigation> nav_;
    mutable Ref<Rigidbody> body_;  // looked up once, not every step
    Ref<TrafficNetwork> registered_;
    float turn_angle_ = 0;
    int stop_waypoint_ = -1;  // the stop line ahead whose light says stop
    float kinematic_y_ = 0;   // the body's height while moved along the lane
    float want_ = 0;          // the speed last planned while kinematic
    std::vector<Ref<Collider>> switched_off_;  // the car's colliders, off while it is kinematic
    // Its wheels' models, off while it is kinematic (its wheels neither steer, roll nor travel then),
    // from the first frame after the hand-over: that frame's models still place the last wheel pose.
    std::vector<Ref<WheelModel>> models_off_;
    std::vector<WheelModel*> models_;
    int64_t kinematic_frame_ = -1;
    bool models_resting_ = false;
    // Kept between hand-overs so that a car changing hands allocates nothing of ours.
    mutable std::vector<WheelCollider*> wheels_;
    std::vector<Collider*> colliders_;
    int step_ = 0;
};

}  // namespace qn
