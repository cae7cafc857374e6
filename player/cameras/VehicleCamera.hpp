#pragma once
// The camera that follows the driven vehicle, on the main-camera object: enabled exactly while the
// player sits in a car or on a two-wheeler. It trails the vehicle with speed-dependent damping, widens
// its view with speed, rolls with the sideways slide and swings to the front when reversing fast.
#include "core/hub/VehicleCameraLink.hpp"
#include "platform/engine/Component.hpp"
#include "player/cameras/CameraViewSetting.hpp"

namespace qn {

class Camera;
class Rigidbody;

class VehicleCamera : public VehicleCameraLink {
 public:
    static void bind(Binder<VehicleCamera>& b);

    Ref<Transform> target;
    CameraViewSetting camera_settings;
    int lineOfSightMask = 0;
    int Switch = 0;
    float minimumFOV = 50;
    float maximumFOV = 70;

    void Set_Target(Transform* t);
    // Follows the rig's own record from now on (while `owner`, the rig, lives), so the rig's changes
    // show and the speed-driven turn rate is written back into it. Without an owner, a copy is taken.
    void Set_Settings(CameraViewSetting& s, Component* owner = nullptr);
    float AdjustLineOfSight(Vec3 from, Vec3 direction);
    // The record in use: the rig's, or camera_settings.
    CameraViewSetting& settings();
    CameraViewSetting settings_in_use() const;
    void set_settings_in_use(const CameraViewSetting& s);
    float tilt() const { return tiltAngle; }

    void Start() override;
    void Update() override;
    void LateUpdate() override;

 private:
    Ref<Rigidbody> target_Rigidbody;
    Ref<Camera> cam;
    float tiltAngle = 0;
    CameraViewSetting* settings_ = nullptr;
    Ref<Component> settings_owner_;  // the rig whose record settings_ points into
};

}  // namespace qn
