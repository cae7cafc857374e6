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

    // Seats the player as the driver: the controller's player-control flag, the car in use, the
    // dashboard with the car's fuel record, and the vehicle camera in place of the orbit camera. The
    // player's body rides along, hidden, at the driver's seat.
    void seat_player();

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The dashboard's rev fraction for an engine speed (its offset is kept as the gauge expects it).
    static float dashboard_rpm(float rpm, float min_rpm, float max_rpm);

 private:
    void read_player_inputs();

    Ref<CarController> car_;
    Ref<GameObject> seated_;  // the player's body while seated here
    Ref<VehicleInputHub> hub_;
    Ref<GameUI> ui_;
};

}  // namespace qn
