#pragma once
// The car dashboard on the HUD: rev needle, speed and gear texts, fuel gauge, the engine button with
// its start pause, and the empty-tank warnings. It also runs the fuel model of the car in use: one
// shared tank level that drains with speed while the engine runs, saved under the car's own key.
#include "core/hub/DashboardLink.hpp"
#include "core/localization/Localization_module.hpp"
#include "platform/engine/Component.hpp"
#include "platform/engine/Routine.hpp"
#include "player/vehicles/Fuel_data.hpp"

#include <vector>

namespace qn {

class Animator;
class Image;
class RectTransform;
class Sprite;
class Text;

class DashboardInputs : public DashboardLink {
 public:
    static void bind(Binder<DashboardInputs>& b);

    // Written by the car controller each frame.
    static inline float RPM = 0;  // engine speed as a fraction; > 0: the engine runs
    static inline float KMH = 0;
    static inline float Gear = 0;  // -1 reverse, otherwise the gear counted from 0
    static inline float fuel_current = 0;  // tank level of the car in use, 0 to 1

    Ref<RectTransform> RPMNeedleUI;
    Ref<Text> text_speed;
    Ref<Text> text_gear;
    Ref<Text> text_fuel_gone;
    Ref<Image> image_engine;
    std::vector<Color> colors;  // engine off, running, starting
    Ref<Animator> anim_button_engine;
    Ref<Image> image_button_engine;
    std::vector<Ref<Sprite>> sprite_button_engine;  // engine off, engine on
    Fuel_data fuel_data;
    Ref<Image> image_fuel;
    float minimumRPMNeedleAngle = 20;
    float maximumRPMNeedleAngle = 160;
    std::vector<Localization_module> localization_modules;
    std::vector<Ref<GameObject>> fuel_gone_atantion_objects;
    Ref<GameObject> button_Get_out;
    Ref<GameObject> button_inputs;

    void Set_fuel_data(const Fuel_data& record);
    // Reloads the level stored under the bound record's key (after refuelling).
    void Set_fuel_data();
    void SetActivable(bool on);
    void Enable_Disable_fuel_attantions(bool on);
    void Button_On_Off_engine();

    bool has_fuel_data() const { return has_fuel_data_; }
    bool start_pause_running() const { return static_cast<bool>(cor_start_engine); }
    float needle_angle() const { return smoothedNeedleRotation; }

    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

 private:
    void engine_button_look();
    void drain_fuel(float dt);
    void needle(float dt);
    void texts();
    void warn_fuel_gone();
    void show(GameObject* o, bool on);
    void button_sprite(size_t i);
    Routine start_pause();

    float RPMNeedleRotation = 0;
    float smoothedNeedleRotation = 0;
    RoutineHandle cor_start_engine;
    bool has_fuel_data_ = false;
};

}  // namespace qn
