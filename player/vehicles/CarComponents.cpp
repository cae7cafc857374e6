/*
 * Holds a car rig's references and runs its per-frame driver update. Awake reports gaps in a
 * single log line without stopping the component, Start adapts the rig of a taxi, and Update
 * passes the driver model, seat and handle to the rig-driver code shared with bikes.
 */
#include "player/vehicles/CarComponents.hpp"

#include "platform/audio/AudioClip.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/Material.hpp"
#include "player/vehicles/RigDriver.hpp"

namespace qn {

void CarComponents::bind(Binder<CarComponents>& b) {
    b.field("isTaxi", &CarComponents::isTaxi);
    b.field("handleTrigger", &CarComponents::handleTrigger);
    b.field("handleTrigger_right", &CarComponents::handleTrigger_right);
    b.field("getIn_trigger", &CarComponents::getIn_trigger);
    b.field("sitPoint", &CarComponents::sitPoint);
    b.field("sitPoint_right", &CarComponents::sitPoint_right);
    b.field("driver", &CarComponents::driver);
    b.field("camera_get_in_left", &CarComponents::camera_get_in_left);
    b.field("camera_get_in_right", &CarComponents::camera_get_in_right);
    b.field("deathSoundClips", &CarComponents::deathSoundClips);
    b.field("cameraViewSetting", &CarComponents::cameraViewSetting);
    b.field("path_points", &CarComponents::path_points);
    b.field("material_car", &CarComponents::material_car);
    b.field("driving", &CarComponents::driving);
    b.field("fuel_data", &CarComponents::fuel_data);
    b.op("EnableSitTriggers", &CarComponents::EnableSitTriggers);
}

void CarComponents::Awake() {
    // The vehicle entry and the door path rely on these; say what is missing once, up front.
    std::string missing;
    // Builds one comma-separated list, so a car lacking a handle and a seat logs "handleTrigger,
    // sitPoint" once instead of two errors.
    auto need = [&](const Ref<Transform>& t, const char* name) {
        if (!t) missing += missing.empty() ? name : std::string(", ") + name;
    };
    need(handleTrigger, "handleTrigger");
    need(handleTrigger_right, "handleTrigger_right");
    need(sitPoint, "sitPoint");
    need(sitPoint_right, "sitPoint_right");
    size_t points = 0;
    // Only filled slots count: six entries with one empty give 5, and path_points is reported.
    for (auto& p : path_points) points += p ? 1 : 0;
    if (points < 6) missing += missing.empty() ? "path_points" : ", path_points";
    if (!missing.empty()) log_error("CarComponents on '{}': missing {}", object_name(), missing);
}

void CarComponents::Start() {
    // A taxi's handleTrigger object is switched off, but the reference stays set, so Update still
    // passes it on.
    if (isTaxi)
        if (Transform* h = handleTrigger.get()) h->game_object()->set_active(false);
}

void CarComponents::Update() {
    update_rig_driver(driver, driving, sitPoint.get(), handleTrigger.get(), deathSoundClips);
}

// Switches the whole getIn_trigger object; without one the call does nothing.
void CarComponents::EnableSitTriggers(bool on) {
    if (Transform* t = getIn_trigger.get()) t->game_object()->set_active(on);
}

}  // namespace qn
