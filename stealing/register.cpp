#include "stealing/register.hpp"

#include "platform/engine/Binding.hpp"
#include "stealing/dealer/Load_Steal_mission.hpp"
#include "stealing/run/Mission_stealing.hpp"
#include "stealing/run/Ray_poiner.hpp"
#include "stealing/run/Steal_noise.hpp"
#include "stealing/run/Warp_Room_stealing.hpp"

namespace qn {

void register_stealing_classes() {
    auto& r = ClassRegistry::instance();
    r.add<Load_Steal_mission>("Load_Steal_mission");
    r.add<Mission_stealing>("Mission_stealing");
    r.add<Ray_poiner>("Ray_poiner");
    r.add<Steal_noise>("Steal_noise");
    r.add<Warp_Room_stealing>("Warp_Room_stealing");
}

}  // namespace qn
