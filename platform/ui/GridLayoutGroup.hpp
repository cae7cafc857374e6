#pragma once
// Places its active children in a grid of equal cells, in child order: from the start corner along the
// start axis, wrapping after as many cells as fit (or a fixed number of columns or rows), inset by the
// padding and aligned in its rectangle. Each child gets the cell's size and is anchored at the upper
// left. The UI service lays grids out before the pointer is handled and before rendering each frame;
// apply_layout() does it at once.
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"
#include "platform/ui/UiTypes.hpp"

namespace qn {

enum class GridCorner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
enum class GridAxis { Horizontal = 0, Vertical = 1 };
enum class GridConstraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

class GridLayoutGroup : public Component {
 public:
    static void bind(Binder<GridLayoutGroup>& b);

    RectOffset padding;
    Vec2 cell_size{100, 100};
    Vec2 spacing{0, 0};
    GridCorner start_corner = GridCorner::UpperLeft;
    GridAxis start_axis = GridAxis::Horizontal;
    TextAnchor child_alignment = TextAnchor::UpperLeft;
    GridConstraint constraint = GridConstraint::Flexible;
    int constraint_count = 2;

    void apply_layout();

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace qn
