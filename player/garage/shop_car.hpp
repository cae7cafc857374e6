#pragma once
// The car shop's showroom (on the template "Prefabs/Rooms/car_shop"): one display vehicle per catalogue
// index, shown one at a time with the arrows, and the buy button that buys the shown vehicle, or chooses
// it when it is owned, and puts it outside the shop in the player's vehicle slot.
#include "platform/engine/Component.hpp"

#include <array>
#include <string>
#include <vector>

namespace qn {

class AudioSource;
class Text;
class UI_element;

class shop_car : public Component {
 public:
    static void bind(Binder<shop_car>& b);

    // Entry i is named after the template of catalogue vehicle i.
    std::vector<Ref<GameObject>> car;
    Ref<GameObject> button_buy;
    Ref<GameObject> Button_car_left;
    Ref<GameObject> Button_car_right;
    std::vector<int> price_car;
    Ref<Text> text_price_car;
    Ref<Transform> point_newCar;
    Ref<Transform> point_newBike;
    Ref<Transform> point_old_vehicle;
    Ref<UI_element> scr_UI_element;
    // [0] the price label, [1] the text for an owned vehicle.
    std::array<std::string, 2> loc_names;

    // 0 the next vehicle, 1 the previous one.
    void select_car(int id_button);
    void buy_car();
    // The shown vehicle outside the shop, in its slot; none when it cannot be made.
    GameObject* Create_vehicle();

    void Start() override;
    void Update() override;

 private:
    // The template of the shown vehicle, or none with an error.
    bool shown_vehicle_can_be_made() const;
    int price_of(int index) const;

    int player_money = 0;
    int buy_car_load = 0;
    int id_select_car_temp = 99;
    int id_select_car = 0;
    float player_money_temp = 0;
    Ref<AudioSource> audio_no_money;
};

}  // namespace qn
