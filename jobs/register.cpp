#include "jobs/register.hpp"

#include "jobs/loader/Load_Garbage_mission.hpp"
#include "jobs/pizza/Pizza.hpp"
#include "jobs/pizza/Pizzeria.hpp"
#include "jobs/school/Driving_Cone.hpp"
#include "jobs/school/Driving_School_exam.hpp"
#include "jobs/school/Driving_School_room.hpp"

namespace qn {

void register_jobs_classes() {
    auto& r = ClassRegistry::instance();
    r.add<Load_Garbage_mission>("Load_Garbage_mission");
    r.add<Pizzeria>("Pizzeria");
    r.add<Pizza>("Pizza");
    r.add<Driving_School_room>("Driving_School_room");
    r.add<Driving_School_exam>("Driving_School_exam");
    r.add<Driving_Cone>("Driving_Cone");
}

}  // namespace qn
