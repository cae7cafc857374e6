#pragma once
// The add-on shop on the main-camera object: the HUD button shown while the player stands in a
// property's trigger, and the panel listing that property's add-ons not yet bought.
#include "platform/engine/GameObject.hpp"

#include <vector>

namespace qn {

class RectTransform;
class Text;
class house;

class shop : public Component {
 public:
    static void bind(Binder<shop>& b);

    int number_product = 0;
    int id_obj_enter = 0;
    Ref<GameObject> template_shop_product;
    Ref<GameObject> panel_shop;
    Ref<GameObject> button_use_shop;
    bool player_enter = false;
    Ref<Text> text_name_obj_enter;
    Ref<house> house_scr;

    void Update() override;
    void button_shop(int id_button);
    void Recalculate_length_RectTransform(RectTransform* rectTransform);

    bool list_built() const { return create_shop_product; }

 private:
    void build_list();
    void destroy_list();
    Transform* content() const;
    // By name, with the rectangle as a transform.
    void recalculate_transform(Transform* rect);

    std::vector<Ref<GameObject>> inst_obj_prod;
    bool create_shop_product = false;
};

}  // namespace qn
