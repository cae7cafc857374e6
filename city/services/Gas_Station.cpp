/*
 * Takes a vehicle from its arrival at a pump to a paid refill. Take_additional_Message picks the
 * pump and Take_Message records the vehicle; for a car, Update then polls the parking check, and
 * when that ends Transform_UI opens the panel. Calculate_costs fills add_fuel and cost, whose
 * slots 0, 1 and 2 hold the full, half and slider amounts, and Button_event sells straight from
 * those slots, so they have to be current before a button is pressed. The steps share id_ponter,
 * vehicle and car_controller.
 */
#include "city/services/Gas_Station.hpp"

#include "city/services/HudPanel.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/shared/Shown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/physics/WheelCollider.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Slider.hpp"
#include "platform/ui/Text.hpp"
#include "platform/vehicles/CarController.hpp"
#include "player/parking/Parking_manager.hpp"
#include "player/vehicles/BikeComponents.hpp"
#include "player/vehicles/CarComponents.hpp"
#include "player/vehicles/DashboardInputs.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

void Gas_Station::bind(Binder<Gas_Station>& b) {
    b.field("cost_1_Lit", &Gas_Station::cost_1_Lit);
    b.field("sliders", &Gas_Station::sliders);
    b.field("pointers", &Gas_Station::pointers);
    b.field("parking_places", &Gas_Station::parking_places);
    b.field("scr_parking_manager", &Gas_Station::scr_parking_manager);
    b.field("isParking", &Gas_Station::isParking);
    b.field("id_ponter", &Gas_Station::id_ponter);
    b.field("ui_panel", &Gas_Station::ui_panel);
    b.field("vehicle", &Gas_Station::vehicle);
    b.field("car_controller", &Gas_Station::car_controller);
    b.field("scr_UI_element", &Gas_Station::scr_UI_element);
    b.field("scr_GameUI", &Gas_Station::scr_GameUI);
    b.field("text_cost", &Gas_Station::text_cost);
    b.field("text_cost_mobile", &Gas_Station::text_cost_mobile);
    b.field("text_litrs", &Gas_Station::text_litrs);
    b.field("text_litrs_mobile", &Gas_Station::text_litrs_mobile);
    b.field("text_tank_full", &Gas_Station::text_tank_full);
    b.field("text_tank_full_mobile", &Gas_Station::text_tank_full_mobile);
    b.field("panel_content", &Gas_Station::panel_content);
    b.field("panel_content_mobile", &Gas_Station::panel_content_mobile);
    b.field("localization_modules", &Gas_Station::localization_modules);
    b.field("add_cost", &Gas_Station::add_cost);
    b.field("add_fuel", &Gas_Station::add_fuel);
    b.field("cost", &Gas_Station::cost);
    b.op("Take_Message", &Gas_Station::Take_Message);
    b.op("Take_additional_Message", &Gas_Station::Take_additional_Message);
    b.op("Transform_UI", &Gas_Station::Transform_UI);
    b.op("Calculate_costs", &Gas_Station::Calculate_costs);
    b.op("Calculate_cost_slider", &Gas_Station::Calculate_cost_slider);
    b.op("Button_event", &Gas_Station::Button_event);
}

void Gas_Station::Start() {
    for (Localization_module& m : localization_modules) m.Initialization();
    if (GameObject* cam = game_object()->app().main_camera_object()) {
        // References already set through binding are kept; the main camera object is asked just
        // for the missing ones.
        if (!scr_UI_element) scr_UI_element = cam->get_component<UI_element>();
        if (!scr_GameUI) scr_GameUI = cam->get_component<GameUI>();
    }
}

// Looks up the chosen pump's entry in the given list, or nullptr if there is none. The bound is
// checked per list because Take_additional_Message tests the id against pointers alone, and
// parking_places may be shorter.
GameObject* Gas_Station::pump_object(const std::vector<Ref<GameObject>>& list) const {
    if (id_ponter < 0 || static_cast<size_t>(id_ponter) >= list.size()) return nullptr;
    return list[static_cast<size_t>(id_ponter)].get();
}

bool Gas_Station::is_two_wheeler() const {
    const GameObject* v = vehicle.get();
    return v && v->get_component<BikeComponents>();
}

