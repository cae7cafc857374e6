/*
 * Connects a CarController to the game around it. Player input is read inside the controller's
 * physics step through a hook set in Awake, while Update checks the fuel once a frame, chooses
 * between scripted drive, player and hold, and publishes the gauge values. The fuel level comes in
 * and speed, revs and gear go out through DashboardInputs' shared statics, so no dashboard object
 * is needed here.
 */
#include "player/vehicles/CarGameControl.hpp"

#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/input/Input.hpp"
#include "platform/log/Log.hpp"
#include "platform/vehicles/CarController.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"
#include "player/vehicles/DashboardInputs.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

void CarGameControl::bind(Binder<CarGameControl>& b) {
    b.execution_order(-5);
}

// With limits of 1000 and 7000, 1000 rpm gives about 0.04 and 7000 about 0.79. Below two thirds of
// min_rpm the result is negative, and the dashboard takes 0 or less as a stopped engine.
float CarGameControl::dashboard_rpm(float rpm, float min_rpm, float max_rpm) {
    const float span = min_rpm + max_rpm;
    return span != 0 ? (rpm - min_rpm / 1.5f) / span : 0;
}

void CarGameControl::Awake() {
    car_ = get_component<CarController>();
    CarController* car = car_.get();
    if (!car) {
        log_error("CarGameControl on '{}': no CarController beside it", object_name());
        return;
    }
    car->on_physics_step = [self = Ref<CarGameControl>(this)] {
        if (CarGameControl* me = self.get()) me->read_player_inputs();
    };
}

void CarGameControl::Start() {
    // Looked up once: a search of the scene every step would cost more than the car's own physics.
    hub_ = VehicleInputHub::find();
    if (GameObject* main = game_object()->app().main_camera_object()) ui_ = main->get_component<GameUI>();
}

void CarGameControl::OnDestroy() {
    if (CarController* car = car_.get()) car->on_physics_step = nullptr;
}

void CarGameControl::read_player_inputs() {
    CarController* car = car_.get();
    // Leaves the inputs untouched for a scripted or undriven car, where Update calls AI_control or
    // hold instead.
    if (!car || car->isAI_control || !car->canControl) return;
    float h = 0, v = 0;
    const VehicleInputHub* hub = hub_.get();
    const int mode = hub ? hub->control_mode : VehicleInputHub::platform_control_mode();
    if (mode == VehicleInputHub::kTouch) {
        h = Input::get_axis("HorizontalJoystick");
        v = Input::get_axis("VerticalJoystick");
    } else {
        h = Input::get_axis("Horizontal");
        v = Input::get_axis("Vertical");
    }
    if (!std::isfinite(h)) h = 0;
    if (!std::isfinite(v)) v = 0;
    car->steerInput = std::clamp(h, -1.0f, 1.0f);
    // One axis feeds two pedals: v = -0.6 gives throttle 0 and brake 0.6.
    car->throttleInput = std::clamp(v, 0.0f, 1.0f);
    car->brakeInput = std::clamp(-v, 0.0f, 1.0f);
    car->handbrakeInput = Input::get_key(KeyCode::Space) ? 1.0f : 0.0f;
    car->boostInput = Input::get_key(KeyCode::LeftShift) ? 1.0f : 0.0f;
}

void CarGameControl::Update() {
    CarController* car = car_.get();
    if (!car) return;
    if (car->engineRunning && DashboardInputs::fuel_current <= 0) car->KillEngine();
    if (car->isAI_control) {
        if (car->engineRunning)
            car->AI_control();
        else
            car->hold();
    } else if (car->canControl) {
        car->update_lights(UI_element::time_world_h);
    } else {
        car->hold();
    }
    // The gauge values are shared by all cars, so one that is not being driven must not overwrite
    // them.
    if (car->useDashboard && car->canControl) {
        DashboardInputs::KMH = car->speed;
        DashboardInputs::RPM = dashboard_rpm(car->engineRPM, car->minEngineRPM, car->maxEngineRPM);
        // Reverse needs the front-left wheel at -10 rpm or lower, so a slight roll back does not
        // show as R. The HUD call below counts differently: 0 for reverse, first gear as 1.
        DashboardInputs::Gear = car->front_left_rpm() > -10 ? static_cast<float>(car->currentGear) : -1.0f;
        if (GameUI* ui = ui_.get())
            ui->set_vehicle_values(car->isReversing ? 0 : car->currentGear + 1, car->NGear, car->speed,
                                   car->automaticGear, car->engineRPM, car->shiftPower);
    }
}

}  // namespace qn
