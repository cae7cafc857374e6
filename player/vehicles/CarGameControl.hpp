#pragma once
// The game's side of the kit's car controller on the same object: the empty shared tank stops the
// engine, scripted drive or the player's inputs feed it (nobody driving holds it on the handbrake),
// the lights follow the inputs and the hub's clock, and the dashboard and HUD gauges get its values.
#include "platform/engine/Component.hpp"

namespace qn {

class CarController;
class GameUI;
class VehicleInputHub;

class CarGameControl : public Component {
 public:
    static void bind(Binder<CarGameControl>& b);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The dashboard's rev fraction for an engine speed (its offset is kept as the gauge expects it).
    static float dashboard_rpm(float rpm, float min_rpm, float max_rpm);

 private:
    void read_player_inputs();

    Ref<CarController> car_;
    Ref<VehicleInputHub> hub_;
    Ref<GameUI> ui_;
};

}  // namespace qn
