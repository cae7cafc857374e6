#pragma once
// The running night of a thief: the houses to rob, the cops who wait for an alarm, the drop point where
// the car's loot is sold and the exit point where the night ends. It also publishes the stealing HUD's
// parts as class-level values, which the houses and their locks read.
#include "core/localization/Localization_module.hpp"
#include "core/mission_panel/Mission_Message.hpp"
#include "core/timers/Timer_manager.hpp"
#include "platform/engine/Component.hpp"
#include "platform/math/Color.hpp"

#include <array>
#include <string>
#include <vector>

namespace qn {

class Animator;
class Button;
class Image;
class Load_Steal_mission;
class Material;
class Obj_stock;
class Radar_target;
class Rigidbody;
class Text;
class UI_element;
class Warp_Room_stealing;

class Mission_stealing : public Component {
 public:
    static void bind(Binder<Mission_stealing>& b);

    int money = 0;
    // The base price of one item; the run replaces it with the price per item for the thief's level.
    int add_money_coef = 0;
    std::vector<Ref<Warp_Room_stealing>> warps;
    std::vector<Ref<Transform>> cops;
    Ref<GameObject> pointer_order;
    Ref<GameObject> pointer_exit;
    Timer_manager timer_cop;
    Localization_manager localization_manager;
    Mission_Message message_manager;
    Ref<Material> material_safe;
    std::array<Color, 2> colors_material_safe{Color::white(), Color::white()};

    Ref<UI_element> scr_UI_element;
    Ref<Load_Steal_mission> scr_Load_Steal_mission;
    Ref<Text> text_amount;
    Ref<Rigidbody> car_Rigidbody;
    Ref<Obj_stock> car_stock;
    bool isMission = false;
    bool isStop_car = false;
    bool isWarning = false;
    bool isColor_safe_Up = false;
    bool isAdd_money = false;
    float temp_speed_time = 0;

    // The stealing HUD, shared by the whole game while a run holds it.
    static inline Ref<Button> button_action_stealing;
    static inline Ref<Text> text_message;
    static inline Ref<Text> text_money;
    static inline Ref<Image> noise_line;
    static inline Ref<Animator> anim_add_money;
    static inline Ref<Animator> anim_player;
    // A house has raised the alarm: the cops' countdown is due.
    static inline bool isEnable_cops = false;
    // The door index of the house the player entered last; the cops come there.
    static inline int id_cops = 0;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    void Start_mission();
    void Take_Loader(Component* loader);
    void Take_message(const std::string& id_name);
    void Take_arrest();
    void Remove_steal_obj_from_car();
    void Finish();
    void FinishAction();

    // The price of one item at a thief's level, from the base price.
    static int price_for_level(int base, int level);
    // The job progress code of a night that earned `earned`: 10 to 50 experience points.
    static std::string progress_code(int earned);

 private:
    void cops_countdown();
    void write_money();
    Radar_target* dealer_mark() const;
    // Destroys the loot recorded in the car and empties its stock; returns how many items went.
    int remove_loot();
    // As remove_loot, paying each item into `money`.
    int sell_loot(bool place_car);
    void put_car_on_drop_point();
    void close_houses();
};

}  // namespace qn
