/*
 * Enters the component classes of the jobs, from building and pizza to taxi and the driving
 * school, in the shared ClassRegistry. Each call pairs a C++ type with a text name, and here the
 * two are spelled alike. The name is a separate string, so renaming a class in C++ leaves its
 * registered name as it was until the string is changed too.
 */
#include "jobs/register.hpp"

#include "jobs/construction/Build_Element.hpp"
#include "jobs/construction/Build_Home.hpp"
#include "jobs/construction/Build_info.hpp"
#include "jobs/construction/Builder_AI.hpp"
#include "jobs/construction/Builder_LvL_1_1.hpp"
#include "jobs/construction/Builder_LvL_1_2.hpp"
#include "jobs/construction/Builder_LvL_1_3.hpp"
#include "jobs/construction/Builder_LvL_1_4.hpp"
#include "jobs/construction/Concrete_Mixer.hpp"
#include "jobs/construction/Generator.hpp"
#include "jobs/garbage/Garbage_car.hpp"
#include "jobs/fire/FireFighter_mission.hpp"
#include "jobs/fire/FireFighter_waterControl.hpp"
#include "jobs/gym/Gym.hpp"
#include "jobs/hotel/Hotel.hpp"
#include "jobs/loader/Load_Garbage_mission.hpp"
#include "jobs/pizza/Pizza.hpp"
#include "jobs/pizza/Pizzeria.hpp"
#include "jobs/school/Driving_Cone.hpp"
#include "jobs/school/Driving_School_exam.hpp"
#include "jobs/school/Driving_School_room.hpp"
#include "jobs/taxi/TaxiCall_UI.hpp"
#include "jobs/taxi/TaxiCall_manager.hpp"
#include "jobs/taxi/TaxiMoving.hpp"
#include "jobs/taxi/Taxi_Work.hpp"

namespace qn {

void register_jobs_classes() {
    auto& r = ClassRegistry::instance();
    // A new job component needs its header included above and a line of its own here. Records that
    // are bound through RecordBinder, such as Pizzeria_meal and Pizzeria_words, are plain structs
    // held inside other objects and are not added.
    r.add<Load_Garbage_mission>("Load_Garbage_mission");
    r.add<Generator>("Generator");
    r.add<Concrete_Mixer>("Concrete_Mixer");
    r.add<Build_Element>("Build_Element");
    r.add<Build_Home>("Build_Home");
    r.add<Build_info>("Build_info");
    r.add<Builder_LvL_1_1>("Builder_LvL_1_1");
    r.add<Builder_AI>("Builder_AI");
    r.add<Builder_LvL_1_2>("Builder_LvL_1_2");
    r.add<Builder_LvL_1_3>("Builder_LvL_1_3");
    r.add<Builder_LvL_1_4>("Builder_LvL_1_4");
    r.add<Pizzeria>("Pizzeria");
    r.add<Pizza>("Pizza");
    r.add<Driving_School_room>("Driving_School_room");
    r.add<Driving_School_exam>("Driving_School_exam");
    r.add<Driving_Cone>("Driving_Cone");
    r.add<Garbage_car>("Garbage_car");
    r.add<Gym>("Gym");
    r.add<Hotel>("Hotel");
    r.add<FireFighter_mission>("FireFighter_mission");
    r.add<FireFighter_waterControl>("FireFighter_waterControl");
    r.add<Taxi_Work>("Taxi_Work");
    r.add<TaxiCall_manager>("TaxiCall_manager");
    r.add<TaxiCall_UI>("TaxiCall_UI");
    r.add<TaxiMoving>("TaxiMoving");
}

}  // namespace qn
