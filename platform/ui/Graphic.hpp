#pragma once
// The base of everything a canvas draws (Image, RawImage, Text). Only a graphic with raycast target on
// can be hit by the pointer.
//
// Fades and button tints change what is shown, not `color`: the shown colour is
// color x tint x (1, 1, 1, alpha) x the alpha of every CanvasGroup above.
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

namespace qn {

class RectTransform;

class Graphic : public Component {
 public:
    static void bind(Binder<Graphic>& b);

    Color color = Color::white();
    bool raycast_target = true;

    // The fade multiplier of the shown alpha, 1 unless faded. Setting it stops a running fade.
    float alpha() const { return alpha_; }
    void set_alpha(float a);
    // Fades the shown alpha from its current value to `alpha` over `duration` seconds of game time, or
    // of real time with `ignore_time_scale` (so it runs at time scale 0). A later fade replaces a running
    // one; a duration of 0 (or an inactive object) sets the alpha at once.
    void CrossFadeAlpha(float alpha, float duration, bool ignore_time_scale);
    bool is_fading() const { return fade_.is_running(); }

    // The colour a selectable's state lays over the graphic (white when none).
    Color tint() const { return tint_; }
    void set_tint(Color c) { tint_ = c; }
    Color displayed_color() const;

    RectTransform* rect_transform() const;
    // Whether a pointer at `screen` (pixels) hits this graphic: active, enabled, raycast target, inside
    // its rectangle.
    bool raycast(Vec2 screen) const;

 private:
    Routine fade(float from, float to, float duration, bool unscaled);

    float alpha_ = 1;
    Color tint_ = Color::white();
    RoutineHandle fade_;
};

}  // namespace qn
