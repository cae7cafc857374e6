#pragma once
// The transform of every widget: a rectangle laid out in its parent's rectangle by anchors, pivot,
// anchored position and size delta. The layout writes the local position, so world positions and the
// Transform API keep working: under a screen-space canvas, world x and y are screen pixels (origin
// bottom-left), and setting a widget's world position places it on the screen.
//
// Layout: with the parent's rectangle P (its size, its lower-left corner at -pivot * size in the
// parent's local space; none and size zero under a plain transform), the anchors mark the points
// A = P.min + anchor * P.size; the rectangle's size is (Amax - Amin) + sizeDelta, and its pivot sits at
// lerp(Amin, Amax, pivot) + anchoredPosition. A change that moves or resizes a rectangle re-lays out
// its children at once; setting the local position moves the anchored position with it. A new parent
// keeps the anchored position (set_parent keeping the world pose then moves it back).
#include "platform/engine/Transform.hpp"
#include "platform/ui/UiTypes.hpp"

#include <array>

namespace qn {

class Canvas;

class RectTransform : public Transform {
 public:
    static void bind(Binder<RectTransform>& b);

    Vec2 anchor_min() const { return anchor_min_; }
    void set_anchor_min(Vec2 v);
    Vec2 anchor_max() const { return anchor_max_; }
    void set_anchor_max(Vec2 v);
    Vec2 pivot() const { return pivot_; }
    void set_pivot(Vec2 v);
    Vec2 anchored_position() const;
    void set_anchored_position(Vec2 v);
    Vec2 size_delta() const { return size_delta_; }
    void set_size_delta(Vec2 v);
    // All four at once, laid out once (layout groups place children this way).
    void place(Vec2 anchor_min, Vec2 anchor_max, Vec2 anchored_position, Vec2 size_delta);

    // The rectangle in local space, relative to the pivot.
    Rect rect() const;
    Vec2 size() const { return rect().size(); }
    // World corners: lower-left, upper-left, upper-right, lower-right.
    std::array<Vec3, 4> world_corners() const;
    // The screen rectangle in pixels (the bounding box of the world corners; under a screen-space canvas
    // world x and y are pixels).
    Rect screen_rect() const;
    // The local point whose world x and y are `screen` (an orthographic view along z). False when the
    // rectangle is flattened to a line by its scale.
    bool screen_to_local(Vec2 screen, Vec2& local) const;
    bool contains_screen_point(Vec2 screen) const;

    // The outermost enabled Canvas above or on this object, or none.
    Canvas* root_canvas() const;

    // A root screen-space canvas holds its rectangle over the whole screen: centred, unrotated, at the
    // canvas scale, whatever its parent (the camera, say) does.
    void drive_as_screen(Vec2 screen_size, float scale);
    void release_drive() { driven_ = false; }
    bool driven() const { return driven_; }

    // Lays the rectangle out now if it never was (rectangles made in code are laid out by the UI service
    // at the next frame phase, or by the first call that reads or changes them).
    void ensure_laid_out() const;

    RectTransform();

 protected:
    void on_pose_changed() override;

 private:
    void layout();
    void apply_drive();
    void set_local_xy(Vec2 xy);

    Vec2 anchor_min_{0.5f, 0.5f};
    Vec2 anchor_max_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchored_position_{0, 0};
    Vec2 size_delta_{100, 100};

    // Layout state: the size and pivot children were laid out for, the local x and y last written,
    // the parent they were computed under.
    Vec2 size_{0, 0};
    Vec2 laid_pivot_{0.5f, 0.5f};
    Vec2 synced_xy_{0, 0};
    Transform* laid_parent_ = nullptr;
    bool laid_out_ = false;
    bool syncing_ = false;

    bool driven_ = false;
    Vec2 drive_screen_{0, 0};
    float drive_scale_ = 1;
};

}  // namespace qn
