/*
 * Registers each field of a training place under a string key, so that the engine's binding can
 * reach it by name. The keys are separate from the member names: when a member is renamed, keep
 * its string, or data that uses the old key no longer matches.
 */
#include "jobs/gym/GYM_place.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/scene/Template.hpp"

namespace qn {

void GYM_place::bind(RecordBinder<GYM_place>& b) {
    b.field("name", &GYM_place::name);
    b.field("name_dop", &GYM_place::name_dop);
    b.field("name_id_complete_aim", &GYM_place::name_id_complete_aim);
    b.field("difficult", &GYM_place::difficult);
    b.field("speed_lerp", &GYM_place::speed_lerp);
    b.field("muscules_add", &GYM_place::muscules_add);
    b.field("pos_player", &GYM_place::pos_player);
    b.field("pos_player_after", &GYM_place::pos_player_after);
    b.field("pos_camera", &GYM_place::pos_camera);
    b.field("IK_pose", &GYM_place::IK_pose);
    b.field("pos_max", &GYM_place::pos_max);
    b.field("prefab_source", &GYM_place::prefab_source);
    b.field("inst_pref", &GYM_place::inst_pref);
}

}  // namespace qn