// A car starts the parking check, a two-wheeler is merely recorded. An object with neither
// component changes nothing, so the previous vehicle stays on record.
void Gas_Station::Take_Message(GameObject* other) {
    if (!other) {
        log_error("Gas_Station '{}': an arrival without a vehicle", object_name());
        return;
    }
    log_info("name = {}", other->name());
    if (other->get_component<CarComponents>()) {
        vehicle = other;
        car_controller = other->get_component<CarController>();
        // At most four wheels are handed over, in list order with unset ones skipped; without a
        // controller the list is empty.
        std::vector<Ref<Transform>> wheels;
        if (const CarController* cc = car_controller.get())
            for (size_t i = 0; i < cc->wheels.size() && wheels.size() < 4; ++i)
                if (const WheelCollider* w = cc->wheels[i].get()) wheels.emplace_back(w->transform());
        if (Parking_manager* pm = scr_parking_manager.get()) pm->SetRayPoints(wheels);
        else log_error("Gas_Station '{}': no parking check", object_name());
        isParking = true;
    } else if (other->get_component<BikeComponents>()) {
        vehicle = other;
        // Nothing of an earlier car may be switched on or off for a two-wheeler.
        car_controller = nullptr;
    }
}

void Gas_Station::Take_additional_Message(int id_pointer) {
    if (id_pointer < 0 || static_cast<size_t>(id_pointer) >= pointers.size()) {
        log_error("Gas_Station '{}': no pump {} (it has {})", object_name(), id_pointer, pointers.size());
        return;
    }
    id_ponter = id_pointer;
    // The test uses the vehicle on record at this moment, so the result depends on whether
    // Take_Message has already run for the new arrival.
    if (!is_two_wheeler()) set_shown(pump_object(parking_places), true);
}

void Gas_Station::Update() {
    if (isParking) parking_step();
}

// One frame of the parking check, with three outcomes: parked, too far away, or still going on.
// Losing the vehicle or the parking manager ends the attempt.
void Gas_Station::parking_step() {
    GameObject* car = vehicle.get();
    Parking_manager* pm = scr_parking_manager.get();
    if (!car || !pm) {
        give_up_parking();
        return;
    }
    // False means that parking is finished. isParking is cleared first so that the next Update
    // does not come back here and open the panel again.
    if (!pm->Update_parking()) {
        isParking = false;
        set_shown(pump_object(parking_places), false);
        if (CarController* cc = car_controller.get()) {
            cc->canControl = false;
            // Stopped, not toggled: an engine the player already switched off stays off.
            if (cc->engineRunning) cc->KillOrStartEngine();
        }
        if (GameUI* ui = scr_GameUI.get()) ui->isHide_Controls = true;
        Transform_UI(true);
        return;
    }
    const GameObject* marker = pump_object(pointers);
    // The limit is already squared, which spares a square root: a limit of 10 units would have to
    // be written as 100.
    if (marker && sqr_magnitude(marker->transform()->position() - car->transform()->position()) > kGiveUpDistanceSq)
        give_up_parking();
}

// Puts the pump back to its waiting state, with the pointer visible and the parking place hidden,
// so the player can try again. The manager is tested again because parking_step also comes here
// when there is none.
void Gas_Station::give_up_parking() {
    set_shown(pump_object(pointers), true);
    set_shown(pump_object(parking_places), false);
    isParking = false;
    if (Parking_manager* pm = scr_parking_manager.get()) pm->Hide_parking_panel();
}

// Returns the HUD controls and, for a car, the steering. An engine that parking_step stopped is
// not started again here.
void Gas_Station::give_controls_back() {
    if (GameUI* ui = scr_GameUI.get()) ui->isHide_Controls = false;
    if (CarController* cc = car_controller.get()) cc->canControl = true;
}

// Opening shows the panel before pricing it, because Calculate_costs may close it again during a
// phone call. Closing also returns the controls and the pump's pointer, so callers need not do
// that themselves.
void Gas_Station::Transform_UI(bool isTransform_To_Canvas) {
    GameObject* panel = ui_panel.get();
    if (!panel) {
        log_error("Gas_Station '{}': no panel", object_name());
        return;
    }
    if (isTransform_To_Canvas) {
        put_on_hud_layer(scr_UI_element.get(), panel, "Gas_Station");
        if (auto* rect = dynamic_cast<RectTransform*>(panel->transform())) rect->set_anchored_position({0, 0});
        set_shown(panel, true);
        Calculate_costs();
    } else {
        set_shown(panel, false);
        panel->transform()->set_parent(transform(), false);
        give_controls_back();
        set_shown(pump_object(pointers), true);
    }
}

