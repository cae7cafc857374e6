#include "player/register.hpp"

#include "player/AngarCamera.hpp"
#include "player/CarControl.hpp"
#include "player/DashboardInputs.hpp"
#include "player/IK_Manager.hpp"
#include "player/PlayerCamera.hpp"
#include "player/ThirdPersonCharacter.hpp"
#include "player/ThirdPersonUserControl.hpp"
#include "player/VehicleCamera.hpp"

namespace qn {

void register_player_classes() {
    auto& r = ClassRegistry::instance();
    r.add<ThirdPersonCharacter>("ThirdPersonCharacter");
    r.add<CarControl>("CarControl");
    r.add<ThirdPersonUserControl>("ThirdPersonUserControl");
    r.add<PlayerCamera>("PlayerCamera");
    r.add<AngarCamera>("AngarCamera");
    r.add<VehicleCamera>("VehicleCamera");
    r.add<DashboardInputs>("DashboardInputs");
    r.add<IK_Manager>("IK_Manager");
}

}  // namespace qn
