#include "player/register.hpp"

#include "player/AngarCamera.hpp"
#include "player/CarControl.hpp"
#include "player/PlayerCamera.hpp"
#include "player/ThirdPersonCharacter.hpp"
#include "player/ThirdPersonUserControl.hpp"

namespace qn {

void register_player_classes() {
    auto& r = ClassRegistry::instance();
    r.add<ThirdPersonCharacter>("ThirdPersonCharacter");
    r.add<CarControl>("CarControl");
    r.add<ThirdPersonUserControl>("ThirdPersonUserControl");
    r.add<PlayerCamera>("PlayerCamera");
    r.add<AngarCamera>("AngarCamera");
}

}  // namespace qn
