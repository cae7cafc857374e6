#pragma once
// A property with add-ons the player can buy: objects of the property hidden until bought (saved under
// the property's name + "_" + index). Standing in its trigger offers the add-on shop; a purchase plays
// the delivery scene (the camera at a fixed viewpoint, the delivery vehicle, the carrier travelling to
// the marker at the add-on's place), and the carrier's arrival shows the add-on.
#include "city/property/product_info.hpp"
#include "platform/engine/GameObject.hpp"

#include <string>
#include <vector>

namespace qn {

class Camera;
class shop;

class house : public Component {
 public:
    static void bind(Binder<house>& b);

    int id_object = 0;
    Ref<Transform> hangar;
    Ref<Transform> Enter_Circle;
    Ref<Transform> car_delivery;
    Ref<Transform> point_spawn_box;
    Ref<Transform> player;
    std::vector<product_info> product;
    bool player_buy = false;
    std::string name_product_buy;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

    Routine camerea_target();
    Routine active_hangar();

    // The preference key of add-on i.
    std::string product_key(int i) const;
    bool is_bought(int i) const;

 private:
    void show_products();

    Ref<shop> shop_scr;
    Ref<Camera> Camera_main;
    Vec3 pos_hangar{0, 0, 0};
};

}  // namespace qn
