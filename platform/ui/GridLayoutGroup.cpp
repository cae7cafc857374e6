/*
 * Computes a grid in three steps: the cells per row and column, the part of that grid the children
 * really occupy, and the offset of each cell. Nothing is kept between calls: apply_layout reads
 * the fields and the children afresh, so a changed field shows at the next pass. Enabling
 * registers the group with UiService and lays it out at once; disabling removes it again.
 */
#include "platform/ui/GridLayoutGroup.hpp"

#include "platform/engine/App.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/UiService.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace qn {

void GridLayoutGroup::bind(Binder<GridLayoutGroup>& b) {
    b.field("padding", &GridLayoutGroup::padding);
    b.field("cellSize", &GridLayoutGroup::cell_size);
    b.field("spacing", &GridLayoutGroup::spacing);
    b.field("startCorner", &GridLayoutGroup::start_corner);
    b.field("startAxis", &GridLayoutGroup::start_axis);
    b.field("childAlignment", &GridLayoutGroup::child_alignment);
    b.field("constraint", &GridLayoutGroup::constraint);
    b.field("constraintCount", &GridLayoutGroup::constraint_count);
}

void GridLayoutGroup::OnEnable() {
    game_object()->app().service<UiService>().add_grid(this);
    apply_layout();
}

void GridLayoutGroup::OnDisable() {
    if (auto* ui = game_object()->app().find_service<UiService>()) ui->remove_grid(this);
}

namespace {
// Division rounded up: 7 children in lines of 3 need 7 / 3 + 1 = 3 lines.
int ceil_div(int a, int b) { return b <= 0 ? a : a / b + (a % b > 0 ? 1 : 0); }
// How many cells of `cell` with `gap` fit in `length`; unbounded when a cell takes no room.
int cells_fitting(float length, float cell, float gap) {
    if (cell + gap <= 0) return INT_MAX;
    // n cells have n - 1 gaps, so one gap is added to the length: 320 with cells of 100 and gaps
    // of 10 gives 330 / 110 = 3. The 0.001 keeps an exact fit from being lost to rounding. A
    // length too small for one cell still gives 1.
    const float n = std::floor((length + gap + 0.001f) / (cell + gap));
    return n >= static_cast<float>(INT_MAX) ? INT_MAX : std::max(1, static_cast<int>(n));
}
}  // namespace

void GridLayoutGroup::apply_layout() {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt) return;
    std::vector<RectTransform*> items;
    for (Transform* c : rt->children())
        if (auto* r = dynamic_cast<RectTransform*>(c); r && r->game_object()->active_self()) items.push_back(r);
    const int n = static_cast<int>(items.size());
    if (n == 0) return;
    const Rect box = rt->rect();

    int count_x = 1, count_y = 1;
    // At least 1, because the count becomes a divisor below.
    const int fixed = std::max(1, constraint_count);
    if (constraint == GridConstraint::FixedColumnCount) {
        count_x = fixed;
        if (n > count_x) count_y = ceil_div(n, count_x);
    } else if (constraint == GridConstraint::FixedRowCount) {
        count_y = fixed;
        if (n > count_y) count_x = ceil_div(n, count_y);
    } else {
        count_x = cells_fitting(box.width - static_cast<float>(padding.horizontal()), cell_size.x, spacing.x);
        count_y = cells_fitting(box.height - static_cast<float>(padding.vertical()), cell_size.y, spacing.y);
    }

    const bool horizontal_first = start_axis == GridAxis::Horizontal;
    const int per_line = horizontal_first ? count_x : count_y;
    int used_x, used_y;
    if (horizontal_first) {
        // Cut to what the children fill, so that alignment and mirroring work on occupied cells: 2
        // children with room for 5 columns use 2. This also brings an unbounded INT_MAX down
        // before it is multiplied.
        used_x = std::clamp(count_x, 1, n);
        used_y = std::clamp(count_y, 1, ceil_div(n, per_line));
    } else {
        used_y = std::clamp(count_y, 1, n);
        used_x = std::clamp(count_x, 1, ceil_div(n, per_line));
    }

    // Alignment shares the room the cells leave between the two sides of the padding.
    const int align = static_cast<int>(child_alignment);
    const Vec2 needed{static_cast<float>(used_x) * cell_size.x + static_cast<float>(used_x - 1) * spacing.x,
                      static_cast<float>(used_y) * cell_size.y + static_cast<float>(used_y - 1) * spacing.y};
    // The remainder of the alignment by 3 picks none, half or all of the spare width; the quotient
    // does the same for the height. A box 400 wide with padding 10 on both sides and cells needing
    // 320 has 60 to spare, so centring starts at 10 + 30 = 40.
    const float start_x = static_cast<float>(padding.left) +
                          (box.width - needed.x - static_cast<float>(padding.horizontal())) * static_cast<float>(align % 3) * 0.5f;
    const float start_y = static_cast<float>(padding.top) +
                          (box.height - needed.y - static_cast<float>(padding.vertical())) * static_cast<float>(align / 3) * 0.5f;

    const int corner = static_cast<int>(start_corner);
    for (int i = 0; i < n; ++i) {
        int cx = horizontal_first ? i % per_line : i / per_line;
        int cy = horizontal_first ? i / per_line : i % per_line;
        // Odd corners count columns from the right, corners 2 and 3 count rows from the bottom.
        // With 3 columns used, column 0 becomes 2.
        if (corner % 2 == 1) cx = used_x - 1 - cx;
        if (corner / 2 == 1) cy = used_y - 1 - cy;
        // Inset from the parent's left and top edges.
        const float left = start_x + (cell_size.x + spacing.x) * static_cast<float>(cx);
        const float top = start_y + (cell_size.y + spacing.y) * static_cast<float>(cy);
        RectTransform* r = items[static_cast<size_t>(i)];
        const Vec2 p = r->pivot();
        // Offsets run upwards from the upper left anchor, hence the negative y, and they locate
        // the pivot, not the cell's corner. A 100 by 100 cell at left 0, top 0 with a centred
        // pivot lands at (50, -50).
        r->place({0, 1}, {0, 1}, {left + cell_size.x * p.x, -top - cell_size.y * (1 - p.y)}, cell_size);
    }
}

}  // namespace qn
