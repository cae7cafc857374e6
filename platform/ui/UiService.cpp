/*
 * Canvases, grids and controls register here, and each frame phase walks copies of those lists to
 * lay out and tint them. Layout runs in a fixed order: queued rectangles, then canvases, then
 * grids. Pointer queries take the canvases topmost first and search each object tree against its
 * drawing order, so the first hit is the one seen on top.
 */
#include "platform/ui/UiService.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/CanvasGroup.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/GridLayoutGroup.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Selectable.hpp"

#include <algorithm>

namespace qn {

namespace {
template <class T>
void add_once(std::vector<Ref<T>>& list, T* item) {
    // Dead references are dropped on each add, so the list does not fill up with destroyed
    // objects.
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
    if (std::find(list.begin(), list.end(), item) == list.end()) list.emplace_back(item);
}
template <class T>
void remove_item(std::vector<Ref<T>>& list, T* item) {
    std::erase_if(list, [item](const Ref<T>& r) { return !r || r.get() == item; });
}

// Children are drawn after their parent and later siblings after earlier ones: search in the reverse
// of that order, so that `out` takes the hits topmost first. True when the search is over: a hit was
// found and not `all` of them are wanted.
bool raycast_tree(const GameObject* go, Vec2 p, bool all, std::vector<Graphic*>& out) {
    if (!go->active_in_hierarchy()) return false;
    // Tested before the children are visited, so one enabled group that lets raycasts through
    // takes its whole subtree out of the search, its own graphics included.
    for (const auto& c : go->components())
        if (auto* g = dynamic_cast<const CanvasGroup*>(c.get()); g && g->enabled() && !g->blocks_raycasts) return false;
    const auto& children = go->transform()->children();
    // Counts down without the unsigned index wrapping; with no children the body never runs.
    for (size_t i = children.size(); i-- > 0;)
        if (raycast_tree(children[i]->game_object(), p, all, out)) return true;
    for (const auto& c : go->components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->raycast(p)) {
            out.push_back(g);
            if (!all) return true;
        }
    return false;
}

std::vector<Graphic*> raycast_canvases(const UiService& ui, Vec2 screen, bool all) {
    std::vector<Graphic*> out;
    // A NaN or infinite point hits nothing, and no tree is walked for it.
    if (!std::isfinite(screen.x) || !std::isfinite(screen.y)) return out;
    for (Canvas* c : ui.screen_canvases_topmost_first())
        if (raycast_tree(c->game_object(), screen, all, out)) break;
    return out;
}
}  // namespace

void UiService::add_canvas(Canvas* c) { add_once(canvases_, c); }
void UiService::remove_canvas(Canvas* c) { remove_item(canvases_, c); }
void UiService::add_grid(GridLayoutGroup* g) { add_once(grids_, g); }
void UiService::remove_grid(GridLayoutGroup* g) { remove_item(grids_, g); }
void UiService::add_selectable(Selectable* s) { add_once(selectables_, s); }
void UiService::remove_selectable(Selectable* s) { remove_item(selectables_, s); }
void UiService::queue_layout(RectTransform* r) { pending_.emplace_back(r); }

Vec2 UiService::screen_size() const {
    return {static_cast<float>(std::max(1, Settings::screen_width())),
            static_cast<float>(std::max(1, Settings::screen_height()))};
}

std::vector<Canvas*> UiService::screen_canvases_topmost_first() const {
    std::vector<Canvas*> out;
    // Walked from the last added to the first, and the stable sort keeps that order among equals.
    // Canvases A (order 0), B (5) and C (0), added in that order, are collected as C, B, A and
    // sorted to B, C, A.
    for (size_t i = canvases_.size(); i-- > 0;) {
        Canvas* c = canvases_[i].get();
        if (c && c->is_active_and_enabled() && c->is_screen_space() && c->is_root()) out.push_back(c);
    }
    std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sorting_order > b->sorting_order; });
    return out;
}

Graphic* UiService::raycast(Vec2 screen) const {
    const std::vector<Graphic*> hits = raycast_canvases(*this, screen, false);
    return hits.empty() ? nullptr : hits.front();
}

std::vector<Graphic*> UiService::raycast_all(Vec2 screen) const { return raycast_canvases(*this, screen, true); }

void UiService::refresh_canvases() {
    // Copied: a refresh may enable or disable canvases.
    auto list = canvas_walk_.of(canvases_);
    for (const Ref<Canvas>& c : list)
        if (c) c->refresh();
}

void UiService::update_layout() {
    if (!pending_.empty()) {
        // Taken out first: laying out may queue more for the next pass.
        auto list = layout_walk_.of(pending_);
        pending_.clear();
        for (const Ref<RectTransform>& r : list)
            if (r) r->ensure_laid_out();
    }
    refresh_canvases();
    // Grids come last, so they place their children in rectangles already updated by the queue and
    // the canvases.
    auto grids = grid_walk_.of(grids_);
    for (const Ref<GridLayoutGroup>& g : grids)
        if (g && g->is_active_and_enabled()) g->apply_layout();
}

void UiService::begin_frame() {
    // With nothing queued, only the canvases are refreshed; grids wait for latch_input or render,
    // which run the full layout.
    if (!pending_.empty()) update_layout();
    else refresh_canvases();
}

void UiService::latch_input() { update_layout(); }

void UiService::render() {
    update_layout();
    auto list = selectable_walk_.of(selectables_);
    // The reference is tested again at each step, since an object may be gone by the time its turn
    // comes.
    for (const Ref<Selectable>& s : list)
        if (s) s->refresh_tint();
}

}  // namespace qn
