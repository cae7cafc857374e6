/*
 * Publishes the bike rig's references by name, checks the essential ones once on waking, and then
 * hands the seated rider to the shared rig-driver update every frame. Awake only logs, so an
 * incomplete rig keeps running.
 */
#include "player/vehicles/BikeComponents.hpp"

#include "platform/audio/AudioClip.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "player/vehicles/RigDriver.hpp"

namespace qn {

void BikeComponents::bind(Binder<BikeComponents>& b) {
    b.field("handleTrigger", &BikeComponents::handleTrigger);
    b.field("handleTriggerRight", &BikeComponents::handleTriggerRight);
    b.field("sitPoint", &BikeComponents::sitPoint);
    b.field("get_in_trigger", &BikeComponents::get_in_trigger);
    b.field("driver", &BikeComponents::driver);
    b.field("deathSoundClips", &BikeComponents::deathSoundClips);
    b.field("driving", &BikeComponents::driving);
    b.field("cameraViewSetting", &BikeComponents::cameraViewSetting);
    b.field("IK_points", &BikeComponents::IK_points);
    b.field("path_points", &BikeComponents::path_points);
}

void BikeComponents::Awake() {
    if (!handleTrigger || !handleTriggerRight || !sitPoint)
        log_error("BikeComponents on '{}': missing a mounting point or the seat", object_name());
    // Counts slots, not filled references: four entries with one left empty still pass.
    if (IK_points.size() < 4) log_error("BikeComponents on '{}': needs four grip and foot points", object_name());
}

// The null stands where a car passes its handleTrigger.
void BikeComponents::Update() { update_rig_driver(driver, driving, sitPoint.get(), nullptr, deathSoundClips); }

}  // namespace qn
