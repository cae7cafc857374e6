/*
 * Drives a traffic car's wheels from two sides: Update handles speed, drag, gears, sound and rear
 * braking each frame, while OnAIUpdate arrives as a callback with steering, brake and throttle.
 * Both write torques to the same wheel colliders, so the later call wins. Speed and CurrentGear,
 * refreshed in Update, feed the callback's motor torque. Awake must fetch the components before
 * Start hooks the callbacks.
 */
#include "player/vehicles/CarControl.hpp"

#include "platform/audio/AudioSource.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/WheelCollider.hpp"
#include "platform/traffic/LaneNavigation.hpp"
#include "platform/traffic/TrafficDriver.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

void CarControl::bind(Binder<CarControl>& b) {
    b.field("Wheel_coll", &CarControl::Wheel_coll);
    b.field("Wheel_Mesh", &CarControl::Wheel_Mesh);
    b.field("GearRatio", &CarControl::GearRatio);
    b.field("EngineTorque", &CarControl::EngineTorque);
    b.field("MaxEngineRPM", &CarControl::MaxEngineRPM);
    b.field("MinEngineRPM", &CarControl::MinEngineRPM);
    b.field("SteerAngle", &CarControl::SteerAngle);
    b.field("maxSpeed", &CarControl::maxSpeed);
    b.field("Speed", &CarControl::Speed);
    b.field("brake", &CarControl::brake);
    b.field("brakeTorque", &CarControl::brakeTorque);
    b.field("steering", &CarControl::steering);
    b.field("inputSteer", &CarControl::inputSteer);
    b.field("RotationValue", &CarControl::RotationValue);
    b.field("motorInput", &CarControl::motorInput);
    b.field("EngineRPM", &CarControl::EngineRPM);
    b.field("upSideAI", &CarControl::upSideAI);
    b.field("controlsEnabled", &CarControl::controlsEnabled);
    b.field("CurrentGear", &CarControl::CurrentGear);
    b.field("COM", &CarControl::COM);
    b.field("engine_audio", &CarControl::engine_audio);
    b.op("OnAIUpdate", &CarControl::OnAIUpdate);
    b.op("ShiftGears", &CarControl::ShiftGears);
}

// Gives null for an index past the list as well as for an empty slot, so callers test the result.
WheelCollider* CarControl::wheel(size_t i) const { return i < Wheel_coll.size() ? Wheel_coll[i].get() : nullptr; }

float CarControl::wheel_rpm(size_t i) const {
    const WheelCollider* w = wheel(i);
    return w ? w->rpm() : 0;
}

// Callers divide by this, hence the finite and non-zero tests with 1 as the fallback. The range is
// tested before the list is indexed, and the flag keeps a bad gear from logging every frame.
float CarControl::ratio() {
    const bool ok = CurrentGear >= 0 && static_cast<size_t>(CurrentGear) < GearRatio.size() &&
                    std::isfinite(GearRatio[CurrentGear]) && GearRatio[CurrentGear] != 0;
    if (ok) return GearRatio[CurrentGear];
    if (!bad_ratio_logged_)
        log_warning("CarControl on '{}': gear {} has no usable ratio; driving with 1", object_name(), CurrentGear);
    bad_ratio_logged_ = true;
    return 1;
}

void CarControl::Awake() {
    myTransform = transform();
    my_rigid = get_component<Rigidbody>();
    trafficAI = get_component<TrafficDriver>();
    navigation = get_component<LaneNavigation>();
}

// The callbacks capture a Ref and look it up on each call instead of holding a bare this, so a
// call that finds the car gone does nothing. Calling this again just sets both callbacks anew.
void CarControl::attach_driver() {
    TrafficDriver* ai = trafficAI.get();
    if (!ai) return;
    Ref<CarControl> self(this);
    ai->set_steering_callback([self](float s, float b, float t, bool up) {
        if (CarControl* c = self.get()) c->OnAIUpdate(s, b, t, up);
    });
    ai->set_speed_query([self](float& v) {
        if (CarControl* c = self.get()) c->UpdateCarSpeed(v);
    });
}

void CarControl::set_center_of_mass() {
    Rigidbody* rb = my_rigid.get();
    Transform* com = COM.get();
    if (rb && com) rb->set_center_of_mass(com->local_position());
}

// Arms the one-time branch in Update through upSideAI. Without a traffic driver the front wheels
// are braked before the first Update.
void CarControl::Start() {
    if (trafficAI) {
        attach_driver();
    } else {
        for (size_t i = 0; i < 2; ++i)
            if (WheelCollider* w = wheel(i)) w->set_brake_torque(100);
    }
    set_center_of_mass();
    upSideAI = true;
    controlsEnabled = false;
}

// With the default ratios, 800 wheel rpm in gear 0 is 3448 engine rpm, over 3000; gear 1 gives
// 2168 and is taken. At 900 wheel rpm in gear 5 the engine turns 837, under 1000; gear 4 gives
// 1017 and is taken. When no ratio fits, as at standstill, the current gear stays.
int CarControl::shifted_gear(int current, float engine_rpm, float wheel_rpm, const std::vector<float>& ratios,
                             float min_rpm, float max_rpm) {
    const int gears = static_cast<int>(ratios.size());
    int gear = current;
    if (engine_rpm >= max_rpm) {
        for (int i = 0; i < gears; ++i) {
            if (wheel_rpm * ratios[i] < max_rpm) {
                gear = i;
                break;
            }
        }
    }
    // Tested on the rpm before the shift, as the gearbox has always done.
    if (engine_rpm <= min_rpm) {
        for (int j = gears - 1; j >= 0; --j) {
            if (wheel_rpm * ratios[j] > min_rpm) {
                gear = j;
                break;
            }
        }
    }
    return gear;
}

