/*
 * Runs the car shop: select_car moves through the display vehicles, Update redraws the price line
 * and the arrows when the selection changes, and buy_car sells the one shown or, if it is owned,
 * makes it the current vehicle. The index in `car` is also the index in price_car and in the
 * "buy_car_" keys, so these must keep the same order. buy_car relies on buy_car_load as the last
 * Update read it and resets id_select_car_temp to have it read again.
 */
#include "player/garage/shop_car.hpp"

#include "core/hub/UI_element.hpp"
#include "core/shared/Shown.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Text.hpp"
#include "player/garage/Player_cars.hpp"
#include "player/vehicles/BikeComponents.hpp"
#include "player/vehicles/CarComponents.hpp"

namespace qn {

void shop_car::bind(Binder<shop_car>& b) {
    b.field("car", &shop_car::car);
    b.field("button_buy", &shop_car::button_buy);
    b.field("Button_car_left", &shop_car::Button_car_left);
    b.field("Button_car_right", &shop_car::Button_car_right);
    b.field("price_car", &shop_car::price_car);
    b.property("player_money", &shop_car::player_money);
    b.property("buy_car_load", &shop_car::buy_car_load);
    b.property("id_select_car_temp", &shop_car::id_select_car_temp);
    b.property("id_select_car", &shop_car::id_select_car);
    b.property("player_money_temp", &shop_car::player_money_temp);
    b.field("text_price_car", &shop_car::text_price_car);
    b.field("point_newCar", &shop_car::point_newCar);
    b.field("point_newBike", &shop_car::point_newBike);
    b.field("point_old_vehicle", &shop_car::point_old_vehicle);
    b.field("scr_UI_element", &shop_car::scr_UI_element);
    b.field("loc_names", &shop_car::loc_names);
    b.op("select_car", &shop_car::select_car);
    b.op("buy_car", &shop_car::buy_car);
    b.op("Create_vehicle", &shop_car::Create_vehicle);
}

void shop_car::Start() {
    audio_no_money = get_component<AudioSource>();
    // Only has to differ from id_select_car, so that the first Update fills in the display.
    id_select_car_temp = 99;
    player_money = Prefs::get_int("player_money");
    player_money_temp = static_cast<float>(player_money);
}

// Gives -1 for an index without a price, so that a missing price is not taken for a price of 0.
int shop_car::price_of(int index) const {
    return index >= 0 && static_cast<size_t>(index) < price_car.size() ? price_car[static_cast<size_t>(index)] : -1;
}

void shop_car::Update() {
    // The saved values and the display are refreshed only when the selection differs from the one
    // last drawn.
    if (id_select_car == id_select_car_temp) return;
    buy_car_load = Prefs::get_int("buy_car_" + std::to_string(id_select_car));
    player_money = Prefs::get_int("player_money");
    set_shown(Button_car_left, id_select_car > 0);
    set_shown(Button_car_right, id_select_car < static_cast<int>(car.size()) - 1);
    if (Text* line = text_price_car.get()) {
        const int price = price_of(id_select_car);
        // loc_names must hold two texts: the second is shown for an owned vehicle, the first,
        // followed by the price if there is one, for one on sale.
        if (buy_car_load != 0) line->text = loc_names[1];
        else if (price < 0) line->text = loc_names[0];
        else line->text = loc_names[0] + " $" + std::to_string(price);
    }
    for (size_t i = 0; i < car.size(); ++i) set_shown(car[i], static_cast<int>(i) == id_select_car);
    id_select_car_temp = id_select_car;
}

// 0 steps up and 1 steps down, without wrapping at either end; any other value changes nothing.
void shop_car::select_car(int id_button) {
    const int last = static_cast<int>(car.size()) - 1;
    if (id_button == 0 && id_select_car < last) ++id_select_car;
    else if (id_button == 1 && id_select_car > 0) --id_select_car;
}

// Asked before any money is taken. The name of the display object doubles as the template name, so
// a renamed display can no longer be sold.
bool shop_car::shown_vehicle_can_be_made() const {
    const bool listed = id_select_car >= 0 && static_cast<size_t>(id_select_car) < car.size();
    const GameObject* display = listed ? car[static_cast<size_t>(id_select_car)].get() : nullptr;
    if (!display) {
        log_error("shop_car: no display vehicle {}; nothing is sold", id_select_car);
        return false;
    }
    if (!Resources::load_template(kPlayerCarsPath + display->name())) {
        log_error("shop_car: no vehicle template '{}{}'; nothing is sold", kPlayerCarsPath, display->name());
        return false;
    }
    return true;
}

void shop_car::buy_car() {
    const int id = id_select_car;
    const bool two_wheeler = id == kBuyableBike || id == kStarterScooter;
    if (!shown_vehicle_can_be_made()) return;
    // An owned vehicle costs nothing: it is created again and becomes the saved selection. If it
    // cannot be made, the saved selection stays as it was.
    if (buy_car_load != 0) {
        if (!Create_vehicle()) return;
        // The garage creates the two-wheeler from "select_bike": a scooter chosen here must not land in
        // the car's key.
        Prefs::set_int(two_wheeler ? "select_bike" : "select_car", id);
        log_info("shop_car: vehicle {} chosen", id);
        return;
    }
    const int price = price_of(id);
    if (price < 0) {
        log_error("shop_car: vehicle {} has no price; nothing is sold", id);
        return;
    }
    // Read now: money earned or spent since the vehicle was shown must neither be lost nor come back.
    player_money = Prefs::get_int("player_money");
    if (player_money < price) {
        if (UI_element* hub = scr_UI_element.get()) hub->Not_enough_player_money();
        log_info("shop_car: ${} is not enough for vehicle {} at ${}", player_money, id, price);
        return;
    }
    // With $500 and a price of $350, $150 is saved; the test above keeps the sum from falling
    // below 0.
    player_money -= price;
    Prefs::set_int("player_money", player_money);
    Prefs::set_int("buy_car_" + std::to_string(id), 1);
    Create_vehicle();
    if (id == kBuyableBike) {
        Prefs::set_int("select_bike", id);
        Prefs::set_int("buy_bike", 1);
        Prefs::set_string("id_complete_aim", "0402");
    } else if (id == kStarterScooter) {
        Prefs::set_int("select_bike", id);
    } else {
        Prefs::set_int("select_car", id);
        Prefs::set_int("buy_car", 1);
        Prefs::set_string("id_complete_aim", "0401");
        UI_element* hub = scr_UI_element.get();
        // Create_vehicle has just put the new car in slot 1, so this lookup must come after it.
        // The warning below tells what the 1.0 stands for: a filled tank.
        GameObject* bought = hub && hub->player_vehicles.size() > 1 ? hub->player_vehicles[1].get() : nullptr;
        if (CarComponents* rig = bought ? bought->get_component<CarComponents>() : nullptr) {
            if (rig->fuel_data.fuel_pp_key.empty())
                log_warning("shop_car: the car '{}' has no fuel key; its tank is not filled", bought->name());
            else Prefs::set_float(rig->fuel_data.fuel_pp_key, 1.0f);
        }
    }
    log_info("shop_car: vehicle {} bought for ${}, ${} left", id, price, player_money);
    // Makes the next Update read the ownership key again, so the line shows the vehicle as owned
    // and another press chooses it instead of charging for it twice.
    id_select_car_temp = 99;
}

// Creates the vehicle on show and puts it in the hub's slot for its kind. Null means nothing was
// made; without a hub the vehicle is returned but takes no slot.
GameObject* shop_car::Create_vehicle() {
    if (!shown_vehicle_can_be_made()) return nullptr;
    // Only the bike has a place of its own; the scooter appears at the car's point.
    const Transform* at = (id_select_car == kBuyableBike ? point_newBike : point_newCar).get();
    GameObject* vehicle = create_player_vehicle(car[static_cast<size_t>(id_select_car)]->name(), at, "shop_car");
    UI_element* hub = scr_UI_element.get();
    if (!vehicle || !hub) return vehicle;
    if (hub->player_vehicles.size() < 2) hub->player_vehicles.resize(2);
    if (vehicle->get_component<CarComponents>()) {
        // Destroyed while the slot still refers to it, because take_vehicle_slot only overwrites
        // the reference.
        if (GameObject* old = hub->player_vehicles[1].get()) destroy(old);
        take_vehicle_slot(*hub, 1, vehicle);
        follow_car_material(*hub, vehicle);
        // The vehicle of the other kind is kept and moved to the place for old vehicles; the
        // replaced one of the same kind is gone.
        put_vehicle(hub->player_vehicles[0].get(), point_old_vehicle.get());
    } else if (vehicle->get_component<BikeComponents>()) {
        put_vehicle(hub->player_vehicles[1].get(), point_old_vehicle.get());
        if (GameObject* old = hub->player_vehicles[0].get()) destroy(old);
        take_vehicle_slot(*hub, 0, vehicle);
    } else {
        log_error("shop_car: '{}' has neither a car nor a two-wheeler rig; it stands where it was made",
                  vehicle->name());
    }
    return vehicle;
}

}  // namespace qn
