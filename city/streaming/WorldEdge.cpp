/*
 * Checks the height of the watched bodies every frame and sets a fallen one down at rest on the
 * street grid. The grid is computed from its first line, spacing and count, so these fields must
 * match the streets that were built.
 */
#include "city/streaming/WorldEdge.hpp"

#include "core/hub/UI_element.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Rigidbody.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

void WorldEdge::bind(Binder<WorldEdge>& b) {
    b.field("bodies", &WorldEdge::bodies);
    b.field("lowest_y", &WorldEdge::lowest_y);
    b.field("street_first", &WorldEdge::street_first);
    b.field("street_spacing", &WorldEdge::street_spacing);
    b.field("street_count", &WorldEdge::street_count);
    b.field("rescue_height", &WorldEdge::rescue_height);
}

float WorldEdge::street_line(float v) const {
    const float last = street_first + street_spacing * static_cast<float>(std::max(street_count - 1, 0));
    if (!(street_spacing > 0)) return street_first;
    const float k = std::round((std::clamp(v, street_first, last) - street_first) / street_spacing);
    return street_first + k * street_spacing;
}

Vec3 WorldEdge::nearest_street(Vec3 p) const {
    const float last = street_first + street_spacing * static_cast<float>(std::max(street_count - 1, 0));
    const float x = std::clamp(p.x, street_first, last), z = std::clamp(p.z, street_first, last);
    // Along a street running east-west (z on a line), or along one running north-south.
    const Vec3 on_row{x, rescue_height, street_line(p.z)};
    const Vec3 on_column{street_line(p.x), rescue_height, z};
    // Compares on the ground plane only. From (95, 200) the row point is (95, 170) and the column
    // point (90, 200), so the column wins with 25 against 900.
    const auto flat = [&](Vec3 q) { return (q.x - p.x) * (q.x - p.x) + (q.z - p.z) * (q.z - p.z); };
    return flat(on_row) <= flat(on_column) ? on_row : on_column;
}

void WorldEdge::Update() {
    for (const Ref<Transform>& ref : bodies) rescue(ref.get());
    // The player's own car and two-wheeler are made by the garage as the city starts: the hub knows them.
    if (GameObject* cam = game_object()->app().main_camera_object())
        if (UI_element* hub = cam->get_component<UI_element>())
            for (const Ref<GameObject>& v : hub->player_vehicles)
                if (GameObject* go = v.get()) rescue(go->transform());
}

void WorldEdge::rescue(Transform* t) {
    if (!t || !t->game_object()->active_in_hierarchy()) return;
    const Vec3 p = t->position();
    // Written so that a height that is not a number counts as fallen too.
    if (!(p.y < lowest_y) && std::isfinite(p.y)) return;
    // Without a usable x and z there is no nearest street, so the body goes to the one nearest the
    // origin.
    const Vec3 back = nearest_street(std::isfinite(p.x) && std::isfinite(p.z) ? p : Vec3{0, 0, 0});
    t->set_position(back);
    if (Rigidbody* rb = t->game_object()->get_component<Rigidbody>(); rb && !rb->is_kinematic()) {
        // Otherwise the body would keep its falling speed and hit the street with it.
        rb->set_velocity({0, 0, 0});
        rb->set_angular_velocity({0, 0, 0});
    }
    log_info("City: {} fell below the world at y {}; back on the street at ({}, {})", t->object_name(), p.y, back.x,
             back.z);
}

}  // namespace qn
