#pragma once
// The car shop's entrance in the city: walking in creates the showroom 1000 units above it, switches
// the view to the showroom's camera, hides the HUD's controls and covers the minimap, and hands the
// shop's canvas buttons to the showroom; the exit button gives everything back and removes the showroom.
#include "core/localization/Localization_module.hpp"
#include "platform/engine/Component.hpp"

#include <vector>

namespace qn {

class Camera;
class GameUI;
class Text;
class shop_car;

class warp_car_shop : public Component {
 public:
    static void bind(Binder<warp_car_shop>& b);

    Ref<Camera> main_camera;
    Ref<Camera> camera_car_shop;
    Ref<GameObject> button_buy;
    Ref<GameObject> button_car_left;
    Ref<GameObject> button_car_right;
    Ref<GameObject> Panels_player_control;
    Ref<GameObject> canvas_car_shop;
    Ref<Transform> point_newCar;
    Ref<Transform> point_newBike;
    Ref<Transform> point_old_vehicle;
    Ref<Text> text_player_money;
    Ref<Text> text_price_car;
    // [1] the price label, [2] the text for an owned vehicle.
    std::vector<Localization_module> localization_modules;

    void exit_car_shop();

    void Start() override;
    void OnTriggerEnter(Collider* other) override;

 private:
    void enter();
    void wire_button(const Ref<GameObject>& button, void (*press)(shop_car&));
    const std::string& text_of(size_t module) const;

    Ref<GameObject> temp_inst_car_shop;
    Ref<shop_car> shop_car_scr;
    Ref<GameUI> scr_GameUI;
};

}  // namespace qn
