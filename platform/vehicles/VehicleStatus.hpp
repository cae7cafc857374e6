#pragma once
// Who has a kit vehicle: nobody (engine off or left running), a traffic driver, or the player.

namespace qn {

enum class VehicleStatus { EmptyEngineOff = 0, EmptyEngineOn = 1, AIDriven = 2, PlayerDriven = 3 };

}  // namespace qn
