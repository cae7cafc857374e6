/*
 * Drives a car from plain input fields. Each physics step cleans the inputs, measures speed, lets
 * the gearbox settle direction and gear, turns engine revs into torque, braking and steering at
 * the wheels, then applies the anti-roll forces and rights a car left on its roof. The gearbox
 * must run before the wheels are driven, because they use the gear, direction and shiftPower it
 * leaves behind. Wheels 0 and 1 steer, and those from 2 up take the handbrake. The lights and the
 * two input presets are not part of the step and act only when called.
 */
#include "platform/vehicles/CarController.hpp"

#include "platform/audio/AudioSource.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/WheelCollider.hpp"
#include "platform/render/SpriteRenderer.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {
// Used ahead of std::clamp, which passes a NaN straight through.
float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }
}  // namespace

void CarController::bind(Binder<CarController>& b) {
    b.field("wheels", &CarController::wheels);
    b.field("wheelDrive", &CarController::wheelDrive);
    b.field("minEngineRPM", &CarController::minEngineRPM);
    b.field("maxEngineRPM", &CarController::maxEngineRPM);
    b.field("engineTorque", &CarController::engineTorque);
    b.field("peakTorqueRPM", &CarController::peakTorqueRPM);
    b.field("maxspeed", &CarController::maxspeed);
    b.field("boostMultiplier", &CarController::boostMultiplier);
    b.field("gearRatios", &CarController::gearRatios);
    b.field("finalRatio", &CarController::finalRatio);
    b.field("reverseRatio", &CarController::reverseRatio);
    b.field("gearShiftUpRPM", &CarController::gearShiftUpRPM);
    b.field("gearShiftDownRPM", &CarController::gearShiftDownRPM);
    b.field("gearShiftingDelay", &CarController::gearShiftingDelay);
    b.field("automaticGear", &CarController::automaticGear);
    b.field("brakeTorque", &CarController::brakeTorque);
    b.field("handbrakeTorque", &CarController::handbrakeTorque);
    b.field("steerAngle", &CarController::steerAngle);
    b.field("highspeedsteerAngle", &CarController::highspeedsteerAngle);
    b.field("highspeedsteerAngleAtspeed", &CarController::highspeedsteerAngleAtspeed);
    b.field("steerSpeed", &CarController::steerSpeed);
    b.field("antiRoll", &CarController::antiRoll);
    b.field("throttleInput", &CarController::throttleInput);
    b.field("brakeInput", &CarController::brakeInput);
    b.field("handbrakeInput", &CarController::handbrakeInput);
    b.field("boostInput", &CarController::boostInput);
    b.field("steerInput", &CarController::steerInput);
    b.field("engineRunning", &CarController::engineRunning);
    b.field("engineSound", &CarController::engineSound);
    b.field("canControl", &CarController::canControl);
    b.field("useDashboard", &CarController::useDashboard);
    b.field("isReversing", &CarController::isReversing);
    b.field("NGear", &CarController::NGear);
    b.field("currentGear", &CarController::currentGear);
    b.field("engineRPM", &CarController::engineRPM);
    b.field("speed", &CarController::speed);
    b.field("shiftPower", &CarController::shiftPower);
    b.field("resetTime", &CarController::resetTime);
    b.field("isAI_control", &CarController::isAI_control);
    b.field("isAI_forward", &CarController::isAI_forward);
    b.field("brakeLights", &CarController::brakeLights);
    b.field("gabariteLights", &CarController::gabariteLights);
    b.field("reverseLights", &CarController::reverseLights);
    b.field("stop_blob", &CarController::stop_blob);
    b.field("reverse_blob", &CarController::reverse_blob);
    b.op("AI_control", &CarController::AI_control);
    b.property("has_wheels", &CarController::has_wheels);
    b.op("KillOrStartEngine", &CarController::KillOrStartEngine);
    b.op("KillEngine", &CarController::KillEngine);
    b.op("StartEngine", &CarController::StartEngine);
    b.op("ResetCar", &CarController::ResetCar);
}

