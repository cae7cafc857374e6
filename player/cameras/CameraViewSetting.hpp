#pragma once
// How the vehicle camera follows one vehicle; each rig holds one and hands it to the camera.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Transform.hpp"

#include <vector>

namespace qn {

struct CameraViewSetting {
    std::vector<Ref<Transform>> cameraViews;
    float smooth = 0.2f;
    float distance = 5;
    float height = 1;
    float Angle = 20;
    float FOV_multipler = 1;
    float rotationDamping = 3;  // overwritten from speed with useSmoothRotation
    float heightDamping = 2;
    float heightOffset = 0.75f;
    bool useSmoothRotation = true;

    static void bind(RecordBinder<CameraViewSetting>& b);
};

}  // namespace qn
