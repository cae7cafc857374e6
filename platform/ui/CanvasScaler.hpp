#pragma once
// Sets the scale factor of the canvas on its object: a constant factor, or one that fits a reference
// resolution to the screen, matching its width (0), its height (1) or a log-blend between them.
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

namespace qn {

enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

class CanvasScaler : public Component {
 public:
    static void bind(Binder<CanvasScaler>& b);

    ScaleMode ui_scale_mode = ScaleMode::ConstantPixelSize;
    float scale_factor = 1;  // constant pixel size
    Vec2 reference_resolution{800, 600};
    ScreenMatchMode screen_match_mode = ScreenMatchMode::MatchWidthOrHeight;
    float match_width_or_height = 0;

    // The canvas scale for a screen of this size (1 for physical size: no screen density is known).
    float scale_for(Vec2 screen) const;

    void OnEnable() override;
    void OnDisable() override;

 private:
    mutable bool reported_ = false;
};

}  // namespace qn
