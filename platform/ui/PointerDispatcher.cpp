/*
 * Turns fed samples and the state of Input into calls on widget handlers. Each sample goes through
 * handle, which picks press, move or release; the wheel goes straight to scroll. press stores one
 * Pointer record per id with the targets found at that moment, and later moves and the release use
 * those targets instead of searching again. Handlers can destroy objects or alter the records, so
 * targets are held as Ref and records are looked up by id.
 */
#include "platform/ui/PointerDispatcher.hpp"

#include "platform/engine/App.hpp"
#include "platform/input/Input.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/Graphic.hpp"
#include "platform/ui/UiService.hpp"

#include <algorithm>

namespace qn {

namespace {

// The first object, from `go` up, with an active and enabled component implementing H.
template <class H>
GameObject* find_handler(GameObject* go) {
    // Disabled components are passed over, so a press on a switched-off control goes on to its
    // parents.
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        for (const auto& c : t->game_object()->components())
            if (c->is_active_and_enabled() && dynamic_cast<H*>(c.get())) return t->game_object();
    return nullptr;
}

// Every active and enabled component of `go` implementing H, in component order. A handler may
// destroy or switch off the others; they are looked at again before each call.
template <class H, class F>
void execute(GameObject* go, F&& call) {
    if (!go) return;
    // Gathered before the first call, because a handler may change the component list that is
    // being walked. A Ref to a destroyed component reads as null below.
    std::vector<Ref<Component>> targets;
    for (const auto& c : go->components())
        if (c->is_active_and_enabled() && dynamic_cast<H*>(c.get())) targets.emplace_back(c.get());
    for (const Ref<Component>& r : targets) {
        Component* c = r.get();
        if (c && c->is_active_and_enabled()) call(*dynamic_cast<H*>(c));
    }
}

GameObject* object_of(Graphic* g) { return g ? g->game_object() : nullptr; }

bool is_backdrop(const GameObject* go) {
    for (const auto& c : go->components())
        if (c->is_active_and_enabled() && dynamic_cast<const BackdropTarget*>(c.get())) return true;
    return false;
}

// Parents count too: a label inside a button is a control, and the press later walks up from the
// label to the button.
bool is_control(GameObject* go) {
    return find_handler<PointerDownHandler>(go) || find_handler<PointerClickHandler>(go) ||
           find_handler<DragHandler>(go);
}

}  // namespace

PointerDispatcher::PointerDispatcher() {
    // Made first, so that the layout pass of the input phase runs before the pointer is handled.
    ui_ = &App::current().service<UiService>();
}

GameObject* PointerDispatcher::raycast(Vec2 screen) const {
    const std::vector<Graphic*> hits = ui_->raycast_all(screen);
    if (hits.empty()) return nullptr;
    GameObject* top = object_of(hits.front());
    if (!is_backdrop(top)) return top;
    // Through the backdrops to the first thing drawn beneath them: a control takes the press; anything
    // else covers what lies under it, so the backdrop keeps the press.
    for (Graphic* g : hits) {
        GameObject* go = object_of(g);
        if (is_backdrop(go)) continue;
        return is_control(go) ? go : top;
    }
    return top;
}

bool PointerDispatcher::is_pointer_pressed_on_ui(int pointer_id) const {
    // Answers from the hit stored at the press, so sliding off the widget does not change it.
    for (const Pointer& p : pointers_)
        if (p.id == pointer_id) return static_cast<bool>(p.hit);
    return false;
}

PointerDispatcher::Pointer* PointerDispatcher::find(int id) {
    for (Pointer& p : pointers_)
        if (p.id == id) return &p;
    return nullptr;
}

PointerEventData PointerDispatcher::event_for(const Pointer& p, Vec2 delta) const {
    PointerEventData e;
    e.pointer_id = p.id;
    e.position = p.position;
    e.delta = delta;
    e.press_position = p.press_position;
    e.button = p.button;
    e.dragging = p.dragging;
    e.hit = p.hit;
    // The click target stands in when nothing above the hit takes the down event.
    e.press_target = p.down_target ? p.down_target : p.click_target;
    return e;
}

void PointerDispatcher::latch_input() {
    // Swapped out first: a sample fed by a handler during the loop lands in fed_ for the next
    // call, not in the vector being walked.
    std::vector<Fed> batch;
    batch.swap(fed_);
    for (const Fed& f : batch) {
        if (f.is_scroll) scroll(f.sample.position, f.scroll);
        else handle(f.sample);
    }
    read_input();
}

void PointerDispatcher::read_input() {
    const int n = Input::touch_count();
    for (int i = 0; i < n; ++i) {
        const Touch t = Input::get_touch(i);
        PointerPhase phase = PointerPhase::Moved;
        switch (t.phase) {
            case TouchPhase::Began: phase = PointerPhase::Began; break;
            case TouchPhase::Moved: phase = PointerPhase::Moved; break;
            case TouchPhase::Stationary: phase = PointerPhase::Stationary; break;
            case TouchPhase::Ended: phase = PointerPhase::Ended; break;
            case TouchPhase::Canceled: phase = PointerPhase::Canceled; break;
        }
        handle({t.fingerId, t.position, phase, 0});
    }
    const Vec3 m = Input::mouse_position();
    const Vec2 mouse{m.x, m.y};
    // Down and up are tested separately, so a click that begins and ends within one frame still
    // gives both a press and a release. While held, the button sends a move every frame, and
    // move() drops those that go nowhere.
    if (Input::get_mouse_button_down(0)) handle({kMousePointerId, mouse, PointerPhase::Began, 0});
    else if (Input::get_mouse_button(0)) handle({kMousePointerId, mouse, PointerPhase::Moved, 0});
    if (Input::get_mouse_button_up(0)) handle({kMousePointerId, mouse, PointerPhase::Ended, 0});
    const Vec2 wheel = Input::mouse_scroll_delta();
    if (wheel.x != 0 || wheel.y != 0) scroll(mouse, wheel);
}

void PointerDispatcher::handle(const PointerSample& s) {
    if (!std::isfinite(s.position.x) || !std::isfinite(s.position.y)) {
        log_error("Pointer {}: a position that is not a number; ignored", s.pointer_id);
        return;
    }
    switch (s.phase) {
        case PointerPhase::Began:
            // Cancelling keeps a single record per id. The old press still gets its up and
            // end-drag events, but no click.
            if (find(s.pointer_id)) {
                log_warning("Pointer {} pressed again while down; the earlier press is cancelled", s.pointer_id);
                release(s, true);
            }
            press(s);
            break;
        case PointerPhase::Moved:
        case PointerPhase::Stationary:
            if (Pointer* p = find(s.pointer_id)) move(*p, s.position);
            break;
        case PointerPhase::Ended:
            release(s, false);
            break;
        case PointerPhase::Canceled:
            release(s, true);
            break;
    }
}

void PointerDispatcher::press(const PointerSample& s) {
    Pointer p;
    p.id = s.pointer_id;
    p.button = s.button;
    p.position = p.press_position = s.position;
    GameObject* hit = raycast(s.position);
    p.hit = hit;
    if (hit) {
        p.down_target = find_handler<PointerDownHandler>(hit);
        p.up_target = find_handler<PointerUpHandler>(hit);
        p.click_target = find_handler<PointerClickHandler>(hit);
        p.drag_target = find_handler<DragHandler>(hit);
    }
    // Stored before the handlers run, so the pointer already counts as pressed inside
    // OnPointerDown.
    pointers_.push_back(p);
    const PointerEventData e = event_for(p, {0, 0});
    execute<PointerDownHandler>(p.down_target, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
}

void PointerDispatcher::move(Pointer& ref, Vec2 position) {
    const Vec2 delta = position - ref.position;
    if (delta.x == 0 && delta.y == 0) return;
    ref.position = position;
    // Handlers may press or release other pointers: work on a copy and write it back by id.
    Pointer p = ref;
    bool begin = false;
    if (!p.dragging) {
        // One active handler that wants the threshold is enough to make the drag wait for it. If
        // none does, the drag begins on the first movement, even of one pixel.
        bool threshold = true;
        if (GameObject* d = p.drag_target.get()) {
            threshold = false;
            for (const auto& c : d->components())
                if (auto* h = dynamic_cast<DragHandler*>(c.get()); h && c->is_active_and_enabled() && h->uses_drag_threshold())
                    threshold = true;
        }
        // Measured from the press, not from the last position, so slow movement adds up: five
        // steps of 2 pixels in a line reach a threshold of 10. Coming back to the start does not
        // allow the click again.
        const bool far = distance(position, p.press_position) >= drag_threshold;
        if (far) p.click_allowed = false;
        if (p.drag_target && (far || !threshold)) begin = p.dragging = true;
    }
    // Written back ahead of the calls, as the record may be gone or elsewhere in the vector once
    // they return.
    if (Pointer* w = find(p.id)) *w = p;
    const PointerEventData e = event_for(p, delta);
    // The move that starts a drag sends both OnBeginDrag and OnDrag, with the same event.
    if (begin) execute<BeginDragHandler>(p.drag_target, [&](BeginDragHandler& h) { h.OnBeginDrag(e); });
    if (p.dragging) execute<DragHandler>(p.drag_target, [&](DragHandler& h) { h.OnDrag(e); });
}

void PointerDispatcher::release(const PointerSample& s, bool cancelled) {
    Pointer* found = find(s.pointer_id);
    if (!found) return;
    // The last stretch counts as movement: pressed at (0, 0) and released at (50, 0) with nothing
    // between, a pointer passes a threshold of 10, so it starts a drag if there is a target and
    // gives no click.
    if (!cancelled) move(*found, s.position);
    // Looked up again, because drag handlers called by move() may have caused the record to be
    // removed.
    found = find(s.pointer_id);
    if (!found) return;
    Pointer p = *found;
    // Removed before the release events, so inside OnPointerUp the pointer no longer counts as
    // pressed.
    pointers_.erase(pointers_.begin() + (found - pointers_.data()));

    GameObject* hit = cancelled ? nullptr : raycast(p.position);
    p.hit = hit;
    const PointerEventData e = event_for(p, {0, 0});
    execute<PointerUpHandler>(p.up_target, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
    // The handler above the release point is compared, not the widget hit: pressing a button's
    // edge and releasing on its label still clicks.
    if (!cancelled && p.click_allowed && p.click_target && hit && find_handler<PointerClickHandler>(hit) == p.click_target.get())
        execute<PointerClickHandler>(p.click_target, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
    // Sent for a cancelled pointer as well, so a drag that began is also ended.
    if (p.dragging) execute<EndDragHandler>(p.drag_target, [&](EndDragHandler& h) { h.OnEndDrag(e); });
}

void PointerDispatcher::scroll(Vec2 position, Vec2 delta) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(delta.x) || !std::isfinite(delta.y))
        return;
    // Scrolling needs no press and leaves no record; the target is found anew for each wheel
    // movement.
    GameObject* hit = raycast(position);
    GameObject* target = find_handler<ScrollHandler>(hit);
    if (!target) return;
    PointerEventData e;
    e.pointer_id = kMousePointerId;
    e.position = position;
    e.scroll_delta = delta;
    e.hit = hit;
    execute<ScrollHandler>(target, [&](ScrollHandler& h) { h.OnScroll(e); });
}

}  // namespace qn