void CarControl::ShiftGears() {
    CurrentGear = shifted_gear(CurrentGear, EngineRPM, wheel_rpm(0), GearRatio, MinEngineRPM, MaxEngineRPM);
}

void CarControl::Update() {
    // Read once: every car runs this every frame.
    WheelCollider* const wheels[4] = {wheel(0), wheel(1), wheel(2), wheel(3)};
    Rigidbody* rb = my_rigid.get();
    const Vec3 v = rb ? rb->velocity() : Vec3(0);
    Speed = glm::length(v) * 3.6f;
    float drag = Speed / 300;
    // Uses the gear from before this frame's shift; the drive torque further down already uses the
    // new one.
    EngineRPM = (wheel_rpm(0) + wheel_rpm(1)) / 2 * ratio();
    drag = std::clamp(drag, 0.05f, 5.0f);
    if (rb) rb->set_drag(drag);
    for (size_t i = 0; i < 2 && i < Wheel_Mesh.size(); ++i) {
        Transform* mesh = Wheel_Mesh[i].get();
        WheelCollider* w = wheels[i];
        if (!mesh || !w) continue;
        // A far car's wheels keep their turn: writing it again would only move the wheel's children.
        const float angle = w->steer_angle();
        // mesh_steer_ starts as NAN, which equals nothing, so the first pass writes. Comparing the
        // mesh's rotation too catches a turn changed by other code.
        if (angle == mesh_steer_[i] && mesh->local_rotation() == mesh_turn_[i]) continue;
        mesh->set_local_rotation(euler(0, angle, 0));
        mesh_steer_[i] = angle;
        mesh_turn_[i] = mesh->local_rotation();
    }
    ShiftGears();
    if (AudioSource* a = engine_audio.get()) a->pitch = std::min(std::abs(Speed / (maxSpeed / 5)), 1.5f);

    const float drive = Speed > maxSpeed ? 0 : -(motorInput * EngineTorque / ratio());
    for (size_t i = 0; i < 2; ++i)
        if (WheelCollider* w = wheels[i]) w->set_motor_torque(drive);

    // Runs once each time upSideAI is set, since the flag is cleared inside; other frames take the
    // else branch and zero the motor input.
    if (trafficAI && upSideAI) {
        if (TrafficDriver* ai = trafficAI.get()) ai->set_enabled(true);
        if (LaneNavigation* nav = navigation.get()) nav->set_enabled(true);
        attach_driver();
        set_center_of_mass();
        upSideAI = false;
        for (size_t i = 0; i < 4; ++i)
            if (WheelCollider* w = wheels[i]) w->set_brake_torque(0);
    } else {
        motorInput = 0;
        inputSteer = 0;
        for (size_t i = 0; i < 4; ++i)
            if (WheelCollider* w = wheels[i]) w->set_brake_torque(100);
    }
    // Decided last, so for the rear pair this replaces the brake torque set just above.
    const float rear = (Speed > 20 && motorInput < 0) ? 100 : 0;
    for (size_t i = 2; i < 4; ++i)
        if (WheelCollider* w = wheels[i]) w->set_brake_torque(rear);
}

void CarControl::OnAIUpdate(float steering_in, float brake_in, float throttle, bool isUpSideDown) {
    (void)isUpSideDown;
    // A NaN would pass through clamp unchanged, so it becomes 0 first. An input of 0.5 steers 20
    // degrees.
    const float s = std::clamp(std::isfinite(steering_in) ? steering_in : 0.0f, -1.0f, 1.0f);
    for (size_t i = 0; i < 2; ++i)
        if (WheelCollider* w = wheel(i)) w->set_steer_angle(s * 40);
    const float b = brakeTorque * (std::isfinite(brake_in) ? brake_in : 0.0f);
    for (size_t i = 0; i < 2; ++i)
        if (WheelCollider* w = wheel(i)) w->set_brake_torque(b);
    // In gear 0 full throttle gives 500 / 4.31, about 116, on each wheel. From 50 km/h on only the
    // rear torque is cleared here; the front pair is left to Update.
    if (Speed < 50) {
        const float t = std::isfinite(throttle) ? throttle : 0.0f;
        const float motor = 500 / ratio() * t;
        for (size_t i = 0; i < 4; ++i)
            if (WheelCollider* w = wheel(i)) w->set_motor_torque(motor);
    } else {
        for (size_t i = 2; i < 4; ++i)
            if (WheelCollider* w = wheel(i)) w->set_motor_torque(0);
    }
    for (size_t i = 2; i < 4; ++i)
        if (WheelCollider* w = wheel(i)) w->set_brake_torque(b);
    // Jumps to 1 on a call with non-zero brake torque, then fades by 0.05 a call, reaching 0 after
    // about 20.
    brake = std::clamp(brake + (b != 0 ? 1.0f : -0.05f), 0.0f, 1.0f);
}

void CarControl::UpdateCarSpeed(float& carSpeed) {
    Rigidbody* rb = my_rigid.get();
    Transform* t = myTransform.get();
    // Turning the velocity into the car's space keeps its length; unlike Speed, the answer is not
    // scaled by 3.6 to km/h.
    localspeed = (rb && t) ? t->inverse_transform_direction(rb->velocity()) : Vec3(0);
    carSpeed = glm::length(localspeed);
}

}  // namespace qn
