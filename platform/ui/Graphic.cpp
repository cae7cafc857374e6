/*
 * Keeps the shown colour of a widget and tests whether the pointer hits it. A fade is a routine
 * that writes alpha_ once a frame, and fade_ is its only handle, so set_alpha and CrossFadeAlpha
 * both stop it before they write. displayed_color combines the parts when asked, so a change needs
 * no announcement.
 */
#include "platform/ui/Graphic.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/RectTransform.hpp"

#include <cmath>

namespace qn {

void Graphic::bind(Binder<Graphic>& b) {
    b.field("color", &Graphic::color);
    b.field("raycastTarget", &Graphic::raycast_target);
    b.property("alpha", &Graphic::alpha, &Graphic::set_alpha);
    b.op("CrossFadeAlpha", &Graphic::CrossFadeAlpha);
}

void Graphic::set_alpha(float a) {
    if (!std::isfinite(a)) {
        log_error("'{}': refused an alpha that is not a number", object_name());
        return;
    }
    if (fade_.is_running()) stop_routine(fade_);
    fade_.reset();
    alpha_ = a;
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignore_time_scale) {
    if (!std::isfinite(alpha) || !std::isfinite(duration)) {
        log_error("'{}': CrossFadeAlpha({}, {}) refused: not a number", object_name(), alpha, duration);
        return;
    }
    // Stopped ahead of the returns below, or the old routine would overwrite the alpha on the next
    // frame.
    if (fade_.is_running()) stop_routine(fade_);
    fade_.reset();
    // An inactive object runs no routine: the fade lands at once.
    if (duration <= 0 || !game_object()->active_in_hierarchy()) {
        alpha_ = alpha;
        return;
    }
    if (alpha_ == alpha) return;
    fade_ = start_routine(fade(alpha_, alpha, duration, ignore_time_scale));
}

Routine Graphic::fade(float from, float to, float duration, bool unscaled) {
    float elapsed = 0;
    for (;;) {
        co_await next_frame();
        elapsed += unscaled ? Time::unscaled_delta_time() : Time::delta_time();
        // A late frame is cut to exactly 1, so the fade ends on `to`. From 1 to 0 over 2 seconds,
        // 0.5 seconds elapsed gives t 0.25 and alpha 0.75.
        const float t = elapsed >= duration ? 1.0f : elapsed / duration;
        alpha_ = lerp_unclamped(from, to, t);
        if (t >= 1) co_return;
    }
}

Color Graphic::displayed_color() const {
    Color c = color * tint_;
    c.a *= alpha_ * CanvasGroup::group_alpha(game_object());
    return c;
}

RectTransform* Graphic::rect_transform() const { return dynamic_cast<RectTransform*>(transform()); }

bool Graphic::raycast(Vec2 screen) const {
    if (!raycast_target || !is_active_and_enabled()) return false;
    // Null when the object has a plain Transform, which is then never hit.
    const RectTransform* r = rect_transform();
    return r && r->contains_screen_point(screen);
}

}  // namespace qn
