#pragma once
// The player's garage, on the garage building. At the city's start it creates the owned car and the
// selected two-wheeler from the saved selection and puts them in the hub's vehicle slots (without a house,
// at the start point the player starts at). A player standing on its spot gets two buttons that cycle the
// owned cars and the two-wheelers: the door shuts, the new vehicle stands in after 3.5 s and the door
// opens again.
#include "core/localization/Localization_module.hpp"
#include "platform/engine/Component.hpp"

#include <string>
#include <vector>

namespace qn {

class Animator;
class DriveVehicle;
class GameUI;
class StartPointLink;
class UI_element;

class garage : public Component {
 public:
    static void bind(Binder<garage>& b);

    Ref<GameObject> button_next_car;
    Ref<GameObject> button_next_bike;
    // Where a newly chosen vehicle and the car at start stand.
    Ref<GameObject> point_spawn_cars;
    // The two-wheeler at start, and the other vehicle during a swap.
    Ref<GameObject> point_spawn_cars2;
    // Across the entrance while the door is shut or a swap runs.
    Ref<GameObject> collider_stop;
    Ref<GameObject> Enter_Circle;
    // The catalogue, and the two-wheelers in the order their button cycles them.
    std::vector<std::string> name_all_cars;
    std::vector<std::string> name_all_bikes;
    std::vector<Localization_module> localization_modules;
    Ref<Animator> anim_garage;

    void select_car();
    void select_bike();
    void Creating_list_avail_cars();
    Routine spawn_car(float timer, int id_select_car);
    Routine close_col();

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;

 private:
    // The catalogue index of the car created, -1 for none.
    int create_car_at_start();
    void create_bike_at_start();
    // The stored car, if the save may have it: owned, in the catalogue, and a car; else the first owned car.
    int startable_car(int stored) const;
    int startable_bike(int stored) const;
    bool is_two_wheeler(int index) const;
    const Transform* start_place(bool car);
    void start_swap();
    bool player_seated() const;
    void show_buttons(bool near);
    void door(const char* state);

    float player_dist = 0;
    int id_select_car_t = 0;
    int id_select_car = 0;
    int id_select_bike_t = 0;
    int id_select_bike = 0;
    bool select_car_b = false;
    bool select_bike_b = false;
    bool isCan_select_bike_b = false;
    std::vector<std::string> name_avail_cars;
    Ref<UI_element> scr_UI_element;
    Ref<GameUI> scr_GameUI;
    Ref<DriveVehicle> scr_DriveVehicle;
    Ref<Transform> player;
    RoutineHandle t_cor_close_col;
    Ref<StartPointLink> scr_zorl_start;
};

}  // namespace qn
