/*
 * Looks for layout faults in the screen UI and returns them as readable lines. collect() walks
 * each canvas and turns what is visible into boxes in drawing order, reporting on the way texts
 * too big for their rectangle and controls without picture or label. run() then drops boxes hidden
 * under opaque panels and reports those that leave the screen or overlap without reason. The
 * overlap rules lean on what collect() notes with each box: its object, its nearest control and
 * its base, the ancestor whose background it is part of.
 */
#include "platform/window/LayoutCheck.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RawImage.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Selectable.hpp"
#include "platform/ui/Text.hpp"
#include "platform/ui/UiService.hpp"
#include "platform/window/TextLayout.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

// Rounding of the canvas scale may put an edge a pixel out.
constexpr float kSlack = 1.5f;

std::string path_of(const GameObject* go) { return "/" + go->transform()->path(); }

// An object holds itself, since the walk starts at `inner`.
bool holds(const GameObject* outer, const GameObject* inner) {
    for (const Transform* t = inner->transform(); t; t = t->parent())
        if (t->game_object() == outer) return true;
    return false;
}

std::string px(Vec2 lo, Vec2 hi) {
    auto n = [](float v) { return std::to_string(static_cast<int>(std::lround(v))); };
    return "(" + n(lo.x) + ", " + n(lo.y) + ")-(" + n(hi.x) + ", " + n(hi.y) + ")";
}

}  // namespace

// Adds an object's own graphics before those of its children, so a parent's box comes ahead of
// what is drawn over it. An inactive object ends the walk for its whole subtree; a skipped graphic
// does not.
void LayoutCheck::collect(const GameObject* go, FontAtlas& font, std::vector<Item>& out,
                          std::vector<std::string>& problems) {
    if (!go->active_in_hierarchy()) return;
    const auto* rt = dynamic_cast<const RectTransform*>(go->transform());
    const GameObject* control = nullptr;
    // The nearest Selectable at or above the object, so a button's label and icon both name the
    // button as their control.
    for (const Transform* t = go->transform(); t && !control; t = t->parent())
        if (t->game_object()->get_component<Selectable>()) control = t->game_object();
    for (const auto& comp : go->components()) {
        const auto* g = dynamic_cast<const Graphic*>(comp.get());
        if (!rt || !g || !g->enabled() || g->displayed_color().a <= 0.02f) continue;
        const auto c = rt->world_corners();
        // Opposite corners are sorted, so a mirrored rectangle still gets lo below hi. The second
        // `go` is the base, the object itself until a larger background is found.
        Item item{go,
                  go,
                  control,
                  {std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y)},
                  {std::max(c[0].x, c[2].x), std::max(c[0].y, c[2].y)}};
        const Vec2 size = item.hi - item.lo;
        if (auto* text = dynamic_cast<const Text*>(g)) {
            if (text->text.empty() || !font.valid()) continue;
            TextLayout layout;
            layout.build(font, *text, size.x);
            if (layout.widest > size.x + kSlack || layout.block > size.y + kSlack)
                problems.push_back(path_of(go) + ": the text \"" + text->text + "\" needs " +
                                   std::to_string(static_cast<int>(std::ceil(layout.widest))) + " x " +
                                   std::to_string(static_cast<int>(std::ceil(layout.block))) +
                                   " px, its rectangle is " + std::to_string(static_cast<int>(size.x)) + " x " +
                                   std::to_string(static_cast<int>(size.y)));
            // What is drawn: the lines' box where the alignment puts it.
            const int a = static_cast<int>(text->alignment), row = a / 3, column = a % 3;
            // Alignment counts by rows of three from the top left, so 4 is row 1, column 1, the
            // middle. A 60 x 20 text in a rectangle (0, 0)-(100, 40) then gets x0 = 20 and y1 =
            // 30, a box of (20, 10)-(80, 30). Text that is too big is cut to the rectangle, as it
            // was already reported above.
            const float w = std::min(layout.widest, size.x), h = std::min(layout.block, size.y);
            const float x0 = column == 0 ? item.lo.x : column == 1 ? item.lo.x + (size.x - w) / 2 : item.hi.x - w;
            const float y1 = row == 0 ? item.hi.y : row == 1 ? item.hi.y - (size.y - h) / 2 : item.lo.y + h;
            item.lo = {x0, y1 - h};
            item.hi = {x0 + w, y1};
            item.text = true;
        } else {
            // Judged by the graphic's colour alone; transparent parts of a sprite do not count.
            item.opaque = g->displayed_color().a >= 0.9f && size.x > 0 && size.y > 0;
            auto* img = dynamic_cast<const Image*>(g);
            // A control that says nothing in words must say it in a picture.
            if (img && go->get_component<Selectable>() && !img->sprite) {
                bool said = false;
                // Only active direct children are asked; a label deeper down does not count as
                // one.
                for (const Transform* child : go->transform()->children())
                    for (const auto& cc : child->game_object()->components()) {
                        if (!child->game_object()->active_self()) continue;
                        if (auto* t = dynamic_cast<const Text*>(cc.get()); t && t->enabled() && !t->text.empty())
                            said = true;
                        if (auto* i = dynamic_cast<const Image*>(cc.get()); i && i->enabled() && i->sprite) said = true;
                    }
                if (!said) problems.push_back(path_of(go) + ": a control with neither a picture nor a label");
            }
            if (!img && !dynamic_cast<const RawImage*>(g)) continue;
            // A picture laid over the whole of its parent (a bar's fill, a frame) belongs to the parent's
            // background, under whatever the parent holds.
            for (const Transform* t = go->transform(); t->parent(); t = t->parent()) {
                const auto* prt = dynamic_cast<const RectTransform*>(t->parent());
                // Each ancestor is compared with the item itself, not with the step before, so the
                // slack does not add up on the way. A fill of (0, 0)-(200, 20) in a parent of the
                // same size takes that parent as its base, and a label beside the fill is then no
                // overlap.
                if (!prt) break;
                const auto pc = prt->world_corners();
                const Vec2 plo{std::min(pc[0].x, pc[2].x), std::min(pc[0].y, pc[2].y)};
                const Vec2 phi{std::max(pc[0].x, pc[2].x), std::max(pc[0].y, pc[2].y)};
                if (std::fabs(plo.x - item.lo.x) > kSlack || std::fabs(plo.y - item.lo.y) > kSlack ||
                    std::fabs(phi.x - item.hi.x) > kSlack || std::fabs(phi.y - item.hi.y) > kSlack)
                    break;
                item.base = t->parent()->game_object();
            }
        }
        // Boxes under half a pixel either way are left out, collapsed rectangles among them.
        if (item.hi.x - item.lo.x > 0.5f && item.hi.y - item.lo.y > 0.5f) out.push_back(item);
    }
    for (const Transform* child : go->transform()->children()) collect(child->game_object(), font, out, problems);
}