// Calculate_costs treats nullptr as an empty offer, and Button_event refuses to sell on it. Both
// ask anew instead of keeping the pointer, since the vehicle in use may change in between.
DashboardInputs* Gas_Station::dashboard_in_use() const {
    const GameUI* ui = scr_GameUI.get();
    auto* dash = ui ? dynamic_cast<DashboardInputs*>(ui->scr_DashboardInputs.get()) : nullptr;
    // The dashboard keeps the record of the last car after the player got out or onto a two-wheeler.
    if (!dash || !dash->has_fuel_data() || !UI_element::player_vehicles_current) return nullptr;
    return dash;
}

void Gas_Station::set_text(const std::vector<Ref<Text>>& list, size_t i, const std::string& s) const {
    if (i < list.size())
        if (Text* t = list[i].get()) t->text = s;
}

void Gas_Station::label_amount(size_t module, int litres) {
    constexpr size_t kLitres = 1, kFirstWords = 7, kLastWords = 8;
    // Index 8 is the highest one used below, and the callers pass 3 and 4, so this one test covers
    // every access to the modules.
    if (localization_modules.size() <= kLastWords) {
        log_error("Gas_Station '{}': {} text modules, 9 needed for the labels", object_name(),
                  localization_modules.size());
        return;
    }
    const Localization_module& m = localization_modules[module];
    const std::string n = std::to_string(litres);
    // For 30 litres the first target gets the module's own name, 30 and the name of module 1; the
    // second gets the name of module 7, 30 and the name of module 8. Targets that are absent are
    // skipped.
    if (m.text_target.size() > 0)
        if (Text* t = m.text_target[0].get()) t->text = m.name + " " + n + " " + localization_modules[kLitres].name;
    if (m.text_target.size() > 1)
        if (Text* t = m.text_target[1].get())
            t->text = localization_modules[kFirstWords].name + " " + n + " " + localization_modules[kLastWords].name;
}

void Gas_Station::Calculate_costs() {
    const GameUI* ui = scr_GameUI.get();
    const GameObject* calls = ui ? ui->panels.phone_calls.get() : nullptr;
    // Cleared on each calculation so that a surcharge from a phone order does not carry over to a
    // later visit.
    add_cost = 0;
    if (calls && calls->active_in_hierarchy()) {
        // Closing does not call Calculate_costs, so this cannot loop even when Transform_UI(true)
        // led here. The prices are still worked out below and can be sold with the panel closed.
        Transform_UI(false);
        add_cost = kPhoneSurcharge;
    }
    const DashboardInputs* dash = dashboard_in_use();
    if (!dash) log_error("Gas_Station '{}': no car with a fuel record in use; nothing to sell", object_name());
    const float max = dash ? dash->fuel_data.fuel_max_value : 0;
    // fuel_current is a fraction of the tank: with a maximum of 50 and a level of 0.4, 20 litres
    // are present and 30 missing. Without a dashboard the maximum is 0, so nothing is missing.
    const float missing = max - lerp(0.0f, max, DashboardInputs::fuel_current);
    add_fuel[0] = round_to_int(missing);
    // Litres are rounded before pricing, so the price fits the whole number shown. At 2 per litre,
    // 30 missing litres cost 60 and the half amount of 15 costs 30, each plus the surcharge.
    cost[0] = round_to_int(cost_1_Lit * static_cast<float>(add_fuel[0])) + add_cost;
    add_fuel[1] = round_to_int(missing * 0.5f);
    cost[1] = round_to_int(cost_1_Lit * static_cast<float>(add_fuel[1])) + add_cost;
    for (size_t i = 0; i < 2; ++i) {
        set_text(text_cost, i, std::to_string(cost[i]));
        set_text(text_cost_mobile, i, std::to_string(cost[i]));
    }
    constexpr size_t kFull = 3, kHalf = 4;
    label_amount(kFull, add_fuel[0]);
    label_amount(kHalf, add_fuel[1]);
    for (size_t i = 0; i < sliders.size(); ++i) {
        if (Slider* s = sliders[i].get()) {
            s->set_value(1);
            s->set_max_value(std::max(missing, 0.0f));
        }
        // Called for each slider so that litres and price follow the new range; indices above 1
        // are ignored there.
        Calculate_cost_slider(static_cast<int>(i));
    }
    // The half price includes the surcharge, so it is compared with add_cost and not with 0. With
    // a full tank both are equal, and the tank-full texts replace the content.
    const bool something = cost[1] != add_cost;
    set_shown(panel_content, something);
    set_shown(panel_content_mobile, something);
    set_shown(text_tank_full, !something);
    set_shown(text_tank_full_mobile, !something);
}