namespace {
// Empty references are skipped, and a renderer is touched only when its state really changes.
void switch_all(std::vector<Ref<SpriteRenderer>>& sprites, bool on) {
    for (Ref<SpriteRenderer>& s : sprites)
        if (SpriteRenderer* r = s.get(); r && r->enabled() != on) r->set_enabled(on);
}

void set_glow(SpriteRenderer* glow, bool on, float bright, float hour) {
    if (!glow) return;
    if (!on) {
        if (glow->enabled()) glow->set_enabled(false);
        return;
    }
    if (glow->enabled()) return;  // the alpha is taken as it comes on
    // The glow is faintest at noon and reaches `bright` at hour 0 or 24; an hour that is not
    // finite counts as noon. At 18 with bright 0.35 the alpha is halfway between 0.039 and 0.35,
    // about 0.19.
    const float h = std::isfinite(hour) ? hour : 12;
    glow->color.a = lerp(0.039f, bright, std::abs(h - 12) * 0.0833333f);
    glow->set_enabled(true);
}
}  // namespace

void CarController::AI_control() {
    throttleInput = isAI_forward ? 1.0f : 0.0f;
    handbrakeInput = isAI_forward ? 0.0f : 1.0f;
    brakeInput = 0;
    boostInput = 1;
}

// Stops the car with the handbrake alone. The foot brake stays at 0 because, held at a standstill,
// it would make the gearbox select reverse.
void CarController::hold() {
    throttleInput = 0;
    brakeInput = 0;
    boostInput = 1;
    handbrakeInput = 1;
}

void CarController::update_lights(float hour) {
    // In reverse the brake pedal works as the throttle, so the brake lights stay off then whatever
    // the pedals do.
    const bool braking = brakeInput > 0.1f || handbrakeInput > 0.1f;
    switch_all(brakeLights, braking && !isReversing);
    set_glow(stop_blob.get(), braking && !isReversing, 0.35f, hour);
    // These go out only for the foot brake while not reversing; the handbrake alone leaves them
    // lit.
    switch_all(gabariteLights, isReversing || !(brakeInput > 0.1f));
    switch_all(reverseLights, isReversing);
    set_glow(reverse_blob.get(), isReversing, 0.27f, hour);
}

void CarController::Awake() {
    switch_all(brakeLights, false);
    switch_all(gabariteLights, false);
    switch_all(reverseLights, false);
    if (SpriteRenderer* g = stop_blob.get()) g->set_enabled(false);
    if (SpriteRenderer* g = reverse_blob.get()) g->set_enabled(false);
    rigid_ = get_component<Rigidbody>();
    // Counts the references that are set, not the length of the list, so gaps are allowed; later
    // code skips an empty slot.
    size_t n = 0;
    for (auto& w : wheels) n += w ? 1 : 0;
    drivable_ = rigid_ && n >= 3;
    if (!drivable_)
        log_error("CarController on '{}': needs a rigid body and at least three wheels ({} found); it will not drive",
                  object_name(), n);
}

// Gives null both for an index past the end and for an empty slot, so callers need just one test.
WheelCollider* CarController::wheel(size_t i) const { return i < wheels.size() ? wheels[i].get() : nullptr; }

// 2 drives every wheel, 0 drives wheels 0 and 1, and any other value drives those from 2 up.
bool CarController::driven(size_t i) const {
    if (wheelDrive == 2) return true;
    return wheelDrive == 0 ? i < 2 : i >= 2;
}

float CarController::front_left_rpm() const {
    const WheelCollider* w = wheel(0);
    return w ? w->rpm() : 0;
}

void CarController::KillOrStartEngine() { engineRunning = !engineRunning; }

float CarController::torque_at(float rpm) const {
    // A smooth hump: 55% of the peak at the minimum, the peak at peakTorqueRPM, 70% at the maximum.
    const float lo = minEngineRPM, hi = std::max(maxEngineRPM, lo + 1), peak = std::clamp(peakTorqueRPM, lo, hi);
    // The bounds above keep hi at least 1 over lo and the peak between them, even when the fields
    // are set out of order.
    const float r = std::clamp(rpm, lo, hi);
    // With minimum 1000, peak 4000 and maximum 7000: 2500 rpm is halfway up and gives 0.775 of
    // engineTorque, 5500 is halfway down and gives 0.85.
    const float f = r <= peak ? lerp(0.55f, 1.0f, inverse_lerp(lo, peak, r)) : lerp(1.0f, 0.7f, inverse_lerp(peak, hi, r));
    return engineTorque * f;
}

