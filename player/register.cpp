#include "player/register.hpp"

#include "player/AngarCamera.hpp"
#include "player/BikeComponents.hpp"
#include "player/CarComponents.hpp"
#include "player/CarControl.hpp"
#include "player/CarGameControl.hpp"
#include "player/DashboardInputs.hpp"
#include "player/Deformation.hpp"
#include "player/DriveVehicle.hpp"
#include "player/Enabler_lights.hpp"
#include "player/IK_Manager.hpp"
#include "player/Parking_manager.hpp"
#include "player/PlayerCamera.hpp"
#include "player/ThirdPersonCharacter.hpp"
#include "player/ThirdPersonUserControl.hpp"
#include "player/VehicleCamera.hpp"

namespace qn {

void register_player_classes() {
    auto& r = ClassRegistry::instance();
    r.add<ThirdPersonCharacter>("ThirdPersonCharacter");
    r.add<CarControl>("CarControl");
    r.add<Parking_manager>("Parking_manager");
    r.add<Deformation>("Deformation");
    r.add<Enabler_lights>("Enabler_lights");
    r.add<ThirdPersonUserControl>("ThirdPersonUserControl");
    r.add<PlayerCamera>("PlayerCamera");
    r.add<AngarCamera>("AngarCamera");
    r.add<VehicleCamera>("VehicleCamera");
    r.add<DashboardInputs>("DashboardInputs");
    r.add<IK_Manager>("IK_Manager");
    r.add<CarComponents>("CarComponents");
    r.add<BikeComponents>("BikeComponents");
    r.add<CarGameControl>("CarGameControl");
    r.add<DriveVehicle>("DriveVehicle");
}

}  // namespace qn
