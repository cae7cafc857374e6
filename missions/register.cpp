#include "missions/register.hpp"

#include "missions/Mission_manager_story.hpp"
#include "missions/Story_opening.hpp"
#include "missions/Target_track.hpp"
#include "missions/zorl_start.hpp"

namespace qn {

void register_missions_classes() {
    auto& r = ClassRegistry::instance();
    r.add<Mission_manager_story>("Mission_manager_story");
    r.add<zorl_start>("zorl_start");
    r.add<Target_track>("Target_track");
    r.add<Story_opening>("Story_opening");
}

}  // namespace qn
