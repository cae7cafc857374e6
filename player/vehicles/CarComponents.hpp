#pragma once
// The rig of a drivable car: its door handles and seats, boarding camera points, the door-path points,
// the follow-camera settings, the body material, the fuel record, and the non-player driver model it
// seats. The handle triggers sit two levels below the rig.
#include "platform/engine/Component.hpp"
#include "player/cameras/CameraViewSetting.hpp"
#include "player/vehicles/Fuel_data.hpp"

#include <vector>

namespace qn {

class AudioClip;
class Material;

class CarComponents : public Component {
 public:
    static void bind(Binder<CarComponents>& b);

    bool isTaxi = false;
    Ref<Transform> handleTrigger;
    Ref<Transform> handleTrigger_right;
    Ref<Transform> getIn_trigger;
    Ref<Transform> sitPoint;
    Ref<Transform> sitPoint_right;
    Ref<Transform> driver;
    Ref<Transform> camera_get_in_left;
    Ref<Transform> camera_get_in_right;
    std::vector<Ref<AudioClip>> deathSoundClips;
    CameraViewSetting cameraViewSetting;
    std::vector<Ref<Transform>> path_points;  // front-left, front-right, rear-right, rear-left, left door, right door
    Ref<Material> material_car;
    bool driving = true;
    Fuel_data fuel_data;

    void EnableSitTriggers(bool on);

    void Awake() override;
    void Start() override;
    void Update() override;
};

}  // namespace qn
