#pragma once
// The first stealing night of a new thief, scripted: the dealer leaves his room with the player, rides
// in the player's van to a house, shows how to get in and what to carry out, helps to load the van,
// rides to the drop point and ends the night with a talk that pays the tutorial's money and the job's
// first experience. One step machine drives it: the entry actions of a step, a per-frame check that
// moves on, cues from the template's triggers, and two timed sequences (getting out at the house, the
// closing talk). There is no timer, no failure and no arrest.
#include "core/mission_panel/Mission_Message.hpp"
#include "platform/engine/Component.hpp"
#include "player/cameras/Mission_Cameras.hpp"

#include <string>
#include <vector>

namespace qn {

class Car_sit_AI;
class CarComponents;
class GameUI;
class IK_Manager;
class IK_Manager_AI;
class Look_at;
class LookAtTargetController;
class Obj_stock;
class PlayerCamera;
class Rigidbody;
class Simple_Movement_AI;
class UI_element;
class VehicleCamera;
class Warp_Room_stealing;

class Tuttorial_steal : public Component {
 public:
    static void bind(Binder<Tuttorial_steal>& b);

    static constexpr int kFirstStep = -1;
    static constexpr int kLastStep = 25;

    int money = 0;
    Ref<PlayerCamera> scr_PlayerCamera;
    Ref<VehicleCamera> scr_VehicleCamera;
    Ref<GameUI> scr_GameUI;
    Ref<UI_element> scr_UI_element;
    Ref<IK_Manager> scr_IK_Manager;
    Ref<IK_Manager_AI> scr_IK_Manager_AI;
    Ref<GameObject> panel_palce_in_car;
    Ref<Transform> my_pl_pos;
    Ref<Transform> my_deal_pos;
    Ref<Warp_Room_stealing> warp_house;
    Ref<Transform> home_clamp_collider;
    Ref<GameObject> ray_trigger_lock;
    Ref<GameObject> steal_obj_dealer;
    Ref<Look_at> red_arrow;
    Ref<LookAtTargetController> arrow_LookAt;
    int cur_step = 0;
    Ref<Simple_Movement_AI> scr_Simple_Movement_AI;
    Ref<Rigidbody> car_Rigidbody;
    Ref<Obj_stock> car_stock;
    // 0 the dealer outside his room, 2 the house (marked), 3 by the van, 4-8 inside the house, 9-10 his
    // patrol there, 11 and 17 switched on, 12 the van by the house, 13-15 his walks at the van, 16 the
    // player at the loading talk, 18 the drop point (marked), 19 his last place.
    std::vector<Ref<Transform>> ai_way_points;
    Ref<Transform> cameras_steal_shop;
    Ref<Transform> out_shop;
    Mission_Cameras camera_manager;
    Mission_Message message_manager;
    bool isTest = false;
    Ref<Transform> path_from_car1;
    Ref<Transform> path_from_car2;

    void Start() override;
    void Update() override;

    void Take_message(const std::string& id_name);
    void Finish();
    void Steps(int id_step);
    Routine paused_steps();

 private:
    GameObject* dealer() const;
    Car_sit_AI* passenger() const;
    CarComponents* van_parts() const;
    GameObject* van() const;
    Transform* way_point(int i) const;
    void show_way_point(int i, bool on);
    void unmark_way_point(int i);
    void text(int k, bool isTalk = false);
    void next_text(bool isTalk = false);
    void red_arrow_over(GameObject* target);
    void red_arrow_hidden();
    void goal_arrow(Transform* target);
    bool seated() const;
    bool carrying() const;
    int stock_count() const;
    // Steps 5 and 24: true once the van has been braked to a stop.
    bool brake_van();
    void place(Transform* who, const Transform* at);
    void place_van(const Transform* at);
    void face_each_other();
    void patrol(int first, int second, bool once);
    void walk_around_van();
    void follow_rule();
    void leave_van();
    void set_handle_right(bool shown);
    Routine getting_out();
    Routine closing();

    bool finished_ = false;
};

}  // namespace qn
