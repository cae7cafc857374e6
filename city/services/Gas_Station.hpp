#pragma once
// A gas station: a car that arrives (the entrance relay sends it) and drives onto a pump (the pump's
// relay sends the pump number) is parked by the parking check in the pump's marked spot; after 3 s in
// the spot the car stops, its engine goes off and the station's panel opens on the HUD. The panel, or
// the phone's order page with a surcharge of 10, sells a full tank, half of what is missing or the
// litres on a slider; a purchase takes the money and raises the tank level stored under the car's fuel
// key, and the dashboard reloads it.
//
// Fuel is sold only for the car the player sits in, with a bound fuel record: otherwise nothing can be
// bought, so no money goes without fuel.
#include "core/localization/Localization_module.hpp"
#include "platform/engine/GameObject.hpp"

#include <array>
#include <vector>

namespace qn {

class CarController;
class DashboardInputs;
class GameUI;
class Parking_manager;
class Slider;
class Text;
class UI_element;

class Gas_Station : public Component {
 public:
    static void bind(Binder<Gas_Station>& b);
    static constexpr int kPhoneSurcharge = 10;
    // Squared distance from the pump's marker past which a parking attempt is given up (25 units).
    static constexpr float kGiveUpDistanceSq = 625;

    float cost_1_Lit = 1;
    std::vector<Ref<Slider>> sliders;
    std::vector<Ref<GameObject>> pointers;
    std::vector<Ref<GameObject>> parking_places;
    Ref<Parking_manager> scr_parking_manager;
    bool isParking = false;
    int id_ponter = 0;
    Ref<GameObject> ui_panel;
    Ref<GameObject> vehicle;
    Ref<CarController> car_controller;
    Ref<UI_element> scr_UI_element;
    Ref<GameUI> scr_GameUI;
    std::vector<Ref<Text>> text_cost;
    std::vector<Ref<Text>> text_cost_mobile;
    Ref<Text> text_litrs;
    Ref<Text> text_litrs_mobile;
    Ref<Text> text_tank_full;
    Ref<Text> text_tank_full_mobile;
    Ref<GameObject> panel_content;
    Ref<GameObject> panel_content_mobile;
    std::vector<Localization_module> localization_modules;
    int add_cost = 0;
    std::array<int, 3> add_fuel{};
    std::array<int, 3> cost{};

    void Start() override;
    void Update() override;

    void Take_Message(GameObject* other);
    void Take_additional_Message(int id_pointer);
    void Transform_UI(bool isTransform_To_Canvas);
    void Calculate_costs();
    void Calculate_cost_slider(int id_slider);
    void Button_event(int id_button);

 private:
    void parking_step();
    void give_up_parking();
    void give_controls_back();
    void label_amount(size_t module, int litres);
    // The dashboard whose fuel record belongs to the car in use, or none.
    DashboardInputs* dashboard_in_use() const;
    GameObject* pump_object(const std::vector<Ref<GameObject>>& list) const;
    void set_text(const std::vector<Ref<Text>>& list, size_t i, const std::string& s) const;
    bool is_two_wheeler() const;
};

}  // namespace qn
