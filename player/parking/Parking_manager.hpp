#pragma once
// The parking check on the main-camera object (the gas station, the taxi shift): see Parking.
#include "platform/engine/Component.hpp"
#include "player/parking/Parking.hpp"

namespace qn {

class Parking_manager : public Component, public ParkingState {
 public:
    static void bind(Binder<Parking_manager>& b);

    void Start() override { start_common(); }
    void SetRayPoints(const std::vector<Ref<Transform>>& points) { bind_points(points); }
    // The four-wheel form, for callers by name (scene events, scripts).
    void SetRayPoints(Transform* a, Transform* b, Transform* c, Transform* d) { bind_points({a, b, c, d}); }
    bool Update_parking() { return step(true); }
    void Reset();
    void Hide_parking_panel();
};

}  // namespace qn
