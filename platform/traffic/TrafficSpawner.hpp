#pragma once
// The traffic system's spawner. So far it only holds how many vehicles it keeps on the roads; the
// spawning itself comes with the traffic system.
#include "platform/engine/Component.hpp"

namespace qn {

class TrafficSpawner : public Component {
 public:
    static void bind(Binder<TrafficSpawner>& b) {
        b.field("vehicleAmount", &TrafficSpawner::vehicle_amount);
        b.op("set_vehicle_amount", &TrafficSpawner::set_vehicle_amount);
    }
    int vehicle_amount = 0;
    void set_vehicle_amount(int n) { vehicle_amount = n < 0 ? 0 : n; }
};

}  // namespace qn
