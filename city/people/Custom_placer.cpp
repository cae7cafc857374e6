/*
 * Moves the object once, at start, to a randomly drawn pose and keeps the index of the draw in
 * random_value. An empty list leaves the object where it stood.
 */
#include "city/people/Custom_placer.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Random.hpp"

namespace qn {

void custom_place::bind(RecordBinder<custom_place>& b) {
    b.field("position", &custom_place::position);
    b.field("rotation", &custom_place::rotation);
}

void Custom_placer::bind(Binder<Custom_placer>& b) {
    b.field("random_places", &Custom_placer::random_places);
    b.field("random_value", &Custom_placer::random_value);
}

void Custom_placer::Start() {
    if (random_places.empty()) {
        log_warning("Custom_placer on '{}': no places to choose from", game_object()->name());
        return;
    }
    // Drawn only after the empty check, because the list is then indexed with it. A value bound
    // from the scene is overwritten here.
    random_value = random_index(static_cast<int>(random_places.size()));
    const custom_place& p = random_places[static_cast<size_t>(random_value)];
    transform()->set_local_position(p.position);
    transform()->set_local_euler_angles(p.rotation);
}

}  // namespace qn
