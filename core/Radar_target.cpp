/*
 * Sends a mark's id_radar to the main camera object as a show or hide message, and does nothing
 * while the mark is unregistered or there is no main camera.
 */
#include "core/Radar_target.hpp"

#include "platform/engine/App.hpp"

namespace qn {

void Radar_target::bind(Binder<Radar_target>& b) {
    b.op("Enable", &Radar_target::Enable);
    b.op("Disable_non_deactive", &Radar_target::Disable_non_deactive);
}

void Radar_target::Enable() {
    if (!registered_) return;
    if (GameObject* cam = game_object()->app().main_camera_object())
        cam->send_message("Unhide_Radar_Target", id_radar, SendMode::Optional);
}

void Radar_target::Disable_non_deactive() {
    if (!registered_) return;
    if (GameObject* cam = game_object()->app().main_camera_object())
        cam->send_message("Hide_Radar_Target", id_radar, SendMode::Optional);
}

}  // namespace qn
