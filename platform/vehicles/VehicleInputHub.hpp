#pragma once
// The vehicle kit's input hub, one per scene on the main-camera object: the control mode, the on-screen
// jump request, and the get-in / get-out requests every vehicle user shares.
#include "platform/engine/GameObject.hpp"

#include <limits>

namespace qn {

class VehicleInputHub : public Component {
 public:
    static constexpr int kKeyboard = 1;
    static constexpr int kTouch = 2;
    // Seconds of real time after an accepted get-in or get-out during which both are ignored. Real time,
    // because the calls app asks for a get-out while the game is paused.
    static constexpr float kLockSeconds = 2;

    static void bind(Binder<VehicleInputHub>& b);

    Ref<GameObject> get_in_button;  // shown and hidden by the hub's users
    bool isGetIn = false;           // a get-in was requested
    bool isDriving = false;
    bool isJump = false;            // the on-screen jump was pressed and nobody took it yet
    int control_mode = kKeyboard;   // 2 on phones, 1 elsewhere; taken at Awake

    // The hub on the main-camera object, else the first one in the scene; none without.
    static VehicleInputHub* find();
    // The found hub's control mode; without a hub, the mode the platform would give it.
    static int current_control_mode();
    static int platform_control_mode();

    // Both return whether the request was accepted (false while locked).
    bool Get_in();
    bool Get_out();
    void Button_jump() { isJump = true; }

    void Awake() override;
    void Update() override;

 private:
    bool locked() const;
    float last_accepted_ = -std::numeric_limits<float>::infinity();
};

}  // namespace qn
