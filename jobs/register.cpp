#include "jobs/register.hpp"

#include "jobs/fire/FireFighter_mission.hpp"
#include "jobs/fire/FireFighter_waterControl.hpp"
#include "jobs/gym/Gym.hpp"
#include "jobs/hotel/Hotel.hpp"
#include "jobs/loader/Load_Garbage_mission.hpp"

namespace qn {

void register_jobs_classes() {
    auto& r = ClassRegistry::instance();
    r.add<Load_Garbage_mission>("Load_Garbage_mission");
    r.add<Gym>("Gym");
    r.add<Hotel>("Hotel");
    r.add<FireFighter_mission>("FireFighter_mission");
    r.add<FireFighter_waterControl>("FireFighter_waterControl");
}

}  // namespace qn
