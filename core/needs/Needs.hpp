#pragma once
// The player's needs: hunger, energy and mood, each 0 to 1, with their HUD bars. Hunger and energy are
// class-level: every part of the game reads the one value. They fall with game time and rise toward a
// target when the player eats, sleeps or completes an aim; the aims component ticks them.
#include "core/localization/Localization_module.hpp"
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <vector>

namespace qn {

class Animator;
class Image;
class Objectives_manager;

struct Needs {
    Ref<Objectives_manager> scr_base;
    static inline float amount_hungry = 1;  // 0 to 1, 1 fed
    static inline float amount_energy = 1;  // 0 to 1, 1 rested
    float amount_mood = 1;
    float new_amount_mood = 0;
    float new_amount_hungry = 0;
    float new_amount_energy = 0;
    float speed_hungry = 1;
    float speed_energy = 1;
    float speed_mood = 1;
    Ref<Image> image_hungry;
    Ref<Image> image_hungry_glow;
    Ref<Image> image_energy;
    Ref<Image> image_energy_glow;
    Ref<Image> image_mood;
    Ref<Image> image_mood_glow;
    bool isLerpUp_hungry = false;
    bool isLerpUp_energy = false;
    bool isLerpUp_mood = false;
    Ref<Animator> anim_image_hungry_glow;
    Ref<Animator> anim_image_energy_glow;
    Ref<Animator> anim_image_mood_glow;
    std::vector<Localization_module> localization_modules;
    bool isAim_need_enable = false;

    // Gates and the tired slow-down test against this: a need at or below it counts as low.
    static constexpr float kLowThreshold = 0.15f;
    // A need that has fallen to the low mark rests here until it is raised.
    static constexpr float kFloor = 0.1f;

    // Back to rested and fed, for a fresh App.
    static void reset_shared();

    // Captions, the stored values (a damaged one is clamped or reset, with a warning) and the bars.
    void Initialization(Objectives_manager* owner);
    // One step of decay or rise over `e` seconds of game time.
    void Tick(float e);
    void Save() const;
    void Fill_bars();

    // A rise toward need + v (at most 1); ignored unless v > 0.
    void Add_energy(float v);
    void Add_hungry(float v);
    // Raises the mood toward `target` (clamped to [0, 1]) with its glow and the aim-completed sound.
    void Start_mood_rise(float target);
    void SetNeeds(float v);

    static void bind(RecordBinder<Needs>& b);
};

}  // namespace qn
