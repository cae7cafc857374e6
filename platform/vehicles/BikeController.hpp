#pragma once
// The vehicle kit's two-wheeler: a front (steered) and a rear (driven) wheel collider, a status saying
// who has it, and a balance that holds it upright, leaning into turns as it gathers speed. A bike nobody
// rides stands upright on its brakes.
#include "platform/engine/Component.hpp"
#include "platform/vehicles/VehicleStatus.hpp"

#include <vector>

namespace qn {

class Rigidbody;
class WheelCollider;

class BikeController : public Component {
 public:
    static void bind(Binder<BikeController>& b);

    std::vector<Ref<WheelCollider>> wheels;  // front, rear
    float motorTorque = 700;
    float brakeTorque = 900;
    float maxSteerAngle = 30;
    float maxspeed = 110;      // km/h; no drive above
    float maxLean = 30;        // degrees into a full-lock turn at speed
    float balanceStrength = 40;  // how hard it rights itself, per unit mass
    float balanceDamping = 8;
    VehicleStatus status = VehicleStatus::EmptyEngineOff;

    float throttleInput = 0;
    float brakeInput = 0;
    float steerInput = 0;

    float speed = 0;  // km/h
    float lean = 0;   // degrees, the lean it aims at

    void Awake() override;
    void FixedUpdate() override;
    bool has_wheels() const { return drivable_; }

 private:
    void balance();

    Ref<Rigidbody> rigid_;
    bool drivable_ = false;
};

}  // namespace qn
