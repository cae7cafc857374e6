#pragma once
// The bed of an interior: entering its trigger opens the panel with the three prices (the hours until
// 7:00, until 19:00, and 7), paid from the money; a bed of a house the player owns (`player_house`) is
// free, shows no prices and keeps the clock's normal speed. Asleep, the lighting follows the racing
// clock; at wake-up the player stands at the shot's end point and the interior's daylight returns.
#include "city/services/SleepPlace.hpp"

namespace qn {

class Text;

class sleep : public SleepPlace {
 public:
    static void bind(Binder<sleep>& b);

    Ref<GameObject> point_camera;
    Ref<Text> text_price_7am;
    Ref<Text> text_price_7pm;
    Ref<Text> text_price_7clock;
    Ref<GameObject> camera_pos;

    void Start() override;
    void OnDisable() override;
    void OnTriggerEnter(Collider* other) override;
    void Button_menu(int id_button) override;

 private:
    bool choose(int id_time_sleep) override;
    void compute_prices() override;
    void on_asleep() override;
    void wake_place_player() override;
    void wake_light_and_door() override;
    void camera_render_mask(int id);
};

}  // namespace qn
