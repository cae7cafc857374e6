/*
 * Links the property to the shop while the player stands in its trigger, and shows bought add-ons
 * once their delivery arrives. A purchase starts camerea_target, which sets the scene and starts
 * active_hangar to bring in the carrier. Update waits for the carrier to come close to the marker,
 * then shows the add-ons from their saved state and resets the carrier for the next delivery.
 */
#include "city/property/house.hpp"

#include "city/property/shop.hpp"
#include "core/hub/OrbitCameraLink.hpp"
#include "core/shared/Shown.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Camera.hpp"

namespace qn {

namespace {

constexpr float kArrivalDistance = 1;

OrbitCameraLink* orbit_camera() {
    GameObject* cam = main_camera_object();
    return cam ? cam->get_component<OrbitCameraLink>() : nullptr;
}

}  // namespace

void house::bind(Binder<house>& b) {
    b.field("id_object", &house::id_object);
    b.field("hangar", &house::hangar);
    b.field("Enter_Circle", &house::Enter_Circle);
    b.field("car_delivery", &house::car_delivery);
    b.field("point_spawn_box", &house::point_spawn_box);
    b.field("player", &house::player);
    b.field("product", &house::product);
    b.field("player_buy", &house::player_buy);
    b.field("name_product_buy", &house::name_product_buy);
    b.op("camerea_target", &house::camerea_target);
    b.op("active_hangar", &house::active_hangar);
}

// Add-on 2 of a property named "Farm" is saved as "Farm_2". Renaming the object or reordering its
// product list would therefore cut saved purchases off from their add-ons.
std::string house::product_key(int i) const { return game_object()->name() + "_" + std::to_string(i); }

bool house::is_bought(int i) const { return Prefs::get_int(product_key(i)) == 1; }

void house::Start() {
    GameObject* cam = main_camera_object();
    shop_scr = cam ? cam->get_component<shop>() : nullptr;
    Camera_main = cam ? cam->get_component<Camera>() : nullptr;
    // The resting place has to be read before a delivery moves the carrier, because Update puts it
    // back here after an arrival.
    if (Transform* h = hangar.get()) pos_hangar = h->position();
    show_products();
}

void house::show_products() {
    for (size_t i = 0; i < product.size(); ++i) set_shown(product[i].house_product, is_bought(static_cast<int>(i)));
}

void house::OnTriggerEnter(Collider* other) {
    if (!other || !other->game_object()->compare_tag("Player")) return;
    player = other->transform();
    if (shop* s = shop_scr.get()) {
        // The shop's Update reads these fields to show its button and to build the list from this
        // property.
        s->house_scr = this;
        s->player_enter = true;
        s->id_obj_enter = id_object;
        s->number_product = static_cast<int>(product.size());
    }
}

void house::OnTriggerExit(Collider* other) {
    if (!other || !other->game_object()->compare_tag("Player")) return;
    if (shop* s = shop_scr.get()) {
        s->house_scr = nullptr;
        // Clearing this flag is what makes the shop hide its button and take its list down;
        // id_obj_enter keeps its value.
        s->player_enter = false;
        s->id_obj_enter = id_object;
        s->number_product = 0;
    }
}

void house::Update() {
    Transform* carrier = hangar.get();
    Transform* marker = Enter_Circle.get();
    // The distance counts only while the carrier is active, so a marker near its resting place
    // cannot end a delivery before active_hangar has turned it on.
    if (carrier && marker && carrier->game_object()->active_in_hierarchy() &&
        distance(carrier->position(), marker->position()) <= kArrivalDistance) {
        player_buy = true;
        carrier->game_object()->set_active(false);
    }
    if (!player_buy) return;
    show_products();
    if (Transform* p = player.get()) p->game_object()->send_message("Button_Down");
    if (marker) set_shown(marker->game_object(), false);
    // Cleared so that the arrival steps run once per delivery and not in every later frame.
    player_buy = false;
    if (carrier) carrier->set_position(pos_hangar);
}

Routine house::camerea_target() {
    if (Transform* car = car_delivery.get()) set_shown(car->game_object(), true);
    if (shop* s = shop_scr.get()) set_shown(s->panel_shop, false);
    // The orbit camera stays off for the whole scene so that the fixed viewpoint set next can
    // hold.
    if (OrbitCameraLink* orbit = orbit_camera()) orbit->set_enabled(false);
    if (Camera* cam = Camera_main.get(); cam && point_spawn_box)
        cam->transform()->set_position_and_rotation(point_spawn_box->position(), point_spawn_box->rotation());
    // Runs beside this routine without being awaited: the carrier appears 3.5 seconds in, halfway
    // through the 7 second scene.
    start_routine(active_hangar());
    if (Transform* marker = Enter_Circle.get()) set_shown(marker->game_object(), true);
    co_await wait_seconds(7);
    if (OrbitCameraLink* orbit = orbit_camera()) orbit->set_enabled(true);
    // The scene ends by time alone; Update still handles the carrier if it arrives later.
    if (Transform* car = car_delivery.get()) set_shown(car->game_object(), false);
}

Routine house::active_hangar() {
    co_await wait_seconds(3.5f);
    if (Transform* carrier = hangar.get()) carrier->game_object()->set_active(true);
}

}  // namespace qn
