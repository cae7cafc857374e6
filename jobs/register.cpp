#include "jobs/register.hpp"

#include "jobs/garbage/Garbage_car.hpp"
#include "jobs/loader/Load_Garbage_mission.hpp"

namespace qn {

void register_jobs_classes() {
    auto& r = ClassRegistry::instance();
    r.add<Load_Garbage_mission>("Load_Garbage_mission");
    r.add<Garbage_car>("Garbage_car");
}

}  // namespace qn
