#pragma once
// The garbage collector's shift, created by its job loader: a truck of its own, four containers drawn
// from the point table, and a clock. The player parks beside each container, carries it to the back
// of the truck (a quarter of a load and more time each), sells a full load at the dump (money and more
// time, then a new set), and when the clock runs out delivers what is on board and is paid. A shift
// that ends with nothing earned shows the failure panel with its restart and quit buttons.
#include "core/localization/Localization_module.hpp"
#include "core/mission_panel/Mission_Message.hpp"
#include "core/timers/Timer_manager.hpp"
#include "jobs/garbage/Garbage_work_point.hpp"
#include "platform/engine/Component.hpp"
#include "player/parking/Parking.hpp"

#include <array>
#include <vector>

namespace qn {

class Animator;
class GameUI;
class IK_Manager;
class Image;
class PlayerCamera;
class Pool;
class Radar_target;
class Rigidbody;
class Text;
class UI_element;
class VehicleCamera;
class VehicleInputHub;

class Garbage_car : public Component {
 public:
    static void bind(Binder<Garbage_car>& b);

    static constexpr const char* kTruckTemplate = "Prefabs/Vehicles/Player_cars/Garbage_car";
    static constexpr int kMaxDraws = 1000;
    static constexpr int kDeadStep = 100;

    // The rules by the job's level.
    static int level_bonus(int level);
    static float start_seconds(int level) { return 190.0f - 4.0f * static_cast<float>(level); }
    static float container_seconds(int level) { return 50.0f - 2.0f * static_cast<float>(level); }
    static float sale_seconds(int level) { return 90.0f - 4.0f * static_cast<float>(level); }
    // The job progress code for the shift's earnings: "010" and 10 to 50 points.
    static std::string progress_code(int money);

    std::vector<Garbage_work_point> garbage_work_point;
    Ref<GameObject> garbage_work_points_take;
    Timer_manager time_manager;
    Mission_Message message_manager;
    Parking parking;
    int layer_mask = 1;
    int money = 0;
    int addMoney = 200;
    Ref<Text> text_cur_money;
    Ref<Image> image_load;
    Ref<Animator> anim_timer_panel;
    Ref<Animator> anim_text_add_timer;
    Ref<Animator> anim_text_add_money;
    Ref<Animator> anim_Exam_failed;
    Ref<GameObject> dump_parking_place;
    Ref<Radar_target> radar_target_parking;
    std::array<Ref<GameObject>, 2> car_enter_triggers;
    Ref<Transform> car_finish_point;
    Ref<Transform> player_finish_point;
    std::vector<Localization_module> localization_module;

    int cur_step = -3;
    int cur_id_point = 0;
    bool isStartMission = false;
    bool isTimeGone = false;
    bool isAdded_money = false;
    int temp_lvl = 0;
    Ref<GameObject> loader;
    Ref<GameObject> car;
    Ref<Radar_target> car_radar_target;
    Ref<Rigidbody> car_Rigidbody;
    Ref<GameObject> parking_place_container;
    std::vector<Ref<Transform>> car_ray_points;

    void Take_Loader(GameObject* l) { loader = l; }
    void Take_Message(int id_point);
    void Skip_talk();
    void Button_click(int id);
    void Steps(int n);
    void GeneratePoints(int count);
    void GetRay(int id);
    void Finish();
    Routine Finish_corroutine();
    void Take_resources();

    // The load bar's fill, 0 to 1 (0 without a bar).
    float load() const;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

 private:
    Routine StartTimer();
    Routine Disable_garbage();
    Routine Time_gone_empty();

    bool seated() const;
    bool on_foot() const;
    void leave_vehicle();
    void enable_door_triggers(bool on);
    void arrow_on(GameObject* target, float height);
    void arrow_off();
    void fade(const char* state);
    void show_money_text();
    void set_load(float v);
    void restart_clock(float extra);
    void popup(const Ref<Animator>& anim, const std::string& text);
    void drop_carried(bool up_down);
    void clear_points();
    void show_dump(bool with_parking_mark);
    void put_back_containers();
    void restore_hub();
    void pay_if_unpaid();
    Garbage_work_point* point(int id);

    Ref<VehicleCamera> scr_VehicleCamera;
    Ref<UI_element> scr_UI_element;
    Ref<PlayerCamera> scr_PlayerCamera;
    Ref<GameUI> scr_GameUI;
    Ref<Pool> scr_Pool;
    Ref<IK_Manager> scr_IK_Manager;
    Ref<VehicleInputHub> input_hub;
    Ref<GameObject> arrow;
    RoutineHandle start_routine_;
    bool finished_ = false;
    bool had_truck_ = false;
};

}  // namespace qn
