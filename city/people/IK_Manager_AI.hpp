#pragma once
// The carrying and idles of a person of the town: named idle animations with their props and hand
// poses (a bench, a phone call, a tablet, a coffee), objects held in both hands on their hand goals,
// and a head turned toward the player for a while when the player comes near.
#include "city/people/IK_base.hpp"
#include "core/shared/Type_pick_Obj.hpp"
#include "platform/engine/Component.hpp"

#include <string>

namespace qn {

class Animator;
class CapsuleCollider;
class Pool;

class IK_Manager_AI : public Component {
 public:
    static void bind(Binder<IK_Manager_AI>& b);

    static constexpr float kPlayerLookSeconds = 10;

    bool is_Pick_Up = false;
    Ref<Animator> anim;
    Ref<GameObject> pick_Up_Point;
    Ref<Transform> IK_Goal_Stealing_LH;
    Ref<Transform> IK_Goal_Stealing_RH;
    Ref<GameObject> t_obj;
    IK_base base_IK;
    std::string animation_play_in_start;

    void Take_message(const std::string& name);
    void Take_obj(GameObject* object);
    void Drop_obj(bool active);
    void Take_message_pick_up(const std::string& name);
    void Take_message_trigger(GameObject* object);
    void IK_Snaps_LH(Vec3 position, float position_weight, Quat rotation, float rotation_weight);
    void IK_Snaps_RH(Vec3 position, float position_weight, Quat rotation, float rotation_weight);

    void Start() override;
    void OnAnimatorIK(int layer) override;

    // The head look of one IK pass of `dt` seconds.
    void head_look(float dt);
    Type_pick_Obj held_kind() const { return type_pick_up; }

 private:
    Animator* animator();
    void snap(int goal, Vec3 position, float position_weight, Quat rotation, float rotation_weight);
    GameObject* make_prop(const char* path);
    void holder_capsule(bool on);

    Type_pick_Obj type_pick_up = Type_pick_Obj::Cement;
    Ref<Pool> pool;
    Ref<CapsuleCollider> caps_col;
    Ref<Transform> head_pos;
};

}  // namespace qn
