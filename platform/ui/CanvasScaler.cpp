/*
 * Turns the screen size into the scale that Canvas::refresh applies, by the chosen mode. Switching
 * the scaler on or off refreshes the canvas on the same object, without waiting for the UI
 * service's next round.
 */
#include "platform/ui/CanvasScaler.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/Canvas.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

void CanvasScaler::bind(Binder<CanvasScaler>& b) {
    b.field("uiScaleMode", &CanvasScaler::ui_scale_mode);
    b.field("scaleFactor", &CanvasScaler::scale_factor);
    b.field("referenceResolution", &CanvasScaler::reference_resolution);
    b.field("screenMatchMode", &CanvasScaler::screen_match_mode);
    b.field("matchWidthOrHeight", &CanvasScaler::match_width_or_height);
}

float CanvasScaler::scale_for(Vec2 screen) const {
    float s = 1;
    switch (ui_scale_mode) {
        case ScaleMode::ConstantPixelSize:
            s = scale_factor;
            break;
        case ScaleMode::ScaleWithScreenSize: {
            const Vec2 ref = reference_resolution;
            // An unusable reference leaves the scale at 1 and avoids dividing by zero.
            if (!(ref.x > 0) || !(ref.y > 0)) break;
            const float sx = screen.x / ref.x, sy = screen.y / ref.y;
            switch (screen_match_mode) {
                // A 1600 by 400 screen against 800 by 800 gives sx 2 and sy 0.5, logs 1 and -1; a
                // match of 0.5 blends them to 0, so the scale is 1.
                case ScreenMatchMode::MatchWidthOrHeight:
                    // A blend in log space, so that half-way between a doubling and a halving is 1.
                    s = std::exp2(lerp(std::log2(sx), std::log2(sy), match_width_or_height));
                    break;
                // The same screen gives 0.5, a canvas of 3200 by 800: never smaller than the
                // reference on either side.
                case ScreenMatchMode::Expand:
                    s = std::min(sx, sy);
                    break;
                case ScreenMatchMode::Shrink:
                    s = std::max(sx, sy);
                    break;
            }
            break;
        }
        case ScaleMode::ConstantPhysicalSize:
            break;
    }
    // Catches a zero or negative scale_factor too; logged once per scaler.
    if (!std::isfinite(s) || s <= 0) {
        if (!reported_) log_error("'{}': canvas scale {} is not usable; using 1", object_name(), s);
        reported_ = true;
        return 1;
    }
    return s;
}

void CanvasScaler::OnEnable() {
    if (auto* c = game_object()->get_component<Canvas>()) c->refresh();
}

void CanvasScaler::OnDisable() {
    if (auto* c = game_object()->get_component<Canvas>()) c->refresh();
}

}  // namespace qn
