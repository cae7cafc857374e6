#pragma once
// The vehicle kit's wheel-collider car: an engine turning between its minimum and maximum rpm along a
// torque curve, an automatic gearbox (neutral, gears, reverse), throttle, brake, handbrake and boost
// inputs, steering that eases off with speed, anti-roll bars, and a reset when it lies on its roof.
// The inputs are set by its users (the player's driving, a script); it reads no device itself.
//
// Per physics step: gearbox, engine, wheel torques, steering, anti-roll, upside-down check, then the
// step hook (the game's own additions read their inputs there).
#include "platform/engine/Component.hpp"

#include <functional>
#include <vector>

namespace qn {

class AudioSource;

class Rigidbody;
class SpriteRenderer;
class WheelCollider;

class CarController : public Component {
 public:
    static void bind(Binder<CarController>& b);

    // Wheels: front left, front right, rear left, rear right (more rear wheels may follow).
    std::vector<Ref<WheelCollider>> wheels;
    int wheelDrive = 1;  // 0 front, 1 rear, 2 all wheels

    // Engine.
    float minEngineRPM = 900;
    float maxEngineRPM = 6500;
    float engineTorque = 160;   // newton metres at the curve's peak
    float peakTorqueRPM = 4200;
    float maxspeed = 200;       // km/h; no drive above
    float boostMultiplier = 0.35f;  // extra torque at full boost

    // Gearbox.
    std::vector<float> gearRatios{3.4f, 2.1f, 1.45f, 1.1f, 0.88f};
    float finalRatio = 3.6f;
    float reverseRatio = 3.3f;
    float gearShiftUpRPM = 6000;
    float gearShiftDownRPM = 2600;
    float gearShiftingDelay = 0.3f;  // seconds without drive while shifting
    bool automaticGear = true;

    // Brakes and steering.
    float brakeTorque = 800;        // per wheel at full brake
    float handbrakeTorque = 4000;   // per rear wheel
    float steerAngle = 35;          // degrees at full lock, standing still
    float highspeedsteerAngle = 8;  // degrees at full lock from this speed on
    float highspeedsteerAngleAtspeed = 130;
    float steerSpeed = 120;         // degrees per second the wheels turn toward their target
    float antiRoll = 6000;          // newtons per unit of travel difference

    // Inputs, 0 to 1 (steer -1 to 1).
    float throttleInput = 0;
    float brakeInput = 0;
    float handbrakeInput = 0;
    float boostInput = 0;
    float steerInput = 0;

    // State.
    bool engineRunning = true;
    bool canControl = false;     // the player drives it
    bool useDashboard = false;   // it feeds the dashboard while the player drives
    bool isReversing = false;
    bool NGear = false;          // neutral
    int currentGear = 0;         // 0 is first gear
    float engineRPM = 0;
    float speed = 0;             // km/h, never negative
    float shiftPower = 100;      // 0 while a shift cuts the drive, 100 with the drive back
    float upsideDownTime = 0;
    float resetTime = 3;         // seconds on its roof, nearly still, before it is put back on its wheels

    // Scripted drive: player input is ignored; forward or hold on the handbrake.
    bool isAI_control = false;
    bool isAI_forward = false;

    // Light sprites and their glows; all off until the first light update.
    std::vector<Ref<SpriteRenderer>> brakeLights;
    std::vector<Ref<SpriteRenderer>> gabariteLights;
    std::vector<Ref<SpriteRenderer>> reverseLights;
    Ref<SpriteRenderer> stop_blob;
    Ref<SpriteRenderer> reverse_blob;
    // The engine's hum: playing while the engine turns, its pitch rising with the revs (0.6 at idle to
    // 2 at the top of the range).
    Ref<AudioSource> engineSound;

    // Called at the end of every physics step of the controller.
    std::function<void()> on_physics_step;

    void Awake() override;
    void FixedUpdate() override;

    // The scripted inputs, once, whether or not the engine runs.
    void AI_control();
    // The inputs of a car nobody drives: held on the handbrake.
    void hold();
    // Brake, side and reversing lights from the present inputs; the glows come on brighter the further
    // `hour` (0 to 24) lies from noon.
    void update_lights(float hour);

    void KillOrStartEngine();
    void KillEngine() { engineRunning = false; }
    void StartEngine() { engineRunning = true; }
    bool has_wheels() const { return drivable_; }
    // The front-left wheel's rpm, 0 without one.
    float front_left_rpm() const;
    // Torque of the engine at `rpm` along its curve (newton metres).
    float torque_at(float rpm) const;
    // Puts the car back on its wheels where it stands, facing where it faced.
    void ResetCar();

 private:
    WheelCollider* wheel(size_t i) const;
    bool driven(size_t i) const;
    void gearbox(float dt, float forward_speed);
    void apply_wheels(float dt);
    void anti_roll(size_t left, size_t right);
    void check_upside_down(float dt);

    Ref<Rigidbody> rigid_;
    bool drivable_ = false;
    bool warned_ = false;
    float shift_timer_ = 0;
    float steer_ = 0;  // the wheels' present angle
};

}  // namespace qn
