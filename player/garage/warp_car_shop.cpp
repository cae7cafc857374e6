/*
 * Opens and closes the car showroom around the player. A trigger touch by the player leads to
 * enter(), which builds the room from its template, keeps Refs to the room, its camera and its
 * shop_car, and gives that shop_car the canvas buttons, spawn points and texts it works with.
 * exit_car_shop() undoes the visit from those same Refs. The Ref to the room doubles as the "visit
 * in progress" flag: while it is set, further trigger touches are ignored. Start() has to run
 * first, because it finds the GameUI that both directions switch.
 */
#include "player/garage/warp_car_shop.hpp"

#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/shared/Shown.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Image.hpp"
#include "player/garage/shop_car.hpp"

namespace qn {

namespace {

constexpr float kShowroomHeight = 1000;
constexpr const char* kShowroom = "Prefabs/Rooms/car_shop";

}  // namespace

void warp_car_shop::bind(Binder<warp_car_shop>& b) {
    b.field("main_camera", &warp_car_shop::main_camera);
    b.field("camera_car_shop", &warp_car_shop::camera_car_shop);
    b.field("button_buy", &warp_car_shop::button_buy);
    b.field("button_car_left", &warp_car_shop::button_car_left);
    b.field("button_car_right", &warp_car_shop::button_car_right);
    b.field("Panels_player_control", &warp_car_shop::Panels_player_control);
    b.field("canvas_car_shop", &warp_car_shop::canvas_car_shop);
    b.property("temp_inst_car_shop", &warp_car_shop::temp_inst_car_shop);
    b.field("point_newCar", &warp_car_shop::point_newCar);
    b.field("point_newBike", &warp_car_shop::point_newBike);
    b.field("point_old_vehicle", &warp_car_shop::point_old_vehicle);
    b.field("text_player_money", &warp_car_shop::text_player_money);
    b.field("text_price_car", &warp_car_shop::text_price_car);
    b.property("shop_car_scr", &warp_car_shop::shop_car_scr);
    b.field("localization_modules", &warp_car_shop::localization_modules);
    b.op("exit_car_shop", &warp_car_shop::exit_car_shop);
}

void warp_car_shop::Start() {
    for (Localization_module& m : localization_modules) m.Initialization();
    if (GameObject* cam = main_camera_object()) scr_GameUI = cam->get_component<GameUI>();
    // Index 2 is the highest one read later, so three entries are the least that will do. A
    // shorter list is reported here once and then gives empty texts instead of stopping the shop.
    if (localization_modules.size() < 3)
        log_error("warp_car_shop: the shop's texts need entries 1 and 2 (price, owned); it has {}",
                  localization_modules.size());
}

void warp_car_shop::OnTriggerEnter(Collider* other) {
    GameObject* o = other ? other->game_object() : nullptr;
    // The last test keeps a second touch during a visit from building another showroom over the
    // first.
    if (!o || !o->compare_tag("Player") || temp_inst_car_shop) return;
    enter();
}

// Returns a reference, so the fallback for a short list is a static string that outlives the call.
const std::string& warp_car_shop::text_of(size_t module) const {
    static const std::string none;
    return module < localization_modules.size() ? localization_modules[module].name : none;
}

// Binds one canvas button to one action of the current showroom. It copies shop_car_scr into the
// listener, so that Ref must be set before this is called.
void warp_car_shop::wire_button(const Ref<GameObject>& button, void (*press)(shop_car&)) {
    Button* b = button ? button->get_component<Button>() : nullptr;
    if (!b) {
        log_error("warp_car_shop: a shop button has no Button; it does nothing");
        return;
    }
    // The canvas buttons stay when a showroom is removed. Without clearing them, a second visit
    // would leave two listeners on the same button.
    b->on_click.remove_all_listeners();
    b->on_click.add_listener([shop = shop_car_scr, press] {
        // The listener may still be called after its showroom has gone, hence the lookup through
        // the Ref at press time.
        if (shop_car* s = shop.get()) press(*s);
    });
}

void warp_car_shop::enter() {
    Template* t = Resources::load_template(kShowroom);
    // The room keeps the entrance's x and z and is lifted by the showroom height: an entrance at y
    // 5 gives a room at y 1005.
    GameObject* room =
        t ? instantiate(t, transform()->position() + Vec3(0, kShowroomHeight, 0), euler({0, -90, 0})) : nullptr;
    shop_car* shop = room ? room->get_component<shop_car>() : nullptr;
    Transform* camera_point = room ? room->transform()->find("Camera_shop") : nullptr;
    Camera* camera = camera_point ? camera_point->game_object()->get_component<Camera>() : nullptr;
    // Everything that can fail is checked before the canvas, HUD or cameras are touched, so a
    // failed entry has just the half-usable room to remove.
    if (!shop || !camera) {
        log_error("warp_car_shop: the showroom '{}' {}; the player stays outside", kShowroom,
                  !room ? "cannot be made" : "has no shop_car or no camera on 'Camera_shop'");
        if (room) destroy(room);
        return;
    }
    set_shown(canvas_car_shop, true);
    GameUI* hud = scr_GameUI.get();
    if (hud) hud->isHide_Controls = true;
    temp_inst_car_shop = room;
    camera_car_shop = camera;
    shop_car_scr = shop;
    shop->button_buy = button_buy;
    shop->Button_car_left = button_car_left;
    shop->Button_car_right = button_car_right;
    // The numbers follow select_car(): 0 steps to the next vehicle, 1 to the previous one.
    wire_button(button_car_right, [](shop_car& s) { s.select_car(0); });
    wire_button(button_car_left, [](shop_car& s) { s.select_car(1); });
    wire_button(button_buy, [](shop_car& s) { s.buy_car(); });
    shop->text_price_car = text_price_car;
    shop->point_newCar = point_newCar;
    shop->point_newBike = point_newBike;
    shop->point_old_vehicle = point_old_vehicle;
    GameObject* cam = main_camera_object();
    UI_element* hub = cam ? cam->get_component<UI_element>() : nullptr;
    shop->scr_UI_element = hub;
    // The indices shift by one here: entry 1 of this list becomes loc_names[0], entry 2 becomes
    // loc_names[1].
    shop->loc_names = {text_of(1), text_of(2)};
    if (hud) set_shown(hud->mapUI.mini_map_black, true);
    camera->set_enabled(true);
    if (hub) hub->temp_room = room;
    if (hud) hud->SetEnterToRoom(true);
    log_info("warp_car_shop: the player enters the showroom");
}

// Each object is looked up and tested on its own, so a missing HUD, camera or canvas doesn't keep
// the room from being removed.
void warp_car_shop::exit_car_shop() {
    GameUI* hud = scr_GameUI.get();
    if (hud) {
        set_shown(hud->mapUI.mini_map_black, false);
        hud->isHide_Controls = false;
    }
    if (Camera* c = main_camera.get()) c->set_enabled(true);
    if (Camera* c = camera_car_shop.get()) c->set_enabled(false);
    set_shown(canvas_car_shop, false);
    if (GameObject* room = temp_inst_car_shop.get()) destroy(room);
    Resources::unload_unused_assets();
    // Clearing the Ref ends the visit and lets the entrance trigger work again.
    temp_inst_car_shop.reset();
    if (hud) hud->SetEnterToRoom(false);
    log_info("warp_car_shop: the player leaves the showroom");
}

}  // namespace qn
