/*
 * Moves hunger, energy and mood between 0 and 1 and mirrors them in the HUD bars. Initialization
 * loads the values and Save writes them back under the same keys. Add_energy, Add_hungry and
 * Start_mood_rise change no amount themselves: they set a target and a rising flag and start the
 * glow. Tick then carries the amount toward that target, or lets it fall when no rise is running,
 * and redraws the bars. Hunger and energy are static and shared by all records, while mood belongs
 * to its own record.
 */
#include "core/needs/Needs.hpp"

#include "core/aims/Objectives_manager.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Image.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

void Needs::bind(RecordBinder<Needs>& b) {
    b.op("Fill_bars", &Needs::Fill_bars);
    b.op("Add_energy", &Needs::Add_energy);
    b.op("Add_hungry", &Needs::Add_hungry);
    b.op("Start_mood_rise", &Needs::Start_mood_rise);
    b.op("SetNeeds", &Needs::SetNeeds);
    b.field("amount_mood", &Needs::amount_mood);
    b.field("new_amount_mood", &Needs::new_amount_mood);
    b.field("new_amount_hungry", &Needs::new_amount_hungry);
    b.field("new_amount_energy", &Needs::new_amount_energy);
    b.field("speed_hungry", &Needs::speed_hungry);
    b.field("speed_energy", &Needs::speed_energy);
    b.field("speed_mood", &Needs::speed_mood);
    b.field("image_hungry", &Needs::image_hungry);
    b.field("image_hungry_glow", &Needs::image_hungry_glow);
    b.field("image_energy", &Needs::image_energy);
    b.field("image_energy_glow", &Needs::image_energy_glow);
    b.field("image_mood", &Needs::image_mood);
    b.field("image_mood_glow", &Needs::image_mood_glow);
    b.field("isLerpUp_hungry", &Needs::isLerpUp_hungry);
    b.field("isLerpUp_energy", &Needs::isLerpUp_energy);
    b.field("isLerpUp_mood", &Needs::isLerpUp_mood);
    b.field("anim_image_hungry_glow", &Needs::anim_image_hungry_glow);
    b.field("anim_image_energy_glow", &Needs::anim_image_energy_glow);
    b.field("anim_image_mood_glow", &Needs::anim_image_mood_glow);
    b.field("localization_modules", &Needs::localization_modules);
    b.field("isAim_need_enable", &Needs::isAim_need_enable);
}

// Mood is not touched, as it is a member of each record and not shared.
void Needs::reset_shared() {
    amount_hungry = 1;
    amount_energy = 1;
}

namespace {

// A stored need outside 0..1 is clamped; one that is missing or not a number starts full.
float load_need(const char* key) {
    if (!Prefs::has_key(key)) return 1;
    const float v = Prefs::get_float(key);
    // This test has to come first: comparisons with NaN are false, so the range check below would
    // let it through.
    if (std::isnan(v)) {
        log_warning("Needs: the saved {} is not a number; it starts at 1", key);
        return 1;
    }
    if (v < 0 || v > 1) {
        const float c = std::clamp(v, 0.0f, 1.0f);
        log_warning("Needs: the saved {} is {}, outside 0 to 1; it is taken as {}", key, v, c);
        return c;
    }
    return v;
}

void set_fill(const Ref<Image>& img, float v) {
    if (Image* i = img.get()) i->set_fill_amount(v);
}

// The glow is filled to the target at once, marking where the slower main bar will end up.
void start_glow(const Ref<Image>& glow, const Ref<Animator>& anim, float target) {
    if (Image* i = glow.get()) {
        i->set_enabled(true);
        i->set_fill_amount(target);
    }
    if (Animator* a = anim.get()) {
        a->set_enabled(true);
        a->Play("mood_glow");
    }
}

void end_glow(const Ref<Image>& glow, const Ref<Animator>& anim) {
    if (Animator* a = anim.get()) {
        a->Play("Null");
        a->set_enabled(false);
    }
    if (Image* i = glow.get()) i->set_enabled(false);
}

}  // namespace

void Needs::Initialization(Objectives_manager* owner) {
    scr_base = owner;
    for (Localization_module& m : localization_modules) m.Initialization();
    amount_hungry = load_need("amount_hungry");
    amount_energy = load_need("amount_energy");
    amount_mood = load_need("amount_mood");
    Fill_bars();
}

// A rise in progress is saved only as far as it has got; its target is not stored.
void Needs::Save() const {
    Prefs::set_float("amount_hungry", amount_hungry);
    Prefs::set_float("amount_energy", amount_energy);
    Prefs::set_float("amount_mood", amount_mood);
}

