#pragma once
// The player's carrying controller. While carrying mode is on ("Active_Mission"), a reach box in
// front of the player offers what it meets: a takeable object ("Pick_up"), a stock ("Stock") or, for a
// held object of a placeable kind, a placement marker ("Plant_Place"); the E key or the HUD's pick
// button takes or puts down. It also owns the hand and foot goals that other features borrow (a ridden
// two-wheeler's grips and pegs, a dragged object's handles), a back-bag slot and a queued arm flex.
#include "core/shared/Type_pick_Obj.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/physics/PhysicsTypes.hpp"

#include <string>

namespace qn {

class Animator;
class CapsuleCollider;
class DriveVehicle;
class Image;
class Obj_stock;
class PoolLink;
class Sprite;

class IK_Manager : public Component {
 public:
    static void bind(Binder<IK_Manager>& b);

    bool useIK = false;
    float IKWeight_LH_current = 0;
    float IKWeight_LH_target = 0;
    Ref<Animator> anim;
    bool current_is_aiming = false;
    bool current_is_reloading = false;
    bool mission = false;
    bool is_Pick_Up = false;
    bool isEnable_hand = false;
    bool isEnable_foot = false;
    bool is_can_pick_up = false;
    bool is_collision_pick_up = false;
    Ref<GameObject> Steal_obj;
    Ref<Image> Button_Pick;
    Ref<Transform> IK_Goal_Stealing_LH;
    Ref<Transform> IK_Goal_Stealing_RH;
    Ref<Transform> IK_Goal_LF;
    Ref<Transform> IK_Goal_RF;
    int layer_mask_pick_up = ~(1 << 2);  // all but "Ignore Raycast", where the hand holder lies
    Ref<CapsuleCollider> pick_Up_Point;
    RaycastHit _hit;
    RaycastHit _hit2;
    Ref<GameObject> obj;
    Type_pick_Obj type_pick_up = Type_pick_Obj::Cement;
    Ref<Animator> anim_button_pick;
    Ref<Sprite> Sprite_Up;
    Ref<Sprite> Sprite_Down;
    static inline bool isTalking_phone = false;
    Ref<Transform> talk_phone_point;
    Ref<GameObject> phone;

    void Start() override;
    void Update() override;
    void OnAnimatorIK(int layer) override;

    void Active_Mission(bool on);
    void Up_Down();
    void Button_UP();
    void Button_Down();
    void Enable_Button(bool on);
    void Arm_Flex();
    void SetUseIK(bool on);
    void BagSet(GameObject* object);
    GameObject* BagGet();
    void BagClean();

    Obj_stock* stock_in_reach() const;
    bool plant_in_reach() const { return isPlant; }
    GameObject* offered() const { return temp_obj.get(); }
    GameObject* bag() const { return bagObject.get(); }

    static constexpr Vec3 kReachHalfExtents{0.35f, 1.4f, 0.05f};
    static constexpr float kReachHeight = 1.3f;
    static constexpr float kReachDistance = 0.8f;

 private:
    const Vec3 halfExterns_rayBox = kReachHalfExtents;
    Ref<Obj_stock> stock;
    bool isPlant = false;
    Ref<PoolLink> pool;
    float talking_phine_weight = 0;
    Ref<DriveVehicle> scr_DriveVehicle;
    bool isArmFlex = false;
    std::string name_anim_arm_flex;
    Ref<Transform> bagPoint;
    Ref<GameObject> temp_obj;
    Ref<GameObject> bagObject;

    void reach();
    void on_hit(GameObject* hit);
    void on_no_hit();
    void take_from_stock();
    void hold(GameObject* o);
    void put_into_stock(GameObject* o);
    void keep_out_of_walls(GameObject* o);
    void free_lost_object();
    void set_button(const char* param, bool value);
    bool button_ready() const;
    void set_vehicle_entry(bool on);
    void set_holder_collider(bool on);
};

}  // namespace qn
