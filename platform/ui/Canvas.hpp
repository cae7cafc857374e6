#pragma once
// The root of a tree of widgets. A root canvas in screen space covers the screen: its rectangle is
// the screen divided by the scale factor (set by a CanvasScaler on the same object, else 1), centred,
// at that scale, so its widgets' world x and y are pixels. Among root canvases, a higher sorting order
// is drawn (and hit) above a lower one.
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

namespace qn {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component {
 public:
    static void bind(Binder<Canvas>& b);

    RenderMode render_mode = RenderMode::ScreenSpaceOverlay;
    int sorting_order = 0;

    // No enabled canvas above this one.
    bool is_root() const;
    bool is_screen_space() const { return render_mode != RenderMode::WorldSpace; }
    Canvas* root_canvas() const;
    float scale_factor() const { return scale_; }

    // Re-reads the screen size and the scaler and lays the canvas over the screen again (the UI service
    // calls it each frame; changes to the fields from code take effect then, or at once through this).
    void refresh();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

 private:
    float scale_ = 1;
};

}  // namespace qn
