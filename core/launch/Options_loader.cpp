/*
 * Reads the stored density once, at start; without a spawner on the object it does nothing.
 */
#include "core/launch/Options_loader.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/traffic/TrafficSpawner.hpp"

namespace qn {

void Options_loader::Start() {
    if (auto* spawner = get_component<TrafficSpawner>()) spawner->set_vehicle_amount(Prefs::get_int("option_traf_dencity"));
}

}  // namespace qn