void CarController::gearbox(float dt, float forward_speed) {
    const int gears = static_cast<int>(gearRatios.size());
    // Kept inside the list, because apply_wheels indexes gearRatios with it; an empty list leaves
    // gear 0.
    currentGear = std::clamp(currentGear, 0, std::max(0, gears - 1));
    // Reversing: brake held while standing (nearly) still selects reverse; throttle while still leaves it.
    if (!isReversing && brakeInput > 0.1f && throttleInput < 0.1f && forward_speed < 0.5f && forward_speed > -0.5f)
        isReversing = true;
    else if (isReversing && throttleInput > 0.1f && forward_speed > -0.5f)
        isReversing = false;
    NGear = !engineRunning;
    // While a shift runs, shiftPower 0 cuts the drive and the early return keeps another gear from
    // being chosen. Power is back in the step where the timer runs out. The step that picks the
    // gear still has full power; the cut starts with the next one.
    if (shift_timer_ > 0) {
        shift_timer_ -= dt;
        shiftPower = 0;
        if (shift_timer_ <= 0) shiftPower = 100;
        return;
    }
    shiftPower = 100;
    if (!automaticGear || isReversing || gears == 0) return;
    // Shifting up also needs throttle, so a coasting car does not climb through the gears.
    // Shifting down needs none and takes half the delay.
    if (engineRPM > gearShiftUpRPM && currentGear < gears - 1 && throttleInput > 0.1f) {
        ++currentGear;
        shift_timer_ = gearShiftingDelay;
    } else if (engineRPM < gearShiftDownRPM && currentGear > 0) {
        --currentGear;
        shift_timer_ = gearShiftingDelay * 0.5f;
    }
}

void CarController::apply_wheels(float dt) {
    const float kmh = speed;
    const float ratio = isReversing ? reverseRatio
                        : (currentGear < static_cast<int>(gearRatios.size()) ? gearRatios[currentGear] : 1.0f);
    float driven_rpm = 0;
    int driven_n = 0;
    for (size_t i = 0; i < wheels.size(); ++i)
        if (WheelCollider* w = wheel(i); w && driven(i)) {
            driven_rpm += std::abs(w->rpm());
            ++driven_n;
        }
    // The mean of the driven wheels' rpm without sign, so reversing also gives positive revs; with
    // no driven wheel it is 0 and nothing is divided.
    driven_rpm = driven_n ? driven_rpm / driven_n : 0;
    // The engine follows the wheels through the gearbox, never below idle while it runs.
    const float pedal = isReversing ? brakeInput : throttleInput;
    // Wheels at 300 rpm with ratio 3 and finalRatio 4 ask for 3600 engine rpm.
    const float wheel_engine = driven_rpm * ratio * finalRatio;
    const float free_rev = lerp(minEngineRPM, maxEngineRPM * 0.8f, pedal);
    // During a shift the engine may rev up to what the pedal asks; otherwise the wheels alone set
    // it. Switched off, it runs down to 0.
    const float target = engineRunning ? std::clamp(std::max(wheel_engine, shiftPower > 0 ? 0.0f : free_rev), minEngineRPM, maxEngineRPM) : 0;
    // Revs change by at most 20000 per second, which is 400 in a step of 0.02 s.
    engineRPM = move_towards(engineRPM, target, 20000 * dt);
    if (AudioSource* hum = engineSound.get()) {
        // 0 at minimum revs and 1 at maximum, for a pitch from 0.6 to 2.0. The divisor is at least
        // 1, so equal limits do not divide by zero.
        const float revs = clamp01((engineRPM - minEngineRPM) / std::max(1.0f, maxEngineRPM - minEngineRPM));
        hum->pitch = 0.6f + 1.4f * revs;
        const bool turning = engineRunning && engineRPM > 0;
        if (turning && !hum->isPlaying() && hum->is_active_and_enabled()) hum->Play();
        else if (!turning && hum->isPlaying()) hum->Stop();
    }

    float drive = 0;
    // The driven_n test also guards the division below.
    if (engineRunning && !NGear && shiftPower > 0 && kmh < maxspeed && driven_n > 0) {
        const float boost = 1 + boostMultiplier * std::clamp(boostInput, 0.0f, 1.0f);
        // The torque is shared equally: 300 at the engine, ratio 3, finalRatio 4, full pedal, no
        // boost and two driven wheels give 1800 each.
        drive = torque_at(engineRPM) * ratio * finalRatio * pedal * boost / driven_n;
        if (engineRPM >= maxEngineRPM) drive = 0;  // the limiter
        if (isReversing) drive = -drive;
    }
    // While reversing the throttle brakes; going forward the brake does.
    const float brake = (isReversing ? throttleInput : brakeInput) * brakeTorque;
    const float hand = handbrakeInput * handbrakeTorque;

    // Full lock narrows with speed; the wheels turn toward it at a steady rate.
    const float lock = lerp(steerAngle, highspeedsteerAngle, kmh / std::max(1.0f, highspeedsteerAngleAtspeed));
    // With a lock of 30, half steer aims at 15 degrees; a steerSpeed of 100 moves 2 degrees nearer
    // in a step of 0.02 s.
    steer_ = move_towards(steer_, std::clamp(steerInput, -1.0f, 1.0f) * lock, steerSpeed * dt);
    for (size_t i = 0; i < wheels.size(); ++i) {
        WheelCollider* w = wheel(i);
        if (!w) continue;
        w->set_motor_torque(driven(i) ? drive : 0);
        w->set_brake_torque(brake + (i >= 2 ? hand : 0));
        if (i < 2) w->set_steer_angle(steer_);
    }
}

