#pragma once
// The pizza courier's job: one delivery per start, on the player's two-wheeler, against a countdown,
// paid on hand-over. The pizzeria creates it while the player stands inside. It picks a customer,
// hands the player a pizza bag, guides with the panel and the goal arrow (out of the pizzeria, then to
// the customer) and ends paid ("Player_end" from the hand-over relay) or unpaid (the countdown runs
// out, or the customer's place is gone). It destroys itself at either end.
//
// Steps: 11 inside the pizzeria, 12 outdoors, 13 inside some interior, 14 handed over.
#include "core/mission_panel/Mission_Message.hpp"
#include "core/timers/Timer_manager.hpp"
#include "jobs/pizza/Pizza_point.hpp"
#include "platform/engine/Component.hpp"

#include <vector>

namespace qn {

class Animator;
class GameUI;
class IK_Manager;
class Image;
class Look_at;
class LookAtTargetController;
class Obj_stock;
class Pizzeria;
class Pool;
class Template;
class Text;
class UI_element;
class VehicleInputHub;

class Pizza : public Component {
 public:
    static void bind(Binder<Pizza>& b);

    static constexpr int kJobIndex = 0;
    static constexpr const char* kProgressCode = "00015";
    static constexpr const char* kAimCode = "0101";

    Ref<Text> text_time;
    Ref<Image> image_progres;
    Ref<GameObject> player;
    Ref<Obj_stock> scooter_stock;
    Ref<GameObject> warp_pizzeria_out;
    std::vector<Pizza_point> pizza_points;
    Ref<VehicleInputHub> scr_GameControl;
    Ref<Pool> pool;
    Ref<UI_element> scr_UI_element;
    Ref<GameUI> scr_GameUI;
    Ref<IK_Manager> scr_IK_Manager;
    Ref<LookAtTargetController> scr_arrow;
    int id_taker = 0;
    int cur_step = 0;
    int add_money = 40;
    Ref<GameObject> temp_pizza;
    Ref<Look_at> arrow_one;
    Ref<GameObject> client;
    Timer_manager timer_manager;
    Mission_Message message_manager;
    Ref<GameObject> pointer_scoter;
    Ref<GameObject> pointer_deal;
    bool isTest = false;
    int testIdPoint = 0;
    Ref<Template> bag;

    // Seconds for a delivery whose scooter spot lies `distance` from the scooter, at job level `level`.
    static float delivery_time(int level, float distance);
    // The pay at job level `level`.
    static int delivery_pay(int add_money, int level);

    void Start() override;
    void Update() override;
    void OnDisable() override;

    void Steps(int id_step);
    void Take_Messages(std::string text);
    void Change_Taker();
    bool CheckFirstDelivery() const;
    void Add_client(bool flag);
    Routine End_delivery();
    Routine Fail_delivery();
    // Authoring: fills pizza_points from the children laid out as points (scooter, deal, stand).
    void add_points();
    void Enable_Disable_Pizza_points();

 private:
    GameObject* timer_panel() const;
    Animator* timer_anim() const;
    Pizzeria* current_pizzeria() const;
    void aim_at(Transform* target, bool smooth);
    void hide_arrow();
    void start_failure(const char* why);
    void give_back_box();
    void finish_panels_and_destroy();

    bool failing_ = false;
    RoutineHandle t_end_;
    // The box taken from the scooter, given back to the pool when the job ends wherever it lies.
    Ref<GameObject> box_;
};

}  // namespace qn
