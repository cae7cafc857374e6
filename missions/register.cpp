/*
 * Adds the component classes of the missions tree to the one shared class registry, each under a
 * string equal to its C++ class name; a further class needs both its include here and its own add
 * line.
 */
#include "missions/register.hpp"

#include "missions/contest/Competition_Eating.hpp"
#include "missions/contest/Competition_loader.hpp"
#include "missions/kit/Target_track.hpp"
#include "missions/story/Mission_0.hpp"
#include "missions/story/Mission_1.hpp"
#include "missions/story/Mission_manager_story.hpp"
#include "missions/story/zorl_start.hpp"
#include "missions/tutorials/First_day_pizza.hpp"
#include "missions/tutorials/Tut_Aims.hpp"
#include "missions/tutorials/Tut_sms_buy_home.hpp"

namespace qn {

// Registration fills the instance that ClassRegistry hands out, so nothing is returned.
void register_missions_classes() {
    auto& r = ClassRegistry::instance();
    r.add<Mission_manager_story>("Mission_manager_story");
    r.add<zorl_start>("zorl_start");
    r.add<Target_track>("Target_track");
    r.add<Mission_0>("Mission_0");
    r.add<Mission_1>("Mission_1");
    r.add<Competition_Eating>("Competition_Eating");
    r.add<Competition_loader>("Competition_loader");
    r.add<First_day_pizza>("First_day_pizza");
    r.add<Tut_Aims>("Tut_Aims");
    r.add<Tut_sms_buy_home>("Tut_sms_buy_home");
}

}  // namespace qn