std::vector<std::string> LayoutCheck::run(UiService& ui, FontAtlas& font, int width, int height,
                                          const std::vector<const GameObject*>& floating,
                                          const std::vector<const GameObject*>& over) {
    std::vector<std::string> problems;
    std::vector<Item> items;
    const std::vector<Canvas*> canvases = ui.screen_canvases_topmost_first();
    // Walked in reverse, bottom canvas first, so that a higher index in `items` means drawn later.
    for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) collect((*it)->game_object(), font, items, problems);

    // Items are in drawing order: one wholly under a later opaque panel that does not hold it is not seen.
    // A control is no such panel: a button laid over a text hides what the player should read.
    std::vector<bool> seen(items.size(), true);
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size() && seen[i]; ++j) {
            const Item &a = items[i], &b = items[j];
            // One panel must cover the whole item; two that cover half each do not hide it. A
            // panel inside the item's own object is passed over, so a parent is not hidden by its
            // child.
            if (b.opaque && !b.control && !holds(a.go, b.go) && b.lo.x <= a.lo.x + kSlack &&
                b.lo.y <= a.lo.y + kSlack && b.hi.x >= a.hi.x - kSlack && b.hi.y >= a.hi.y - kSlack)
                seen[i] = false;
        }
    // A picture over the whole screen (a dimmer, a fade, an app's page) is the background of what is on it.
    auto backdrop = [&](const Item& it) {
        return it.hi.x - it.lo.x >= static_cast<float>(width) - kSlack &&
               it.hi.y - it.lo.y >= static_cast<float>(height) - kSlack;
    };
    // Objects under a floating one may leave the screen and lie over others; both checks below
    // pass them by.
    auto floats = [&](const Item& it) {
        return std::any_of(floating.begin(), floating.end(), [&](const GameObject* f) { return holds(f, it.go); });
    };
    auto dialog_of = [&](const Item& it) -> const GameObject* {
        // The first match in `over` counts. Items outside any dialog all get null, so they are
        // compared with each other but not with a dialog's content.
        for (const GameObject* d : over)
            if (holds(d, it.go)) return d;
        return nullptr;
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& a = items[i];
        if (!seen[i]) continue;
        if (!floats(a) && (a.lo.x < -kSlack || a.lo.y < -kSlack || a.hi.x > static_cast<float>(width) + kSlack ||
                           a.hi.y > static_cast<float>(height) + kSlack))
            problems.push_back(path_of(a.go) + ": at " + px(a.lo, a.hi) + ", outside the screen of " +
                               std::to_string(width) + " x " + std::to_string(height));
        for (size_t j = i + 1; j < items.size(); ++j) {
            const Item& b = items[j];
            // A background and what its base holds overlap by design, whichever of the two is
            // drawn first.
            if (!seen[j] || holds(a.base, b.go) || holds(b.base, a.go) || backdrop(a) || backdrop(b)) continue;
            if (floats(a) || floats(b) || dialog_of(a) != dialog_of(b)) continue;
            // Parts of one control may overlap, such as a label on its button.
            if (a.control && a.control == b.control) continue;
            // Length of the shared span on each axis, negative when the boxes are apart. Spans
            // 0..100 and 95..200 share 5; both axes must exceed the slack, so boxes that merely
            // touch are not reported.
            const float ox = std::min(a.hi.x, b.hi.x) - std::max(a.lo.x, b.lo.x);
            const float oy = std::min(a.hi.y, b.hi.y) - std::max(a.lo.y, b.lo.y);
            if (ox > kSlack && oy > kSlack)
                problems.push_back(path_of(a.go) + " at " + px(a.lo, a.hi) + " and " + path_of(b.go) + " at " +
                                   px(b.lo, b.hi) + " overlap");
        }
    }
    return problems;
}

}  // namespace qn
