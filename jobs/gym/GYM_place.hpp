#pragma once
// One training place of the gym: the exercise's animation states, its cost and pace, the aim it
// completes, and where the player and the camera stand while on it.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <string>
#include <vector>

namespace qn {

class GameObject;
class Template;
class Transform;

struct GYM_place {
    static void bind(RecordBinder<GYM_place>& b);

    std::string name;
    // When set, repetitions alternate between `name` and this state.
    std::string name_dop;
    std::string name_id_complete_aim;
    float difficult = 0;
    float speed_lerp = 0;
    float muscules_add = 0;
    Ref<Transform> pos_player;
    Ref<Transform> pos_player_after;
    Ref<Transform> pos_camera;
    // 0, 2 or 4 goals: left hand, right hand, then left foot, right foot.
    std::vector<Ref<Transform>> IK_pose;
    Ref<Transform> pos_max;
    Ref<Template> prefab_source;
    std::vector<Ref<GameObject>> inst_pref;
};

}  // namespace qn
