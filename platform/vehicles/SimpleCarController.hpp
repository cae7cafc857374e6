#pragma once
// The vehicle kit's simpler car: wheel colliders driven straight from its inputs through a gear ratio,
// with a status saying who has it. A car that carries a traffic driver hands the driver's steering,
// brake and throttle to its wheels and answers its speed query; while the player drives it the traffic
// driver stays off. Wheels: front left, front right, then the rear ones.
#include "platform/engine/Component.hpp"
#include "platform/vehicles/VehicleStatus.hpp"

#include <vector>

namespace qn {

class Rigidbody;
class TrafficDriver;
class WheelCollider;

class SimpleCarController : public Component {
 public:
    static void bind(Binder<SimpleCarController>& b);

    std::vector<Ref<WheelCollider>> wheels;
    std::vector<float> gearRatios{3.2f, 2.0f, 1.4f, 1.0f};
    int currentGear = 0;
    float motorTorque = 1200;     // per wheel at full throttle, own driving
    float brakeTorque = 1500;     // per wheel at full brake, own driving
    float maxSteerAngle = 35;
    float shiftUpSpeed = 25;      // km/h per gear
    VehicleStatus status = VehicleStatus::EmptyEngineOff;
    Ref<Transform> player;        // the player, for the traffic side

    // Own driving (player or script): 0 to 1, steer -1 to 1.
    float throttleInput = 0;
    float brakeInput = 0;
    float steerInput = 0;

    float speed = 0;  // km/h

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;

    // The traffic driver's callbacks.
    void OnAIUpdate(float steering, float brake, float throttle, bool upside_down);
    void UpdateCarSpeed(float& carSpeed) const;
    bool has_wheels() const { return drivable_; }

 private:
    WheelCollider* wheel(size_t i) const;
    void drive_self();

    Ref<Rigidbody> rigid_;
    Ref<TrafficDriver> traffic_;
    bool drivable_ = false;
    bool warned_ratio_ = false;
};

}  // namespace qn