void Needs::Fill_bars() {
    set_fill(image_hungry, amount_hungry);
    set_fill(image_energy, amount_energy);
    set_fill(image_mood, amount_mood);
}

void Needs::Tick(float e) {
    // A poor mood speeds up the fall of hunger and energy: the factor is 1 at mood 1 and 1.2 at
    // mood 0. The fall of mood itself does not use it.
    const float k = 1 + 0.2f * (1 - amount_mood);
    // A falling need stops at the floor once it is low; a rising one ends within its tolerance.
    auto step = [&](float& need, float target, bool& rising, float tolerance, float factor, float fall,
                    const Ref<Image>& glow, const Ref<Animator>& anim) {
        // Each step covers a share of the remaining gap, so the rise slows near its target and the
        // tolerance is what ends it. Energy at 0.5 with target 0.9 and e = 0.1 has factor 0.05 and
        // moves to 0.52; the rise ends above 0.887. Capping the factor at 1 keeps a long frame
        // from overshooting. True is returned only on the step that ends a rise.
        if (rising) {
            need = lerp(need, target, std::min(factor, 1.0f));
            if (need > target - tolerance) {
                rising = false;
                end_glow(glow, anim);
                return true;
            }
        } else if (need > kLowThreshold) {
            need -= fall;
        } else {
            // Also lifts a need that was below the floor: a saved 0 becomes 0.1 on the first Tick
            // without a rise.
            need = kFloor;
        }
        return false;
    };
    // The speeds are divisors, so a larger one means a slower fall, and 0 or less stops it. At
    // speed 1 and full mood, hunger loses 0.003 a second and takes about 283 s from 1 to 0.15;
    // energy, at 0.005, takes 170 s.
    const float fall_hungry = speed_hungry > 0 ? k * e / speed_hungry * 0.003f : 0;
    const float fall_energy = speed_energy > 0 ? k * e / speed_energy * 0.005f : 0;
    const float fall_mood = speed_mood > 0 ? e / speed_mood * 0.005f : 0;
    if (step(amount_hungry, new_amount_hungry, isLerpUp_hungry, 0.005f, 0.5f * e, fall_hungry, image_hungry_glow,
             anim_image_hungry_glow))
        isAim_need_enable = false;
    if (step(amount_energy, new_amount_energy, isLerpUp_energy, 0.013f, 0.5f * e, fall_energy, image_energy_glow,
             anim_image_energy_glow))
        isAim_need_enable = false;
    if (step(amount_mood, new_amount_mood, isLerpUp_mood, 0.005f, e / 1.2f, fall_mood, image_mood_glow,
             anim_image_mood_glow)) {
        // The owner is asked for its next aim only once the mood has finished rising, not when the
        // rise starts.
        if (Objectives_manager* owner = scr_base.get()) owner->GenerateAIM(owner->cur_aim_disable);
    }
    Fill_bars();
}

void Needs::Add_energy(float v) {
    // Written as a negation so that NaN is refused along with zero and negative amounts.
    if (!(v > 0)) return;
    // The target is measured from the present amount, so a call during a rise replaces the earlier
    // target. After 0.4 + 0.3, a second 0.3 given at 0.5 aims at 0.8.
    new_amount_energy = std::clamp(amount_energy + v, 0.0f, 1.0f);
    isLerpUp_energy = true;
    start_glow(image_energy_glow, anim_image_energy_glow, new_amount_energy);
}

void Needs::Add_hungry(float v) {
    if (!(v > 0)) return;
    new_amount_hungry = std::clamp(amount_hungry + v, 0.0f, 1.0f);
    isLerpUp_hungry = true;
    start_glow(image_hungry_glow, anim_image_hungry_glow, new_amount_hungry);
}

void Needs::Start_mood_rise(float target) {
    // Unlike the Add_ methods, this takes the level to reach, not an amount to add.
    new_amount_mood = std::clamp(target, 0.0f, 1.0f);
    isLerpUp_mood = true;
    start_glow(image_mood_glow, anim_image_mood_glow, new_amount_mood);
    if (Image* glow = image_mood_glow.get())
        if (auto* sound = glow->game_object()->get_component<AudioSource>()) sound->Play();
}

// Sets the amounts directly, leaving targets and rising flags as they are, so a running rise goes
// on from the new value. The bars follow at the next Tick or Fill_bars.
void Needs::SetNeeds(float v) {
    amount_hungry = v;
    amount_energy = v;
    amount_mood = v;
}

}  // namespace qn
