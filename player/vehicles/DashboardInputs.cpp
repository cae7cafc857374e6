/*
 * Turns the shared RPM, KMH and Gear values into a dashboard and drains the shared fuel level from
 * them. Each Update sets the engine button, then the fuel, the needle and the texts. A car is
 * bound with Set_fuel_data(record), the overload without arguments then loads its stored level,
 * and OnDisable saves it. Starting the engine runs a two-second routine, and while its handle is
 * set the button's look is left alone.
 */
#include "player/vehicles/DashboardInputs.hpp"

#include "core/hub/UI_element.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/math/Math.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

void DashboardInputs::bind(Binder<DashboardInputs>& b) {
    b.shared("RPM", &RPM);
    b.shared("KMH", &KMH);
    b.shared("Gear", &Gear);
    b.shared("fuel_current", &fuel_current);
    b.field("RPMNeedleUI", &DashboardInputs::RPMNeedleUI);
    b.field("text_speed", &DashboardInputs::text_speed);
    b.field("text_gear", &DashboardInputs::text_gear);
    b.field("text_fuel_gone", &DashboardInputs::text_fuel_gone);
    b.field("image_engine", &DashboardInputs::image_engine);
    b.field("colors", &DashboardInputs::colors);
    b.field("anim_button_engine", &DashboardInputs::anim_button_engine);
    b.field("image_button_engine", &DashboardInputs::image_button_engine);
    b.field("sprite_button_engine", &DashboardInputs::sprite_button_engine);
    b.field("fuel_data", &DashboardInputs::fuel_data);
    b.field("image_fuel", &DashboardInputs::image_fuel);
    b.property("smoothedNeedleRotation", &DashboardInputs::smoothedNeedleRotation);
    b.field("minimumRPMNeedleAngle", &DashboardInputs::minimumRPMNeedleAngle);
    b.field("maximumRPMNeedleAngle", &DashboardInputs::maximumRPMNeedleAngle);
    b.field("localization_modules", &DashboardInputs::localization_modules);
    b.field("fuel_gone_atantion_objects", &DashboardInputs::fuel_gone_atantion_objects);
    b.field("button_Get_out", &DashboardInputs::button_Get_out);
    b.field("button_inputs", &DashboardInputs::button_inputs);
    b.property("start_pause_running", &DashboardInputs::start_pause_running);
    // The cast picks the overload without arguments; the bare name would be ambiguous.
    b.op("Set_fuel_data", static_cast<void (DashboardInputs::*)()>(&DashboardInputs::Set_fuel_data));
    b.op("SetActivable", &DashboardInputs::SetActivable);
    b.op("Enable_Disable_fuel_attantions", &DashboardInputs::Enable_Disable_fuel_attantions);
    b.op("Button_On_Off_engine", &DashboardInputs::Button_On_Off_engine);
    b.static_reset([] {
        RPM = 0;
        KMH = 0;
        Gear = 0;
        fuel_current = 0;
    });
}

namespace {
bool state_is(Animator* a, const char* name) { return a && a->GetCurrentAnimatorStateInfo(0).IsName(name); }
}  // namespace

void DashboardInputs::show(GameObject* o, bool on) {
    if (o && o->active_self() != on) o->set_active(on);
}

void DashboardInputs::button_sprite(size_t i) {
    if (Image* img = image_button_engine.get(); img && i < sprite_button_engine.size())
        img->sprite = sprite_button_engine[i];
}

void DashboardInputs::OnEnable() {
    if (Text* t = text_fuel_gone.get()) t->CrossFadeAlpha(0, 0, true);
}

void DashboardInputs::Start() {
    for (Localization_module& m : localization_modules) m.Initialization();
}

void DashboardInputs::Update() {
    const float dt = Time::delta_time();
    // During the start pause RPM may still be 0, and this call would flip the button straight back
    // to its off look.
    if (!cor_start_engine) engine_button_look();
    drain_fuel(dt);
    needle(dt);
    texts();
}

// The animator state doubles as memory: "Push" means shown as off, "Null" as running, so clip and
// sprite change once per switch. The running colour is checked apart from that, because the start
// pause has already left "Push" and set the starting colour.
void DashboardInputs::engine_button_look() {
    Animator* anim = anim_button_engine.get();
    Image* engine = image_engine.get();
    if (RPM > 0) {
        if (state_is(anim, "Push")) {
            anim->Play("Null");
            button_sprite(1);
        }
        if (engine && colors.size() > 1 && engine->color != colors[1]) engine->color = colors[1];
        show(button_inputs.get(), true);
    } else {
        if (state_is(anim, "Null")) {
            anim->Play("Push");
            button_sprite(0);
            if (engine && !colors.empty()) engine->color = colors[0];
        }
        show(button_inputs.get(), false);
    }
}

// Shows the text at once, then fades it over six seconds. drain_fuel repeats this each frame while
// the tank is empty and RPM is above 0, so the fade keeps restarting.
void DashboardInputs::warn_fuel_gone() {
    if (Text* t = text_fuel_gone.get()) {
        t->CrossFadeAlpha(1, 0, true);
        t->CrossFadeAlpha(0, 6, true);
    }
}

