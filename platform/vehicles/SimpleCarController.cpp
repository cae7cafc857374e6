/*
 * Drives a wheel-collider car from one of two sources and hands each wheel a motor torque, a brake
 * torque and, at the front, a steering angle. Awake checks the body and front wheels and hooks two
 * callbacks into a traffic driver on the same object. Each physics step first refreshes speed,
 * which both driving paths read, then leaves the wheels to the traffic callback or sets them from
 * the car's own inputs. The status picks the path, and a car without its body or front wheels is
 * never driven.
 */
#include "platform/vehicles/SimpleCarController.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/WheelCollider.hpp"
#include "platform/traffic/TrafficDriver.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {
// Must run before std::clamp, because a NaN compares false with both bounds and would pass through
// the clamp to the wheels.
float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

void SimpleCarController::bind(Binder<SimpleCarController>& b) {
    b.field("wheels", &SimpleCarController::wheels);
    b.field("gearRatios", &SimpleCarController::gearRatios);
    b.field("currentGear", &SimpleCarController::currentGear);
    b.field("motorTorque", &SimpleCarController::motorTorque);
    b.field("brakeTorque", &SimpleCarController::brakeTorque);
    b.field("maxSteerAngle", &SimpleCarController::maxSteerAngle);
    b.field("shiftUpSpeed", &SimpleCarController::shiftUpSpeed);
    b.field("status", &SimpleCarController::status);
    b.field("player", &SimpleCarController::player);
    b.field("throttleInput", &SimpleCarController::throttleInput);
    b.field("brakeInput", &SimpleCarController::brakeInput);
    b.field("steerInput", &SimpleCarController::steerInput);
    b.property("speed", &SimpleCarController::speed);
}

void SimpleCarController::Awake() {
    rigid_ = get_component<Rigidbody>();
    size_t n = 0;
    for (auto& w : wheels) n += w ? 1 : 0;
    // The front wheels are tested by slot as well as by count, because OnAIUpdate uses wheel(0)
    // and wheel(1) without a null check.
    drivable_ = rigid_ && n >= 2 && wheel(0) && wheel(1);
    if (!drivable_)
        log_error("SimpleCarController on '{}': needs a rigid body and its front wheels ({} wheels found); it will not drive",
                  object_name(), n);
    traffic_ = get_component<TrafficDriver>();
    if (TrafficDriver* t = traffic_.get()) {
        Ref<SimpleCarController> self(this);
        // The callback goes through a Ref and tests it on each call, so it does nothing once the
        // Ref yields null.
        t->set_steering_callback([self](float steering, float brake, float throttle, bool upside_down) {
            if (SimpleCarController* me = self.get()) me->OnAIUpdate(steering, brake, throttle, upside_down);
        });
        t->set_speed_query([self](float& s) {
            if (const SimpleCarController* me = self.get()) me->UpdateCarSpeed(s);
        });
        // Only the default status is promoted, so a car already set to another status keeps it.
        if (status == VehicleStatus::EmptyEngineOff) status = VehicleStatus::AIDriven;
    }
}

WheelCollider* SimpleCarController::wheel(size_t i) const { return i < wheels.size() ? wheels[i].get() : nullptr; }

// Answers in metres per second, unlike the speed field, which is in km/h. It is a magnitude, so
// reversing reads positive too, and it is 0 without a body.
void SimpleCarController::UpdateCarSpeed(float& carSpeed) const {
    const Rigidbody* rb = rigid_.get();
    carSpeed = rb ? glm::length(transform()->inverse_transform_direction(rb->velocity())) : 0;
}

