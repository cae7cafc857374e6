/*
 * Each physics step turns the rider's inputs into steering, brake and motor torque on the two
 * wheels, then adds a torque about the heading that keeps the bike up. Without a rider the inputs
 * are replaced by full brake, no throttle and straight steering. Awake decides once whether the
 * bike can ride, and the step does nothing otherwise.
 */
#include "platform/vehicles/BikeController.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/WheelCollider.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {
// Used ahead of std::clamp, which passes a NaN straight through.
float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

void BikeController::bind(Binder<BikeController>& b) {
    b.field("wheels", &BikeController::wheels);
    b.field("motorTorque", &BikeController::motorTorque);
    b.field("brakeTorque", &BikeController::brakeTorque);
    b.field("maxSteerAngle", &BikeController::maxSteerAngle);
    b.field("maxspeed", &BikeController::maxspeed);
    b.field("maxLean", &BikeController::maxLean);
    b.field("balanceStrength", &BikeController::balanceStrength);
    b.field("balanceDamping", &BikeController::balanceDamping);
    b.field("status", &BikeController::status);
    b.field("throttleInput", &BikeController::throttleInput);
    b.field("brakeInput", &BikeController::brakeInput);
    b.field("steerInput", &BikeController::steerInput);
    b.property("speed", &BikeController::speed);
    b.property("lean", &BikeController::lean);
}

void BikeController::Awake() {
    rigid_ = get_component<Rigidbody>();
    // The size is checked before the two elements are read. The result is not worked out again, so
    // the wheels must be set before Awake.
    drivable_ = rigid_ && wheels.size() >= 2 && wheels[0] && wheels[1];
    if (!drivable_)
        log_error("BikeController on '{}': needs a rigid body, a front and a rear wheel; it will not ride", object_name());
}

void BikeController::balance() {
    Rigidbody* rb = rigid_.get();
    Transform* t = transform();
    const Vec3 fwd = t->forward();
    // Lean into the turn (positive: to the right), more with speed.
    lean = std::clamp(steerInput, -1.0f, 1.0f) * maxLean * std::clamp(speed / 30, 0.0f, 1.0f);
    Vec3 right = glm::cross(Vec3(0, 1, 0), fwd);
    if (glm::length(right) < 1e-3f) return;  // pointing straight up or down: nothing to balance about
    right = glm::normalize(right);
    // Degrees to radians. Half steer at 15 km/h with maxLean 30 gives 0.5 * 30 * 0.5 = 7.5
    // degrees, about 0.131.
    const float a = lean * 0.0174533f;
    const Vec3 wanted_up = Vec3(0, 1, 0) * std::cos(a) + right * std::sin(a);
    // Turn the body's up toward the wanted up about the heading only; damp the roll rate.
    const float error = glm::dot(glm::cross(t->up(), wanted_up), fwd);
    const float roll_rate = glm::dot(rb->angular_velocity(), fwd);
    // Scaled by mass, so the same strength and damping values suit light and heavy bodies.
    rb->AddTorque(fwd * ((error * balanceStrength - roll_rate * balanceDamping) * rb->mass()));
}

void BikeController::FixedUpdate() {
    if (!drivable_) return;
    Rigidbody* rb = rigid_.get();
    // Metres per second to km/h: 10 m/s reads 36. It is a length, so rolling backwards also counts
    // as positive.
    speed = glm::length(rb->velocity()) * 3.6f;
    const bool rider = status == VehicleStatus::PlayerDriven || status == VehicleStatus::AIDriven;
    const bool engine = rider || status == VehicleStatus::EmptyEngineOn;
    const float throttle = rider ? std::clamp(finite_or(throttleInput, 0), 0.0f, 1.0f) : 0;
    const float brake = rider ? std::clamp(finite_or(brakeInput, 0), 0.0f, 1.0f) : 1;
    const float steer = rider ? std::clamp(finite_or(steerInput, 0), -1.0f, 1.0f) : 0;
    // balance reads the field and not the local steer, so it is cleared here to make an empty bike
    // aim upright.
    if (!rider) steerInput = 0;
    WheelCollider* front = wheels[0].get();
    WheelCollider* rear = wheels[1].get();
    // Steering narrows with speed, down to a quarter at 80 km/h: with maxSteerAngle 30, the lock
    // at 40 km/h is 18.75 degrees.
    const float lock = lerp(maxSteerAngle, maxSteerAngle * 0.25f, speed / 80);
    front->set_steer_angle(steer * lock);
    front->set_brake_torque(brake * brakeTorque);
    rear->set_brake_torque(brake * brakeTorque);
    rear->set_motor_torque(engine && speed < maxspeed ? throttle * motorTorque : 0);
    balance();
}

}  // namespace qn
