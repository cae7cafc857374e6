#pragma once
// The wheel controller of a traffic car: turns the traffic driver's steering, brake and throttle into
// wheel steer angles and torques, answers its speed query, shifts six gears by engine rpm, limits the
// speed, sets the air drag by speed and pitches the engine sound. Without a driver the car stands
// braked.
#include "platform/engine/Component.hpp"

#include <cmath>
#include <vector>

namespace qn {

class AudioSource;
class LaneNavigation;
class Rigidbody;
class TrafficDriver;
class WheelCollider;

class CarControl : public Component {
 public:
    static void bind(Binder<CarControl>& b);

    std::vector<Ref<WheelCollider>> Wheel_coll;  // 0 and 1 front (steered), 2 and 3 rear
    std::vector<Ref<Transform>> Wheel_Mesh;
    std::vector<float> GearRatio{4.31f, 2.71f, 1.88f, 1.41f, 1.13f, 0.93f};
    float EngineTorque = 600;
    float MaxEngineRPM = 3000;
    float MinEngineRPM = 1000;
    float SteerAngle = 10;
    float maxSpeed = 100;
    float Speed = 0;
    float brake = 0;
    float brakeTorque = 200;
    float steering = 0;
    float inputSteer = 0;
    float RotationValue = 0;
    float motorInput = 0;
    float EngineRPM = 0;
    bool upSideAI = false;
    bool controlsEnabled = false;
    int CurrentGear = 0;
    Ref<Transform> COM;
    Ref<AudioSource> engine_audio;

    void Awake() override;
    void Start() override;
    void Update() override;

    // The driver's steering callback, each of its physics steps.
    void OnAIUpdate(float steering, float brake, float throttle, bool isUpSideDown);
    // The driver's speed query: the length of the velocity in the car's own space.
    void UpdateCarSpeed(float& carSpeed);

    void ShiftGears();
    // Up to the lowest gear below the maximum rpm, then down to the highest above the minimum.
    static int shifted_gear(int current, float engine_rpm, float wheel_rpm, const std::vector<float>& ratios,
                            float min_rpm, float max_rpm);

 private:
    WheelCollider* wheel(size_t i) const;
    float wheel_rpm(size_t i) const;
    // The current gear's ratio; a missing or zero ratio (broken scene data) reads as 1.
    float ratio();
    void attach_driver();
    void set_center_of_mass();

    Vec2 Acc{0};
    Ref<Transform> resp;
    Ref<Transform> myTransform;
    Ref<Rigidbody> my_rigid;
    Ref<TrafficDriver> trafficAI;
    Ref<LaneNavigation> navigation;
    Vec3 localspeed{0};
    bool bad_ratio_logged_ = false;
    // The front wheels' drawn turn as last written: a turn that has not changed is not written again.
    float mesh_steer_[2] = {NAN, NAN};
    Quat mesh_turn_[2] = {Quat(1, 0, 0, 0), Quat(1, 0, 0, 0)};
};

}  // namespace qn
