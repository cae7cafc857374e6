/*
 * Lets stored body values decay on timers and shows each change in a short popup. Start sets the
 * deadlines and names, then Update lowers a value whose deadline has passed, while
 * Add_Characteristic raises one on request. Both paths read and write the value through Prefs
 * under the entry's key and end in Show, which also sets the time at which Update hides the popup
 * again.
 */
#include "core/needs/Characteristic.hpp"

#include "core/shared/Shown.hpp"
#include "platform/engine/Time.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void Characteristic::GYM_characteristic::bind(RecordBinder<GYM_characteristic>& b) {
    b.field("name", &GYM_characteristic::name);
    b.field("key_localization", &GYM_characteristic::key_localization);
    b.field("removed_time", &GYM_characteristic::removed_time);
    b.field("remove_value", &GYM_characteristic::remove_value);
    b.field("time_value", &GYM_characteristic::time_value);
    b.field("pprefs_key", &GYM_characteristic::pprefs_key);
}

// disable_time is left out of the binding because Show sets it at run time.
void Characteristic::bind(Binder<Characteristic>& b) {
    b.field("disable_obj", &Characteristic::disable_obj);
    b.field("line_new", &Characteristic::line_new);
    b.field("line_old", &Characteristic::line_old);
    b.field("text_name", &Characteristic::text_name);
    b.field("colors", &Characteristic::colors);
    b.field("gym_characteristics", &Characteristic::gym_characteristics);
    b.op("Show", &Characteristic::Show);
    b.op("Refresh_timers", &Characteristic::Refresh_timers);
    b.op("Add_Characteristic", &Characteristic::Add_Characteristic);
}

Color Characteristic::color_at(size_t i) const {
    if (i < colors.size()) return colors[i];
    log_warning("Characteristic: no bar colour {} (the scene has {})", i, colors.size());
    return Color::white();
}

void Characteristic::Start() {
    set_shown(disable_obj, false);
    for (GYM_characteristic& c : gym_characteristics) {
        if (c.removed_time > 0 && !c.pprefs_key.empty()) c.time_value = c.removed_time;
        if (!c.key_localization.empty()) c.name = LocalizationService::get(c.key_localization);
    }
}

void Characteristic::Update() {
    const float now = Time::time();
    if (shown(disable_obj.get()) && now >= disable_time) set_shown(disable_obj, false);
    for (size_t i = 0; i < gym_characteristics.size(); ++i) {
        // The deadline moves on before the band test, so a value outside the band is read once per
        // interval and not on every frame. The next interval counts from now, so a long frame
        // costs one step at most. With remove_value 0.05, a stored 0.12 becomes 0.07 and then
        // stays there.
        GYM_characteristic& c = gym_characteristics[i];
        if (!(c.removed_time > 0) || c.pprefs_key.empty() || now < c.time_value) continue;
        c.time_value = now + c.removed_time;
        const float v = Prefs::get_float(c.pprefs_key);
        if (!in_band(v)) continue;
        Prefs::set_float(c.pprefs_key, v - c.remove_value);
        Show(v, Prefs::get_float(c.pprefs_key), static_cast<int>(i));
    }
}

void Characteristic::Show(float old_value, float new_value, int id) {
    disable_time = Time::time() + 8;
    set_shown(disable_obj, true);
    // line_old takes the smaller value and line_new the larger, whichever way the change went.
    // Both 0.5 to 0.6 and 0.6 to 0.5 fill them to 0.5 and 0.6; just the colour of line_new tells
    // gain from loss.
    Image* old_bar = line_old.get();
    Image* new_bar = line_new.get();
    if (old_bar) old_bar->color = color_at(0);
    const bool gain = old_value < new_value;
    if (old_bar) old_bar->set_fill_amount(gain ? old_value : new_value);
    if (new_bar) {
        new_bar->color = color_at(gain ? 1 : 2);
        new_bar->set_fill_amount(gain ? new_value : old_value);
    }
    if (id >= 0 && id < static_cast<int>(gym_characteristics.size())) {
        if (Text* t = text_name.get()) t->text = gym_characteristics[static_cast<size_t>(id)].name;
    } else {
        log_error("Characteristic: there is no characteristic {}", id);
    }
}

// Gives each decaying entry a full interval from now and leaves the stored values alone.
void Characteristic::Refresh_timers() {
    const float now = Time::time();
    for (GYM_characteristic& c : gym_characteristics)
        if (c.removed_time > 0 && !c.pprefs_key.empty()) c.time_value = now + c.removed_time;
}

void Characteristic::Add_Characteristic(int id, float amount) {
    if (id < 0 || id >= static_cast<int>(gym_characteristics.size())) {
        log_error("Characteristic: there is no characteristic {}", id);
        return;
    }
    GYM_characteristic& c = gym_characteristics[static_cast<size_t>(id)];
    if (c.pprefs_key.empty()) return;
    // Raising a value also postpones its next decay, even when the band test below then refuses
    // the change.
    c.time_value = Time::time() + c.removed_time;
    const float v = Prefs::get_float(c.pprefs_key);
    if (!in_band(v)) return;
    // The sum is stored unclamped: 0.95 plus 0.2 gives 1.15, which is outside the band and so
    // stays fixed from then on.
    Prefs::set_float(c.pprefs_key, v + amount);
    Show(v, v + amount, id);
}

}  // namespace qn
