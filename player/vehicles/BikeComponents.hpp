#pragma once
// The rig of a two-wheeler: its mounting points (three levels below the rig), seat, grip and foot
// points, approach points, follow-camera settings and the non-player rider it seats.
#include "platform/engine/Component.hpp"
#include "player/cameras/CameraViewSetting.hpp"

#include <vector>

namespace qn {

class AudioClip;

class BikeComponents : public Component {
 public:
    static void bind(Binder<BikeComponents>& b);

    Ref<Transform> handleTrigger;
    Ref<Transform> handleTriggerRight;
    Ref<Transform> sitPoint;
    Ref<GameObject> get_in_trigger;
    Ref<Transform> driver;
    std::vector<Ref<AudioClip>> deathSoundClips;
    bool driving = true;
    CameraViewSetting cameraViewSetting;
    std::vector<Ref<Transform>> IK_points;  // left hand, right hand, left foot, right foot
    std::vector<Ref<Transform>> path_points;

    void Awake() override;
    void Update() override;
};

}  // namespace qn