void DashboardInputs::drain_fuel(float dt) {
    if (fuel_data.isInfinityFuel) {
        fuel_current = 1;
    } else if (RPM > 0) {
        // A tank declared at 101 litres or more would give a negative factor, and moving toward 0 by a
        // negative step would fill the tank.
        const float invert = std::max(0.0f, fuel_data.fuel_max_value_invert);
        // With dt 0.02, consumption 10, 100 km/h and a factor of 0.5 the step is 0.00002, so a
        // full tank lasts about 1000 seconds. A standing car burns nothing.
        const float step = dt * fuel_data.fuel_consumption * 0.0002f * (KMH * 0.01f) * invert;
        // A non-finite step keeps the level, and a negative one, as from a negative KMH, counts as
        // 0.
        fuel_current = std::isfinite(step) ? move_towards(fuel_current, 0, std::max(0.0f, step)) : fuel_current;
        if (fuel_current < 0) fuel_current = 0;
        if (fuel_current == 0) warn_fuel_gone();
    }
    if (Image* gauge = image_fuel.get()) gauge->set_fill_amount(fuel_current);
}

// With the default angles RPM 0.5 aims at 90 degrees, and values above 1 stay at 160. A stopped
// engine sends the needle to 0, below the minimum angle of 20.
void DashboardInputs::needle(float dt) {
    if (RPM > 0) {
        RPMNeedleRotation = lerp(minimumRPMNeedleAngle, maximumRPMNeedleAngle, std::min(RPM, 1.0f));
        smoothedNeedleRotation = lerp(smoothedNeedleRotation, RPMNeedleRotation, dt * 5);
    } else {
        smoothedNeedleRotation = lerp(smoothedNeedleRotation, 0.0f, dt * 2);
    }
    if (RectTransform* n = RPMNeedleUI.get()) {
        Vec3 e = n->local_euler_angles();
        e.z = -smoothedNeedleRotation;
        n->set_local_euler_angles(e);
    }
}

void DashboardInputs::texts() {
    if (Text* t = text_speed.get()) t->text = std::to_string(cut(KMH)) + " KMH";
    if (Text* t = text_gear.get()) {
        // Reverse is tested before neutral, so a car standing in reverse shows R. Forward gears
        // count from 0: 2 shows as 3.
        if (Gear == -1)
            t->text = "R";
        else if (KMH > -0.5f && KMH < 0.5f)
            t->text = "N";
        else
            t->text = std::to_string(cut(Gear) + 1);
    }
}

void DashboardInputs::Button_On_Off_engine() {
    GameObject* vehicle = UI_element::player_vehicles_current.get();
    if (cor_start_engine || !vehicle) return;
    if (fuel_current > 0) {
        // Only a start gets the pause; switching off just sends the message. state_is has also
        // ruled out a null animator for the Play call below.
        if (state_is(anim_button_engine.get(), "Push")) {
            show(button_Get_out.get(), false);
            if (Image* img = image_button_engine.get()) img->set_enabled(false);
            if (Image* engine = image_engine.get(); engine && colors.size() > 2) engine->color = colors[2];
            anim_button_engine->Play("Null");
            button_sprite(1);
            cor_start_engine = start_routine(start_pause());
        }
        vehicle->send_message("KillOrStartEngine");
    } else {
        Enable_Disable_fuel_attantions(true);
        warn_fuel_gone();
    }
}

Routine DashboardInputs::start_pause() {
    co_await wait_seconds(2);
    if (Image* img = image_button_engine.get()) img->set_enabled(true);
    cor_start_engine.reset();
    show(button_Get_out.get(), true);
}

// The drain factor falls as fuel_max_value grows: 51 gives 0.5, 100 gives 0.01. For a finite tank
// 0.1 is only a provisional level; load the stored one before the dashboard is disabled, or
// OnDisable saves what is left of 0.1 under this key.
void DashboardInputs::Set_fuel_data(const Fuel_data& record) {
    fuel_data = record;
    has_fuel_data_ = true;
    fuel_data.fuel_max_value_invert = (101 - fuel_data.fuel_max_value) * 0.01f;
    fuel_current = fuel_data.isInfinityFuel ? 1.0f : 0.1f;
}

// With infinite fuel the next drain_fuel puts the level back to 1. Warnings are hidden only when
// there is fuel; otherwise they stay as they are.
void DashboardInputs::Set_fuel_data() {
    if (!has_fuel_data_) return;
    fuel_current = Prefs::get_float(fuel_data.fuel_pp_key);
    if (!std::isfinite(fuel_current)) fuel_current = 0;
    if (fuel_current > 0) Enable_Disable_fuel_attantions(false);
}

void DashboardInputs::SetActivable(bool on) {
    game_object()->set_active(on);
    show(button_Get_out.get(), true);
    // engine_button_look hides this object while the engine is off, and a closed dashboard no
    // longer updates to bring it back.
    if (!on) show(button_inputs.get(), true);
}

void DashboardInputs::Enable_Disable_fuel_attantions(bool on) {
    for (Ref<GameObject>& o : fuel_gone_atantion_objects) show(o.get(), on);
}

void DashboardInputs::OnDisable() {
    if (has_fuel_data_ && !fuel_data.fuel_pp_key.empty()) Prefs::set_float(fuel_data.fuel_pp_key, fuel_current);
    // A stopped routine does not reach the lines after its wait, so what it would have restored is
    // restored here.
    if (cor_start_engine) {
        if (Image* img = image_button_engine.get()) img->set_enabled(true);
        show(button_Get_out.get(), true);
        stop_routine(cor_start_engine);
        cor_start_engine.reset();
    }
}

}  // namespace qn
