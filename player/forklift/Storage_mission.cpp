/*
 * Brings out one load after a delay, gives it a destination and shows or hides the marker there as
 * the load is picked up and set down. A destination is three numbers stored on the load itself,
 * and place_marker turns them back into an object whenever it is needed. The load holds a link to
 * this job and reports through it, while temp_object remembers which load is being carried.
 */
#include "player/forklift/Storage_mission.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Random.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Template.hpp"
#include "player/forklift/Forklift_obj.hpp"

namespace qn {

void Storage_mission::Lift_sources::bind(RecordBinder<Lift_sources>& b) {
    b.field("anim", &Lift_sources::anim);
    b.field("spawn_points", &Lift_sources::spawn_points);
    b.field("spawn_point", &Lift_sources::spawn_point);
    b.field("sprite_color", &Lift_sources::sprite_color);
    b.field("sprite_number", &Lift_sources::sprite_number);
    b.field("sprite_arrow", &Lift_sources::sprite_arrow);
}

void Storage_mission::Stock_place::bind(RecordBinder<Stock_place>& b) {
    b.field("place_state", &Stock_place::place_state);
    b.field("place", &Stock_place::place);
}

void Storage_mission::Stock::bind(RecordBinder<Stock>& b) {
    b.field("name", &Stock::name);
    b.field("color", &Stock::color);
    b.field("sprite", &Stock::sprite);
    b.field("stock_places", &Stock::stock_places);
}

void Storage_mission::bind(Binder<Storage_mission>& b) {
    b.field("lifts", &Storage_mission::lifts);
    b.field("stocks", &Storage_mission::stocks);
    b.field("all_free_stock_places", &Storage_mission::all_free_stock_places);
    b.field("prefab_load", &Storage_mission::prefab_load);
    b.field("temp_object", &Storage_mission::temp_object);
    // The place trigger calls this through send_message with the same string, so the two have to
    // change together.
    b.op("Take_message", &Storage_mission::Take_message);
    b.op("Take_object", &Storage_mission::Take_object);
    b.op("Generate_action", &Storage_mission::Generate_action);
}

void Storage_mission::Start() { start_routine(first_load()); }

// Runs once: after the wait a single load is brought out, and further ones need another call of
// Generate_action.
Routine Storage_mission::first_load() {
    co_await wait_seconds(kFirstLoadDelay);
    Generate_action();
}

void Storage_mission::Take_message(const std::string& text) {
    if (text != "Place") return;
    log_info("Place");
    // The count stops at zero, however many places are reported filled.
    if (all_free_stock_places > 0) --all_free_stock_places;
}

// Resolves stock, then width, then place: the numbers 1, 0 and 2 lead to
// stocks[1].stock_places[0].place[2]. Each index is checked against its own list before use, and a
// negative one is refused before the cast could turn it into a huge number.
GameObject* Storage_mission::place_marker(const Forklift_obj& load) const {
    const auto in = [](int i, size_t n) { return i >= 0 && static_cast<size_t>(i) < n; };
    if (!in(load.id_stock, stocks.size())) return nullptr;
    const Stock& area = stocks[static_cast<size_t>(load.id_stock)];
    if (!in(load.id_width, area.stock_places.size())) return nullptr;
    const Stock_place& row = area.stock_places[static_cast<size_t>(load.id_width)];
    if (!in(load.id_place, row.place.size())) return nullptr;
    const Transform* t = row.place[static_cast<size_t>(load.id_place)].get();
    return t ? t->game_object() : nullptr;
}

void Storage_mission::Take_object(Forklift_obj* load) {
    // A null load means the carried one was set down, so the marker to hide is found through
    // temp_object. This has to happen before temp_object is overwritten below.
    const Forklift_obj* marked = load ? load : temp_object.get();
    if (marked) {
        if (GameObject* marker = place_marker(*marked)) {
            marker->set_active(load != nullptr);
        } else {
            log_error("Storage_mission on '{}': load '{}' has no place {}/{}/{}", object_name(), marked->object_name(),
                      marked->id_stock, marked->id_width, marked->id_place);
        }
    }
    temp_object = load;
}

void Storage_mission::Generate_action() {
    if (lifts.empty() || !prefab_load) {
        log_error("Storage_mission on '{}': no lift or no load template; no load is brought out", object_name());
        return;
    }
    const Lift_sources& lift = lifts[static_cast<size_t>(random_index(static_cast<int>(lifts.size())))];
    const Transform* at = lift.spawn_point.get();
    if (!at) {
        log_error("Storage_mission on '{}': a lift has no spawn point; no load is brought out", object_name());
        return;
    }
    GameObject* made = instantiate(prefab_load.get(), at->position(), at->rotation());
    Forklift_obj* load = made ? made->get_component<Forklift_obj>() : nullptr;
    if (!load) {
        log_error("Storage_mission on '{}': the load template carries no Forklift_obj", object_name());
        return;
    }
    // Start_Destroy reports through this link; without it, it returns early and no marker would
    // change.
    load->scr_Storage_mission = this;
    // The numbers are drawn from the outside in, because the range of each depends on the list
    // chosen before it. An empty list leaves the remaining numbers as the template had them, and
    // place_marker then returns null.
    if (!stocks.empty()) {
        load->id_stock = random_index(static_cast<int>(stocks.size()));
        const Stock& area = stocks[static_cast<size_t>(load->id_stock)];
        if (!area.stock_places.empty()) {
            load->id_width = random_index(static_cast<int>(area.stock_places.size()));
            const Stock_place& row = area.stock_places[static_cast<size_t>(load->id_width)];
            if (!row.place.empty()) load->id_place = random_index(static_cast<int>(row.place.size()));
        }
    }
    // A load without a destination is only logged: it stays in the scene and the lift still opens.
    if (!place_marker(*load)) log_error("Storage_mission on '{}': no place to send the load to", object_name());
    if (Animator* a = lift.anim.get()) a->Play("Open");
}

}  // namespace qn
