/*
 * Turns the F key and direct calls into get-in and get-out requests, kept as flags on the
 * component. Update chooses the request by isDriving, and both requests pass the same lock, so one
 * that is accepted holds off the other as well. Awake takes the control mode from the platform;
 * the static lookups search for the hub anew on each call.
 */
#include "platform/vehicles/VehicleInputHub.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/input/Application.hpp"
#include "platform/input/Input.hpp"

namespace qn {

void VehicleInputHub::bind(Binder<VehicleInputHub>& b) {
    b.field("get_in_button", &VehicleInputHub::get_in_button);
    b.field("isGetIn", &VehicleInputHub::isGetIn);
    b.field("isDriving", &VehicleInputHub::isDriving);
    b.field("isJump", &VehicleInputHub::isJump);
    b.field("control_mode", &VehicleInputHub::control_mode);
    b.op("Get_in", &VehicleInputHub::Get_in);
    b.op("Get_out", &VehicleInputHub::Get_out);
    b.op("Button_jump", &VehicleInputHub::Button_jump);
}

VehicleInputHub* VehicleInputHub::find() {
    App& app = App::current();
    if (GameObject* cam = app.main_camera_object())
        if (auto* hub = cam->get_component<VehicleInputHub>()) return hub;
    return app.find_object_of_type<VehicleInputHub>();
}

int VehicleInputHub::platform_control_mode() {
    RuntimePlatform p = Application::platform();
    return (p == RuntimePlatform::Android || p == RuntimePlatform::IPhonePlayer) ? kTouch : kKeyboard;
}

int VehicleInputHub::current_control_mode() {
    VehicleInputHub* hub = find();
    return hub ? hub->control_mode : platform_control_mode();
}

void VehicleInputHub::Awake() { control_mode = platform_control_mode(); }

void VehicleInputHub::Update() {
    if (!Input::get_key_down(KeyCode::F)) return;
    if (isDriving)
        Get_out();
    else
        Get_in();
}

// The start value of minus infinity makes the difference infinite, so the first request passes.
// After one accepted at 10.0 s, a request at 11.9 is refused and one at 12.0 goes through.
bool VehicleInputHub::locked() const { return Time::unscaled_time() - last_accepted_ < kLockSeconds; }

bool VehicleInputHub::Get_in() {
    if (locked()) return false;
    // Set only past the lock: a refused press changes no flag and does not lengthen the wait.
    isGetIn = true;
    isDriving = true;
    last_accepted_ = Time::unscaled_time();
    return true;
}

bool VehicleInputHub::Get_out() {
    if (locked()) return false;
    isGetIn = false;
    isDriving = false;
    last_accepted_ = Time::unscaled_time();
    return true;
}

}  // namespace qn
