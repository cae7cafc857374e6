#pragma once
// One entry of the add-on shop's list: the add-on's name, icon and price, and its buy button.
#include "platform/engine/GameObject.hpp"

namespace qn {

class Button;
class Image;
class Text;
class house;

class product : public Component {
 public:
    static void bind(Binder<product>& b);

    Ref<Text> text_name;
    Ref<Text> text_price;
    Ref<Image> sptite_icon;
    Ref<Button> button_buy;
    int id_obj = 0;
    int price_obj = 0;
    Ref<house> house_scr;

    void Start() override;
    void buy();
};

}  // namespace qn
