/*
 * Adds the component classes of stealing and the police to the one shared ClassRegistry, pairing
 * each C++ type with the text name it is registered under. The function returns nothing: its whole
 * effect stays in that registry.
 */
#include "stealing/register.hpp"

#include "platform/engine/Binding.hpp"
#include "stealing/dealer/Load_Steal_mission.hpp"
#include "stealing/locks/Breaking_lock.hpp"
#include "stealing/locks/Breaking_scroll_lock.hpp"
#include "stealing/locks/Hacking.hpp"
#include "stealing/locks/Ray_trigger_breaking_lock.hpp"
#include "stealing/police/Police_Movement_AI.hpp"
#include "stealing/police/Police_victim.hpp"
#include "stealing/police/Ticket_system.hpp"
#include "stealing/police/Wasted.hpp"
#include "stealing/run/Mission_stealing.hpp"
#include "stealing/run/Ray_poiner.hpp"
#include "stealing/run/Steal_noise.hpp"
#include "stealing/run/Warp_Room_stealing.hpp"
#include "stealing/tutorials/Tuttorial_signalling_code.hpp"
#include "stealing/tutorials/Tuttorial_steal.hpp"

namespace qn {

// The strings are keys, so odd spellings such as Ray_poiner or Tuttorial_steal must stay as they
// are: changing one here alone would break whatever looks the class up by name. A new component of
// this group needs its header included above and a line of its own here.
void register_stealing_classes() {
    auto& r = ClassRegistry::instance();
    r.add<Load_Steal_mission>("Load_Steal_mission");
    r.add<Mission_stealing>("Mission_stealing");
    r.add<Ray_poiner>("Ray_poiner");
    r.add<Steal_noise>("Steal_noise");
    r.add<Warp_Room_stealing>("Warp_Room_stealing");
    r.add<Breaking_lock>("Breaking_lock");
    r.add<Breaking_scroll_lock>("Breaking_scroll_lock");
    r.add<Hacking>("Hacking");
    r.add<Ray_trigger_breaking_lock>("Ray_trigger_breaking_lock");
    r.add<Ticket_system>("Ticket_system");
    r.add<Police_Movement_AI>("Police_Movement_AI");
    r.add<Police_victim>("Police_victim");
    r.add<Wasted>("Wasted");
    r.add<Tuttorial_signalling_code>("Tuttorial_signalling_code");
    r.add<Tuttorial_steal>("Tuttorial_steal");
}

}  // namespace qn