void CarController::anti_roll(size_t left, size_t right) {
    WheelCollider* l = wheel(left);
    WheelCollider* r = wheel(right);
    Rigidbody* rb = rigid_.get();
    // A sleeping car's springs do not move: what the bar would push, the step would take back.
    if (!l || !r || !rb || rb->IsSleeping()) return;
    // Tells how far the spring is extended: 0 fully pressed in, 1 fully out. A wheel off the
    // ground counts as 1.
    auto travel = [](WheelCollider* w, bool& grounded) {
        grounded = w->is_grounded();
        if (!grounded) return 1.0f;
        Vec3 pos;
        Quat rot;
        w->GetWorldPose(pos, rot);
        const float drop = w->transform()->inverse_transform_point(pos).y;  // negative: extended
        return std::clamp(-drop / std::max(0.01f, w->suspension_distance()), 0.0f, 1.0f);
    };
    bool gl = false, gr = false;
    const float tl = travel(l, gl), tr = travel(r, gr);
    // Travel of 0.8 on the left and 0.3 on the right with antiRoll 5000 gives 2500: the body is
    // pushed down at the left wheel and up at the right, against the roll. A wheel in the air gets
    // no push.
    const float force = (tl - tr) * antiRoll;
    const Vec3 up = transform()->up();
    if (gl) rb->AddForceAtPosition(up * -force, l->transform()->position());
    if (gr) rb->AddForceAtPosition(up * force, r->transform()->position());
}

void CarController::check_upside_down(float dt) {
    // An up.y below 0.1 means tipped by more than about 84 degrees, so lying on a side counts too.
    // One step outside these conditions starts the time again from 0.
    const bool on_roof = transform()->up().y < 0.1f && speed < 3;
    upsideDownTime = on_roof ? upsideDownTime + dt : 0;
    if (upsideDownTime > resetTime) ResetCar();
}

void CarController::ResetCar() {
    Transform* t = transform();
    // Only the heading is kept; pitch and roll are dropped. The lift of 1.5 gives the body room to
    // turn over.
    const float yaw = euler_angles(t->rotation()).y;
    t->set_position(t->position() + Vec3(0, 1.5f, 0));
    t->set_rotation(euler(0, yaw, 0));
    if (Rigidbody* rb = rigid_.get()) {
        rb->set_velocity(Vec3(0));
        rb->set_angular_velocity(Vec3(0));
    }
    // Cleared so that the next step does not reset the car again.
    upsideDownTime = 0;
    log_info("CarController: '{}' put back on its wheels", object_name());
}

void CarController::FixedUpdate() {
    if (!drivable_) return;
    Rigidbody* rb = rigid_.get();
    if (!rb) return;
    const float dt = Time::fixed_delta_time();
    // Cleaned values are written back to the fields, since the gearbox and the wheels read them
    // from there. Boost and steering are only made finite here; apply_wheels clamps them.
    throttleInput = std::clamp(finite_or(throttleInput, 0), 0.0f, 1.0f);
    brakeInput = std::clamp(finite_or(brakeInput, 0), 0.0f, 1.0f);
    handbrakeInput = std::clamp(finite_or(handbrakeInput, 0), 0.0f, 1.0f);
    boostInput = finite_or(boostInput, 0);
    steerInput = finite_or(steerInput, 0);
    const Vec3 v = rb->velocity();
    speed = glm::length(v) * 3.6f;
    // The gearbox needs the signed speed along the heading to tell rolling forward from back,
    // which `speed` cannot show.
    gearbox(dt, glm::dot(v, transform()->forward()));
    apply_wheels(dt);
    anti_roll(0, 1);
    anti_roll(2, 3);
    check_upside_down(dt);
    // Called last, so the listener sees the state after this step's forces and any reset.
    if (on_physics_step) on_physics_step();
}

}  // namespace qn
