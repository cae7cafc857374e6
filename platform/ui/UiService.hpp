#pragma once
// Keeps the canvases, grids and controls of the scene: lays canvases over the screen when the screen or
// their scaler changes, lays grids out before the pointer is handled and before rendering, and answers
// which widget is under a screen point.
#include "platform/engine/Object.hpp"
#include "platform/engine/Service.hpp"
#include "platform/engine/WalkCopy.hpp"
#include "platform/math/Math.hpp"

#include <vector>

namespace qn {

class Canvas;
class GameObject;
class Graphic;
class GridLayoutGroup;
class RectTransform;
class Selectable;

class UiService : public Service {
 public:
    void add_canvas(Canvas* c);
    void remove_canvas(Canvas* c);
    void add_grid(GridLayoutGroup* g);
    void remove_grid(GridLayoutGroup* g);
    void add_selectable(Selectable* s);
    void remove_selectable(Selectable* s);
    // A rectangle to lay out at the next frame phase (or sooner, when something reads it).
    void queue_layout(RectTransform* r);

    // Enabled root screen-space canvases, the topmost first: higher sorting order first, and among
    // equal orders the later enabled.
    std::vector<Canvas*> screen_canvases_topmost_first() const;
    // The topmost graphic that a pointer at `screen` hits: later siblings (drawn later) above earlier
    // ones and children above their parent; nothing inside a CanvasGroup that does not block raycasts.
    Graphic* raycast(Vec2 screen) const;
    // Every graphic hit at `screen`, in the same order: the topmost first.
    std::vector<Graphic*> raycast_all(Vec2 screen) const;

    // From the settings, at least 1 x 1.
    Vec2 screen_size() const;
    // Pending rectangles, canvases over the screen, then grids.
    void update_layout();

    void begin_frame() override;
    void latch_input() override;
    void render() override;

 private:
    void refresh_canvases();

    std::vector<Ref<RectTransform>> pending_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Ref<GridLayoutGroup>> grids_;
    std::vector<Ref<Selectable>> selectables_;
    WalkCopy<Ref<RectTransform>> layout_walk_;
    WalkCopy<Ref<Canvas>> canvas_walk_;
    WalkCopy<Ref<GridLayoutGroup>> grid_walk_;
    WalkCopy<Ref<Selectable>> selectable_walk_;
};

}  // namespace qn
