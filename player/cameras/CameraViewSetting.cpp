/*
 * Binds the follow settings of a vehicle camera to their key strings.
 */
#include "player/cameras/CameraViewSetting.hpp"

#include "platform/engine/GameObject.hpp"

namespace qn {

// Each key repeats its member's spelling, FOV_multipler included. Changing a string here changes
// the key the field is bound under, even though the member itself stays the same.
void CameraViewSetting::bind(RecordBinder<CameraViewSetting>& b) {
    b.field("cameraViews", &CameraViewSetting::cameraViews);
    b.field("smooth", &CameraViewSetting::smooth);
    b.field("distance", &CameraViewSetting::distance);
    b.field("height", &CameraViewSetting::height);
    b.field("Angle", &CameraViewSetting::Angle);
    b.field("FOV_multipler", &CameraViewSetting::FOV_multipler);
    b.field("rotationDamping", &CameraViewSetting::rotationDamping);
    b.field("heightDamping", &CameraViewSetting::heightDamping);
    b.field("heightOffset", &CameraViewSetting::heightOffset);
    b.field("useSmoothRotation", &CameraViewSetting::useSmoothRotation);
}

}  // namespace qn
