#pragma once
// Keeps `vehicleAmount` traffic cars on the roads around the player: cars come in out of the main
// camera's sight between the spawn distances, and go (kept for reuse) once far away, stuck or upside
// down. At most one car comes in per frame, so raising the amount never stalls a frame. Cars are made
// ahead of need, one a frame while fewer than `vehicleAmount` exist, so that bringing one in (or the
// amount's rise) takes a ready car rather than building one in the middle of a running city.
#include "platform/engine/Component.hpp"

#include <string>
#include <vector>

namespace qn {

class TrafficDriver;
class TrafficNetwork;

class TrafficSpawner : public Component {
 public:
    static void bind(Binder<TrafficSpawner>& b);

    int vehicle_amount = 0;
    std::vector<std::string> car_templates;  // resource paths, taken in turn
    Ref<TrafficNetwork> network;              // found in the scene when not set
    Ref<Transform> player;                    // the network's player when not set
    float spawn_min_distance = 50;
    float spawn_max_distance = 140;
    float despawn_distance = 180;
    float clearance = 12;      // metres free around a spawn point
    float stuck_limit = 10;    // seconds a driver may stand without a reason
    float upside_down_limit = 3;

    void set_vehicle_amount(int n) { vehicle_amount = n < 0 ? 0 : n; }
    int active_count() const { return static_cast<int>(active_.size()); }
    int made_count() const { return made_; }
    // Cars made and not yet driven.
    int spare_count() const { return static_cast<int>(spares_.size() - spare_head_); }

    void Update() override;

 private:
    TrafficNetwork* net();
    Transform* followed();
    bool try_spawn(TrafficNetwork& net, Vec3 around);
    GameObject* take_car();
    GameObject* make_car(Transform* parent);
    void make_spare();
    void park(size_t i);
    bool seen(Vec3 p) const;

    // The cars driving now, each with its driver (looked up once, when the car comes in).
    struct Active {
        Ref<GameObject> car;
        Ref<TrafficDriver> driver;
    };
    std::vector<Active> active_;
    std::vector<Ref<GameObject>> free_;  // parked after a drive; the last parked comes in first
    // Made ahead, deactivated, taken in the order made (so the templates keep their turns).
    std::vector<Ref<GameObject>> spares_;
    size_t spare_head_ = 0;
    Ref<GameObject> spare_holder_;
    size_t next_template_ = 0;
    int made_ = 0;
    bool warned_templates_ = false;
};

}  // namespace qn
