/*
 * Holds the arithmetic and the per-frame step that Timer_UI and Timer_manager share. The tick
 * works through references in CountdownParts, so its results land directly in the owner's fields,
 * and clearing the running flag there is what stops the owner from ticking again.
 */
#include "core/timers/Countdown.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/engine/Time.hpp"
#include "platform/math/Math.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

std::string countdown_text(const std::string& label, float seconds_left) {
    // 69.5 seconds give 1 minute and 9.5 left over, shown as "1:09".
    const int minutes = cut(seconds_left / 60.0f);
    const int seconds = cut(seconds_left - 60.0f * static_cast<float>(minutes));
    return label + " " + std::to_string(minutes) + (seconds >= 10 ? ":" : ":0") + std::to_string(seconds);
}

Color fill_bar_colour(float fill) { return Color{0.628f, 0.8f * fill, 0, 1}; }

float countdown_fill(float seconds_left, float start_value) {
    if (!(start_value > 0)) return seconds_left > 0 ? 1.0f : 0.0f;
    // With 30 of 120 seconds left the fill is 0.25, which fill_bar_colour turns into a green of
    // 0.2.
    return clamp01(seconds_left / start_value);
}

bool countdown_tick(const CountdownParts& c) {
    c.time_count -= Time::delta_time();
    if (c.time_count > 0) {
        c.minute = static_cast<float>(cut(c.time_count / 60));
        c.sec = c.time_count - 60 * c.minute;
        if (c.text) c.text->text = countdown_text(c.label, c.time_count);
        if (c.bar) {
            const float fill = countdown_fill(c.time_count, c.start_value);
            c.bar->set_fill_amount(fill);
            c.bar->color = fill_bar_colour(fill);
        }
        // The check on the current state keeps Play from being called again while the warning
        // already runs.
        if (c.warning && !c.warning_state.empty() && c.time_count < 10 &&
            !c.warning->GetCurrentAnimatorStateInfo(0).IsName(c.warning_state))
            c.warning->Play(c.warning_state);
        return true;
    }
    // The last frame usually overshoots, so the remainder is set to exactly 0.
    c.time_count = 0;
    c.running = false;
    if (c.text) c.text->text = c.label + " 0:00";
    if (c.bar) {
        c.bar->set_fill_amount(0);
        c.bar->color = fill_bar_colour(0);
    }
    return false;
}

void time_popup(Animator* anim, Text* text, const std::string& shown, Color colour, const char* state) {
    if (!anim) return;
    if (text) {
        text->text = shown;
        text->color = colour;
    }
    anim->Play(state);
}

}  // namespace qn
