#pragma once
// One add-on of a property: its name, the object in the world it shows once bought, icon and price.
#include "platform/engine/Binding.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/render/Sprite.hpp"

#include <string>

namespace qn {

struct product_info {
    std::string name_product;
    Ref<GameObject> house_product;
    Ref<Sprite> icon_product;
    int price_proguct = 0;

    static void bind(RecordBinder<product_info>& b) {
        b.field("name_product", &product_info::name_product);
        b.field("house_product", &product_info::house_product);
        b.field("icon_product", &product_info::icon_product);
        b.field("price_proguct", &product_info::price_proguct);
    }
};

}  // namespace qn