// Both sliders write to slot 2, so the last one calculated decides what button 2 sells. Slider 0
// updates the panel's texts and slider 1 the mobile ones.
void Gas_Station::Calculate_cost_slider(int id_slider) {
    if (id_slider != 0 && id_slider != 1) return;
    const Slider* s =
        static_cast<size_t>(id_slider) < sliders.size() ? sliders[static_cast<size_t>(id_slider)].get() : nullptr;
    if (!s) {
        log_error("Gas_Station '{}': no slider {}", object_name(), id_slider);
        return;
    }
    add_fuel[2] = cut(s->value());
    cost[2] = round_to_int(cost_1_Lit * static_cast<float>(add_fuel[2]));
    // The surcharge is added just when there is something to pay, so a slider at zero litres shows
    // 0.
    if (cost[2] != 0) cost[2] += add_cost;
    const bool panel = id_slider == 0;
    if (Text* t = (panel ? text_litrs : text_litrs_mobile).get()) t->text = std::to_string(add_fuel[2]);
    set_text(panel ? text_cost : text_cost_mobile, 2, std::to_string(cost[2]) + "$");
}

// Buttons 0, 1 and 2 sell the matching slot and -1 closes without buying. Each refusal returns
// early and leaves the panel as it is; a completed sale goes on to the closing step.
void Gas_Station::Button_event(int id_button) {
    if (id_button < -1 || id_button > 2) {
        log_error("Gas_Station '{}': no button {}", object_name(), id_button);
        return;
    }
    if (id_button >= 0) {
        const size_t i = static_cast<size_t>(id_button);
        if (add_fuel[i] <= 0) return;
        DashboardInputs* dash = dashboard_in_use();
        // The tank is checked before the money, so nothing is charged when there is no key to
        // store the fuel under or no capacity to divide by.
        if (!dash || dash->fuel_data.fuel_pp_key.empty() || dash->fuel_data.fuel_max_value <= 0) {
            log_error("Gas_Station '{}': no tank to fill; nothing is sold", object_name());
            return;
        }
        const int money = Prefs::get_int("player_money");
        if (money < cost[i]) {
            if (UI_element* hub = scr_UI_element.get()) hub->Not_enough_player_money();
            return;
        }
        Prefs::set_int("player_money", money - cost[i]);
        const std::string& key = dash->fuel_data.fuel_pp_key;
        // The stored level is a fraction, so litres are converted first: 30 litres in a tank of 50
        // add 0.6, and 0.4 becomes 1.0. The cap below absorbs any excess from rounding up to whole
        // litres.
        const float level =
            Prefs::get_float(key) + inverse_lerp(0.0f, dash->fuel_data.fuel_max_value, static_cast<float>(add_fuel[i]));
        Prefs::set_float(key, std::min(level, 1.0f));
        if (UI_element* hub = scr_UI_element.get())
            if (Animator* fade = hub->anim_image_warp.get()) fade->Play("Location_black_long");
        dash->Set_fuel_data();
        log_info("Gas station: {} litres for ${}", add_fuel[i], cost[i]);
    }
    // A phone order arrives here with the panel already closed by Calculate_costs. The controls
    // are then returned directly, and Button_ShowBigMap is called as well.
    if (shown(ui_panel.get())) {
        Transform_UI(false);
    } else {
        give_controls_back();
        if (GameUI* ui = scr_GameUI.get()) ui->Button_ShowBigMap();
    }
}

}  // namespace qn