void SimpleCarController::OnAIUpdate(float steering, float brake, float throttle, bool) {
    if (!drivable_) return;
    steering = std::clamp(finite_or(steering, 0), -1.0f, 1.0f);
    // An unusable brake value counts as 1, which takes the full-stop branch below, while bad
    // steering or throttle falls back to 0.
    brake = finite_or(brake, 1);
    throttle = finite_or(throttle, 0);
    for (size_t i = 0; i < 2; ++i) {
        wheel(i)->set_steer_angle(steering * 40);
        wheel(i)->set_brake_torque(brake);
    }
    if (brake == 1) {
        for (auto& w : wheels)
            if (WheelCollider* c = w.get()) {
                c->set_motor_torque(0);
                c->set_brake_torque(5000);
            }
    } else {
        float ratio = currentGear >= 0 && currentGear < static_cast<int>(gearRatios.size()) ? gearRatios[currentGear] : 0;
        // The ratio is a divisor below, so zero, non-finite or out-of-range gears give no drive.
        // The flag keeps this repeating callback from logging more than once.
        if ((ratio == 0 || !std::isfinite(ratio)) && !warned_ratio_) {
            log_error("SimpleCarController on '{}': gear {} has no usable ratio; no drive", object_name(), currentGear);
            warned_ratio_ = true;
        }
        // Drive is given only below 20 km/h; from there on the motor torque is 0. With ratio 3.2
        // and full throttle each wheel gets 10000 / 3.2 = 3125.
        const float torque = speed < 20 && ratio != 0 && std::isfinite(ratio) ? 10000 / ratio * throttle : 0;
        for (auto& w : wheels)
            if (WheelCollider* c = w.get()) {
                c->set_motor_torque(torque);
                if (speed < 20) c->set_brake_torque(0);
            }
    }
    for (size_t i = 2; i < std::min<size_t>(4, wheels.size()); ++i)
        if (WheelCollider* c = wheel(i)) c->set_brake_torque(brake);
}

void SimpleCarController::Update() {
    // Nothing here switches the traffic driver on again after the player leaves.
    if (status == VehicleStatus::PlayerDriven)
        if (TrafficDriver* t = traffic_.get(); t && t->enabled()) t->set_enabled(false);
}

void SimpleCarController::drive_self() {
    const bool engine = status == VehicleStatus::PlayerDriven || status == VehicleStatus::EmptyEngineOn;
    const bool player = status == VehicleStatus::PlayerDriven;
    const float throttle = player ? std::clamp(finite_or(throttleInput, 0), 0.0f, 1.0f) : 0;
    // Without the engine the brake input is replaced by full brake.
    const float brake = player ? std::clamp(finite_or(brakeInput, 0), 0.0f, 1.0f) : (engine ? 0.0f : 1.0f);
    const float steer = player ? std::clamp(finite_or(steerInput, 0), -1.0f, 1.0f) : 0;
    const int gears = static_cast<int>(gearRatios.size());
    // With 25 km/h per gear, 60 km/h gives 2.4 and so gear 2, while 100 km/h gives 4 and is
    // clamped to the last of four gears, 3.
    currentGear = gears ? std::clamp(static_cast<int>(speed / std::max(1.0f, shiftUpSpeed)), 0, gears - 1) : 0;
    // Scaled against first gear, so motorTorque is what first gear delivers: gear 2 gives 1.4 /
    // 3.2 = 0.4375, or 525 of 1200 at full throttle.
    const float ratio = gears ? gearRatios[currentGear] / std::max(0.01f, gearRatios[0]) : 0;
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelCollider* c = wheel(i);
        if (!c) continue;
        c->set_motor_torque(engine ? motorTorque * ratio * throttle : 0);
        // A car with its engine off is held with twice brakeTorque, 3000 by default.
        c->set_brake_torque(brake * brakeTorque + (engine || player ? 0 : brakeTorque));
        if (i < 2) c->set_steer_angle(steer * maxSteerAngle);
    }
}

void SimpleCarController::FixedUpdate() {
    if (!drivable_) return;
    if (Rigidbody* rb = rigid_.get()) speed = glm::length(rb->velocity()) * 3.6f;
    // A traffic driver steers it through its callback; otherwise it drives itself.
    TrafficDriver* t = traffic_.get();
    // If the status is AIDriven but the traffic driver is gone or disabled, drive_self runs and
    // holds the car on its brakes.
    if (t && t->enabled() && status == VehicleStatus::AIDriven) return;
    drive_self();
}

}  // namespace qn
