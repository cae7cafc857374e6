/*
 * Shows an add-on's price and, on buying, takes the money, saves the purchase and starts the
 * property's delivery scene.
 */
#include "city/property/product.hpp"

#include "city/property/house.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void product::bind(Binder<product>& b) {
    b.field("text_name", &product::text_name);
    b.field("text_price", &product::text_price);
    b.field("sptite_icon", &product::sptite_icon);
    b.field("button_buy", &product::button_buy);
    b.field("id_obj", &product::id_obj);
    b.field("price_obj", &product::price_obj);
    b.field("house_scr", &product::house_scr);
    b.op("buy", &product::buy);
}

void product::Start() {
    // The price must be filled in before this runs, as the text is not refreshed afterwards.
    if (Text* t = text_price.get()) t->text = "$ " + std::to_string(price_obj);
}

void product::buy() {
    house* h = house_scr.get();
    if (!h) return;
    // The index selects both the saved key and the object to deliver, so it is checked before
    // money is taken.
    if (id_obj < 0 || id_obj >= static_cast<int>(h->product.size())) {
        log_error("product: add-on {} is not one of {}'s {} add-ons; nothing is bought", id_obj, h->object_name(),
                  h->product.size());
        return;
    }
    const int money = Prefs::get_int("player_money");
    if (money < price_obj) return;
    Prefs::set_int("player_money", money - price_obj);
    h->name_product_buy = text_name ? text_name->text : std::string();
    // Saved ahead of the delivery, because the carrier's arrival shows only add-ons already saved
    // as bought.
    Prefs::set_int(h->product_key(id_obj), 1);
    h->start_routine("camerea_target");
    GameObject* bought = h->product[static_cast<size_t>(id_obj)].house_product.get();
    // The marker goes to the add-on's place, where house::Update tests for the carrier; the
    // carrier is not turned on until 3.5 seconds into the scene.
    if (Transform* marker = h->Enter_Circle.get(); marker && bought)
        marker->set_position(bought->transform()->position());
}

}  // namespace qn
