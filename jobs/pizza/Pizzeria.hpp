#pragma once
// The pizzeria interior's script. It sells meals (a menu on the HUD, a waiter fetching the chosen
// meal, an eating shot that refills hunger and energy for money and completes a meal aim), starts the
// pizza delivery when its counter trigger says "working", and seats a random set of visitors. It also
// holds the points the delivery and the story read.
//
// Menu buttons (Button_message, forwarded by the hub): 0..n-1 select a meal, -1 back out of the
// purchase, -2 confirm, -3 close; -4 ends the meal (sent by the component itself).
#include "jobs/pizza/Pizzeria_meal.hpp"
#include "jobs/pizza/Pizzeria_words.hpp"
#include "core/localization/Localization_module.hpp"
#include "missions/story/PizzeriaLink.hpp"
#include "player/cameras/Mission_Cameras.hpp"

#include <string>
#include <vector>

namespace qn {

class Animator;
class AudioListener;
class IK_Manager_AI;
class PlayerCamera;
class UI_element;

class Pizzeria : public PizzeriaLink {
 public:
    static void bind(Binder<Pizzeria>& b);

    static constexpr float kRearmDistance = 2;

    float time_multiplier = 1;
    Ref<UI_element> scr_UI_element;
    Ref<PlayerCamera> scr_PlayerCamera;
    Ref<Transform> player;
    // 0 the counter trigger (re-armed 2 units away), 1 the story's entry, 2 the inside door, 3 hidden
    // when the delivery starts.
    std::vector<Ref<GameObject>> pointers;
    Ref<Animator> anim_officiant;
    Ref<IK_Manager_AI> scr_IK_Manager_AI;
    Ref<Transform> camera_eat;
    Ref<AudioListener> pizzeria_AudioListener;
    Ref<AudioListener> player_AudioListener;
    Ref<Transform> pos_player_after_eating;
    Ref<Transform> pos_food_after_eating;
    Ref<Transform> pizza_point;
    Ref<Transform> pizza_startMissionPoint;
    std::vector<Pizzeria_meal> pizzeria_meals;
    Pizzeria_meal_UI pizzeria_meals_UI_change;
    Pizzeria_words pizzeria_words;
    Mission_Cameras camera_manager;
    bool isEating = false;
    std::vector<Ref<Animator>> anim_visitors;
    Ref<Animator> anim_worker;
    Ref<Animator> anim_button_buy;
    std::vector<Localization_module> localization_modules;
    int cur_id_meal = 0;

    void Start() override;
    void Update() override;
    void OnDisable() override;

    void Take_Message(std::string text);
    void Button_message(int id);
    void Load_visitors();
    void Switch_food(int id);

    // The aim a meal completes ("0200".."0206"), or "" for meals 7 and up.
    static std::string meal_aim(int id_meal);

    Transform* story_pizza_point() const override { return pizza_point.get(); }
    GameObject* story_entry() const override { return pointers.size() > 1 ? pointers[1].get() : nullptr; }

 private:
    Routine switch_food_complete(int id);
    void open_menu();
    void start_delivery();
    void select_meal(int id);
    void confirm();
    void close_menu();
    void end_meal();
    GameObject* menu_panel() const;
    GameObject* confirm_panel() const;
    GameObject* inside_door() const;
    GameObject* door_child(int index) const;
    void set_controls_hidden(bool hidden);
    void swap_listeners(bool eating);
    void tell(size_t visitor, const char* idle);
    void show_visitor(size_t visitor);

    RoutineHandle t_switch_;
    // The clock speed before the meal, put back when it ends or the interior goes.
    float speed_time_before_ = 0;
    bool clock_fast_ = false;
};

}  // namespace qn
