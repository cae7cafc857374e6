/*
 * Each Update first walks the driving cars, dropping those that are gone and parking those that
 * are far, stuck or surplus, then makes at most one spare and brings in at most one car. Cars move
 * between three lists: `spares_` (made, not yet driven), `active_` (driving) and `free_` (parked).
 * A car coming in is drawn from `free_` first, then `spares_`, and is built on the spot only when
 * both are empty. Without a followed transform or a network, Update does nothing.
 */
#include "platform/traffic/TrafficSpawner.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/math/Random.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Camera.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/traffic/LaneNavigation.hpp"
#include "platform/traffic/TrafficDriver.hpp"
#include "platform/traffic/TrafficNetwork.hpp"

#include <cmath>

namespace qn {

namespace {
// Random waypoints tried per call of try_spawn; if none fits, Update tries again next frame, so
// the cost of a frame stays bounded.
constexpr int kSpawnSamples = 8;
}

void TrafficSpawner::bind(Binder<TrafficSpawner>& b) {
    b.field("vehicleAmount", &TrafficSpawner::vehicle_amount);
    b.field("car_templates", &TrafficSpawner::car_templates);
    b.field("network", &TrafficSpawner::network);
    b.field("player", &TrafficSpawner::player);
    b.field("spawn_min_distance", &TrafficSpawner::spawn_min_distance);
    b.field("spawn_max_distance", &TrafficSpawner::spawn_max_distance);
    b.field("despawn_distance", &TrafficSpawner::despawn_distance);
    b.field("clearance", &TrafficSpawner::clearance);
    b.field("stuck_limit", &TrafficSpawner::stuck_limit);
    b.field("upside_down_limit", &TrafficSpawner::upside_down_limit);
    b.property("active_count", &TrafficSpawner::active_count);
    b.property("made_count", &TrafficSpawner::made_count);
    b.property("spare_count", &TrafficSpawner::spare_count);
    b.op("set_vehicle_amount", &TrafficSpawner::set_vehicle_amount);
}

TrafficNetwork* TrafficSpawner::net() {
    if (!network) network = TrafficNetwork::find();
    return network.get();
}

Transform* TrafficSpawner::followed() {
    if (Transform* p = player.get()) return p;
    TrafficNetwork* n = net();
    return n ? n->player.get() : nullptr;
}

// Tests the view only, not what stands in between: a point behind a building counts as seen. The
// 0.1 margin widens the viewport by a tenth on each side, for cars whose centre is just outside
// it. Without a main camera nothing is seen.
bool TrafficSpawner::seen(Vec3 p) const {
    Camera* cam = Camera::main();
    if (!cam) return false;
    const Vec3 v = cam->WorldToViewportPoint(p);
    return v.z > 0 && v.x > -0.1f && v.x < 1.1f && v.y > -0.1f && v.y < 1.1f;
}

// Fills the gap with the last entry, so the order of `active_` changes and slot `i` may hold
// another car afterwards.
void TrafficSpawner::park(size_t i) {
    if (GameObject* go = active_[i].car.get()) {
        go->set_active(false);
        free_.push_back(active_[i].car);
    }
    active_[i] = active_.back();
    active_.pop_back();
}

GameObject* TrafficSpawner::make_car(Transform* parent) {
    if (car_templates.empty()) {
        if (!warned_templates_) log_warning("Traffic: the spawner has no car templates");
        warned_templates_ = true;
        return nullptr;
    }
    // The turn advances even when the load fails, so the next call tries the next path: three
    // templates give 0, 1, 2, 0.
    const std::string& path = car_templates[next_template_++ % car_templates.size()];
    Template* t = Resources::load_template(path);
    GameObject* go = t ? instantiate(t, parent) : nullptr;
    if (!go) {
        if (!warned_templates_) log_warning("Traffic: no car template at '{}'", path);
        warned_templates_ = true;
        return nullptr;
    }
    // try_spawn uses both components without testing for null, so a car lacking either must not be
    // handed out. Clearing the templates ends all further making of cars.
    if (!go->get_component<TrafficDriver>() || !go->get_component<LaneNavigation>()) {
        log_warning("Traffic: the car template '{}' has no driver or lane navigation", path);
        go->set_active(false);
        free_.clear();
        spares_.clear();
        spare_head_ = 0;
        car_templates.clear();
        return nullptr;
    }
    ++made_;
    return go;
}

// A spare waits under an inactive holder, not yet woken: it wakes when it comes in, as a car made on
// the spot would.
void TrafficSpawner::make_spare() {
    // Parked cars count as owned: with an amount of 20, 12 driving, 5 spare and 3 parked, nothing
    // is made. Parked references whose car is gone do not count.
    size_t owned = active_.size() + static_cast<size_t>(spare_count());
    for (const Ref<GameObject>& r : free_) owned += r.get() != nullptr;
    if (static_cast<int>(owned) >= vehicle_amount || car_templates.empty()) return;
    if (!spare_holder_) {
        GameObject* holder = game_object()->app().create_object("Spare cars", transform());
        holder->set_active(false);
        spare_holder_ = holder;
    }
    if (GameObject* go = make_car(spare_holder_->transform())) spares_.emplace_back(go);
}

GameObject* TrafficSpawner::take_car() {
    while (!free_.empty()) {
        Ref<GameObject> r = free_.back();
        free_.pop_back();
        if (GameObject* go = r.get()) return go;
    }
    // Taking a spare moves the head instead of erasing from the front; the list is cleared when
    // the head reaches its end.
    while (spare_head_ < spares_.size()) {
        GameObject* go = spares_[spare_head_++].get();
        if (spare_head_ == spares_.size()) {
            spares_.clear();
            spare_head_ = 0;
        }
        if (go) {
            // Under the inactive holder the car would stay inactive in the hierarchy, whatever its
            // own flag says.
            go->transform()->set_parent(transform(), false);
            return go;
        }
    }
    return make_car(transform());
}

bool TrafficSpawner::try_spawn(TrafficNetwork& n, Vec3 around) {
    const int count = static_cast<int>(n.waypoints.size());
    if (count == 0) return false;
    for (int k = 0; k < kSpawnSamples; ++k) {
        const int w = random_index(count);
        const TrafficWaypoint& wp = n.waypoints[w];
        // The heading below reads next[0], so a dead end cannot be a spawn point.
        if (wp.next.empty()) continue;
        Vec3 flat = wp.position - around;
        flat.y = 0;
        const float d = glm::length(flat);
        if (d < spawn_min_distance || d > spawn_max_distance || seen(wp.position)) continue;
        bool clear = true;
        for (const Active& a : active_) {
            GameObject* go = a.car.get();
            if (go && glm::length(go->transform()->position() - wp.position) < clearance) {
                clear = false;
                break;
            }
        }
        if (!clear) continue;
        // Taken only once the place has passed every test: from here until the push below the car
        // is in none of the lists.
        GameObject* car = take_car();
        if (!car) return false;
        Vec3 dir = n.waypoints[wp.next[0]].position - wp.position;
        dir.y = 0;
        car->transform()->set_position(wp.position + Vec3(0, 0.3f, 0));
        car->transform()->set_rotation(look_rotation(glm::normalize(dir), {0, 1, 0}));
        if (auto* rb = car->get_component<Rigidbody>()) {
            rb->set_velocity(Vec3(0));
            rb->set_angular_velocity(Vec3(0));
        }
        // A parked car is switched on after it has been moved and stopped, so it does not show up
        // at the place where it was parked.
        car->set_active(true);
        car->get_component<LaneNavigation>()->place_at(w);
        auto* driver = car->get_component<TrafficDriver>();
        driver->reset_state();
        active_.push_back({car, driver});
        return true;
    }
    return false;
}

void TrafficSpawner::Update() {
    Transform* p = followed();
    TrafficNetwork* n = net();
    if (!p || !n) return;
    const Vec3 around = p->position();
    // Walked from the back: a removal moves the last entry into slot `i`, and that entry has
    // already been looked at, so none is skipped.
    for (size_t i = active_.size(); i-- > 0;) {
        GameObject* go = active_[i].car.get();
        // A car switched off by other code is let go, not parked, so it is not reused.
        if (!go || !go->active_self()) {
            active_[i] = active_.back();
            active_.pop_back();
            continue;
        }
        Vec3 flat = go->transform()->position() - around;
        flat.y = 0;
        const TrafficDriver* d = active_[i].driver.get();
        const bool stuck = d && (d->stuck_time > stuck_limit || d->upside_down_time > upside_down_limit);
        // Read afresh for each car, since parking shrinks the list: with 22 driving and an amount
        // of 20, two surplus cars go and the rest stay.
        const bool too_many = static_cast<int>(active_.size()) > vehicle_amount;
        // Far cars go even in view; stuck or surplus ones wait until they are out of sight. By
        // default the despawn distance (180) lies beyond the spawn maximum (140), so a car just
        // brought in is not taken back at once.
        if (glm::length(flat) > despawn_distance || ((stuck || too_many) && !seen(go->transform()->position())))
            park(i);
    }
    // Comes before try_spawn, so that a spare made in this frame can be the one that comes in.
    make_spare();
    if (static_cast<int>(active_.size()) < vehicle_amount) try_spawn(*n, around);
}

}  // namespace qn
