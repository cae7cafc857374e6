#pragma once
// What the countdown widgets and the counter share: the "M:SS" text and the bar that greens as it fills.
#include "platform/math/Color.hpp"

#include <string>

namespace qn {

class Animator;
class Image;
class Text;

// The label, a blank, whole minutes, ":" and whole seconds with a leading zero ("Time 1:09").
std::string countdown_text(const std::string& label, float seconds_left);
// Red 0.628, green 0.8 × fill, no blue, opaque.
Color fill_bar_colour(float fill);
// Seconds left over the start value within [0, 1]; a start value of 0 (a countdown started at 0 and
// extended) reads as full while time is left.
float countdown_fill(float seconds_left, float start_value);

// The parts of a running countdown that one frame's tick touches.
struct CountdownParts {
    float& time_count;
    bool& running;
    float start_value;
    float& minute;
    float& sec;
    const std::string& label;
    Text* text;
    Image* bar;
    Animator* warning;
    const std::string& warning_state;
};
// Takes this frame's game time off; true while time is left, false (and stopped, at " 0:00") once not.
bool countdown_tick(const CountdownParts& c);

// The time-added popup: without its animator nothing shows; the text (when bound) reads `shown`.
void time_popup(Animator* anim, Text* text, const std::string& shown, Color colour, const char* state);

}  // namespace qn
