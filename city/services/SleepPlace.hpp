#pragma once
// What the two beds share (`sleep`, the bed of an interior or of an owned house, and `Sleep_home`, the
// home's bed): a panel with three choices (until 7:00, until 19:00, for 7 hours), the energy given at
// once, a fast clock while asleep with a slow camera shot outside the building, the aim "slept", an
// interstitial asked for 0.1 s later, and the wake-up with the minutes at 0.
//
// Asleep, the bed counts its own game minutes, 60 to an hour, while the hub's clock rolls at 59; the
// extra minutes of each hour are dropped, so waking may show a later hour than planned.
#include "core/localization/Localization_module.hpp"
#include "platform/engine/GameObject.hpp"
#include "player/cameras/Mission_Cameras.hpp"

#include <vector>

namespace qn {

class Camera;
class PlayerCamera;
class UI_element;
class Warp_Room;

class SleepPlace : public Component {
 public:
    static void bind(Binder<SleepPlace>& b);
    // Energy per hour slept: a full night of 14 hours fills it.
    static constexpr float kEnergyPerHour = 0.071428575f;
    static constexpr float kFastClock = 0.01f;
    static constexpr float kFastClockSevenHours = 0.017f;

    Ref<GameObject> panel_sleep;
    bool player_house = false;
    float speed_time = 1;
    float price_7am = 0;
    float price_7pm = 0;
    float price_7clock = 7;
    float timer_sleep = 0;
    float timer_sleep_temp = 0;
    float time_sleep = 0;
    bool calc_price = false;
    Ref<UI_element> UI_element_scr;
    Ref<Camera> main_cam;
    Mission_Cameras camera_manager;
    std::vector<Localization_module> localization_module;
    Ref<Warp_Room> scr_warp_room;
    Ref<PlayerCamera> scr_PlayerCamera;

    void Update() override;

    void sleep_time(int id_time_sleep);
    void Sleep_action(int id_time_sleep);
    virtual void Button_menu(int /*id_button*/) {}
    Routine ChecAds();

 protected:
    // The shared start: texts, the camera record, the hub, the cameras and the clock speed to restore.
    void set_up();
    // Shot 0 starts from the two camera points outside the door's building.
    void set_up_shot(Warp_Room* door);
    // The panel's shared opening: counters cleared, controls hidden, stamina filled.
    void open_common();
    // Hours, clock speed and energy for a choice; false for a choice there is not.
    virtual bool choose(int /*id_time_sleep*/) { return false; }
    virtual void compute_prices();
    // The interior's bed puts the player at the shot's end and gives the interior its daylight back.
    virtual void on_asleep() {}
    virtual void wake_place_player() {}
    virtual void wake_light_and_door() {}
    void add_energy(float v);
    void set_hub_speed(float s);
    void wake_up();
    Cameras* shot0();
    void fade(const char* state);
    void hide_controls(bool hide);
    void fill_stamina();
};

}  // namespace qn
