/*
 * Turns anchors, pivot, anchored position and size delta into a size and a local position, and
 * carries outside moves back into the anchored position. A setter checks its input, brings the old
 * layout up to date, stores the value and calls layout(), which writes the local position and goes
 * down into child rectangles. Moves made through the Transform API arrive at on_pose_changed();
 * syncing_ marks the class's own writes so that they are not taken for such moves. On a driven
 * rectangle, apply_drive() runs last and decides the pose.
 */
#include "platform/ui/RectTransform.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/UiService.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

namespace {

bool finite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// Infinities are refused as well as NaN. The caller returns before storing anything, so a bad
// value cannot spread through layout() into the local position and the children.
bool accept(const RectTransform& t, Vec2 v, const char* what) {
    if (finite(v)) return true;
    log_error("'{}': refused a {} that is not a number", t.object_name(), what);
    return false;
}

// The parent's rectangle in its local space; none (size zero at the origin) under a plain transform.
Rect parent_rect(const Transform* p) {
    // A root has a null parent, for which the cast gives null as well. rect() lays the parent out
    // first if that is due, so a chain of rectangles settles from the top down.
    if (auto* r = dynamic_cast<const RectTransform*>(p)) return r->rect();
    return {};
}

}  // namespace

// With no current app nothing is queued, and the rectangle waits for the first call that lays it
// out.
RectTransform::RectTransform() {
    // Made in code, a rectangle may be read through the Transform API before anything lays it out.
    if (App* app = App::current_or_null()) app->service<UiService>().queue_layout(this);
}

void RectTransform::bind(Binder<RectTransform>& b) {
    b.inherit<Transform>();
    b.property("anchorMin", &RectTransform::anchor_min, &RectTransform::set_anchor_min);
    b.property("anchorMax", &RectTransform::anchor_max, &RectTransform::set_anchor_max);
    b.property("pivot", &RectTransform::pivot, &RectTransform::set_pivot);
    b.property("anchoredPosition", &RectTransform::anchored_position, &RectTransform::set_anchored_position);
    b.property("sizeDelta", &RectTransform::size_delta, &RectTransform::set_size_delta);
    b.property("rect", &RectTransform::rect);
}

void RectTransform::set_anchor_min(Vec2 v) {
    if (!accept(*this, v, "minimum anchor")) return;
    // Must come before the store: the first layout works out the anchored position from the old
    // anchors, and only then may the new anchor move the rectangle. The other setters keep the
    // same order.
    ensure_laid_out();
    anchor_min_ = v;
    layout();
}

void RectTransform::set_anchor_max(Vec2 v) {
    if (!accept(*this, v, "maximum anchor")) return;
    ensure_laid_out();
    anchor_max_ = v;
    layout();
}

void RectTransform::set_pivot(Vec2 v) {
    if (!accept(*this, v, "pivot")) return;
    ensure_laid_out();
    pivot_ = v;
    layout();
}

// Unlike the anchors, this value can come from the first layout, which takes it from the local
// position, so it is not valid before then.
Vec2 RectTransform::anchored_position() const {
    ensure_laid_out();
    return anchored_position_;
}

void RectTransform::set_anchored_position(Vec2 v) {
    if (!accept(*this, v, "anchored position")) return;
    // A first layout run after the store could replace the new value with one taken from the local
    // position.
    ensure_laid_out();
    anchored_position_ = v;
    layout();
}

void RectTransform::set_size_delta(Vec2 v) {
    if (!accept(*this, v, "size delta")) return;
    ensure_laid_out();
    size_delta_ = v;
    layout();
}

// All or nothing: one bad value leaves the four fields as they were. Equal values return early, so
// callers may repeat the call without laying out the children again.
void RectTransform::place(Vec2 amin, Vec2 amax, Vec2 anchored, Vec2 size_delta) {
    if (!accept(*this, amin, "minimum anchor") || !accept(*this, amax, "maximum anchor") ||
        !accept(*this, anchored, "anchored position") || !accept(*this, size_delta, "size delta"))
        return;
    ensure_laid_out();
    if (amin == anchor_min_ && amax == anchor_max_ && anchored == anchored_position_ && size_delta == size_delta_) return;
    anchor_min_ = amin;
    anchor_max_ = amax;
    anchored_position_ = anchored;
    size_delta_ = size_delta;
    layout();
}

void RectTransform::ensure_laid_out() const {
    // A changed parent pointer also counts as not laid out, because the anchors refer to the
    // parent's rectangle. The cast lets const readers trigger this late work.
    if (!laid_out_ || parent() != laid_parent_) const_cast<RectTransform*>(this)->layout();
}

// Example: a parent of 200x100 with a centred pivot gives the box (-100, -50, 200, 100). Anchors
// (0, 0) and (1, 0.5) fall on (-100, -50) and (100, 0); with pivot (0.5, 0.5) the reference point
// is (0, -25), and a size delta of (-20, 10) makes the size 180x60.
void RectTransform::layout() {
    Transform* p = parent();
    const Rect box = parent_rect(p);
    // Recorded, like laid_out_ below, before the children are visited: they call rect() on this
    // object, which would otherwise start layout() again.
    laid_parent_ = p;
    const Vec2 amin = box.position() + anchor_min_ * box.size();
    const Vec2 amax = box.position() + anchor_max_ * box.size();
    const Vec2 ref = amin + (amax - amin) * pivot_;
    if (!laid_out_) {
        laid_out_ = true;
        // A plain transform that became a rectangle stays where it was.
        const Vec3 lp = local_position();
        // With the reference at x 10 and a local x of 30, the anchored x becomes 20, so the sum
        // written below is 30 again.
        if (lp.x != 0 || lp.y != 0) anchored_position_ = Vec2(lp.x, lp.y) - ref;
    }
    // The size first: moving this rectangle tells its children, who read it.
    const Vec2 size = amax - amin + size_delta_;
    // Children are laid out in this rectangle's local space, so only its size and pivot matter to
    // them; a plain move needs no pass over them.
    const bool children_move = size != size_ || pivot_ != laid_pivot_;
    size_ = size;
    laid_pivot_ = pivot_;
    set_local_xy(ref + anchored_position_);
    if (children_move) {
        for (Transform* c : children())
            if (auto* r = dynamic_cast<RectTransform*>(c)) r->layout();
    }
    // The anchored placement written above may have shifted the canvas, so the drive puts it back
    // over the screen.
    if (driven_) apply_drive();
}

void RectTransform::set_local_xy(Vec2 xy) {
    // Set even when the position already matches, since on_pose_changed() measures outside moves
    // from this value.
    synced_xy_ = xy;
    const Vec3 lp = local_position();
    if (lp.x == xy.x && lp.y == xy.y) return;
    syncing_ = true;
    set_local_position({xy.x, xy.y, lp.z});
    syncing_ = false;
}

// Example: with 10 last written for x, an outside write of 25 adds 15 to the anchored x, so the
// next layout arrives at 25 too.
void RectTransform::on_pose_changed() {
    if (syncing_) return;
    if (!laid_out_ || parent() != laid_parent_) {
        layout();
        return;
    }
    // Someone set the local (or world) position: the anchored position follows.
    const Vec3 lp = local_position();
    if (lp.x != synced_xy_.x || lp.y != synced_xy_.y) {
        anchored_position_ += Vec2(lp.x, lp.y) - synced_xy_;
        synced_xy_ = {lp.x, lp.y};
    }
    if (driven_) apply_drive();
}

void RectTransform::drive_as_screen(Vec2 screen_size, float scale) {
    if (!finite(screen_size) || !std::isfinite(scale) || scale <= 0) {
        log_error("'{}': canvas screen {}x{} at scale {} refused", object_name(), screen_size.x, screen_size.y, scale);
        return;
    }
    // The size is in canvas units: a 1920x1080 screen at scale 2 gives 960x540, which the scale
    // brings back to full pixels. The check above keeps the divisor positive.
    const Vec2 size = screen_size / scale;
    if (driven_ && laid_out_ && drive_screen_ == screen_size && drive_scale_ == scale && size_delta_ == size &&
        anchor_min_ == Vec2(0, 0) && anchor_max_ == Vec2(0, 0) && pivot_ == Vec2(0.5f, 0.5f))
        return;
    ensure_laid_out();
    driven_ = true;
    drive_screen_ = screen_size;
    drive_scale_ = scale;
    anchor_min_ = anchor_max_ = {0, 0};
    pivot_ = {0.5f, 0.5f};
    size_delta_ = size;
    layout();
}

// Sets the world pose, then derives the local scale from the parent's: a drive scale of 2 under a
// parent scaled by 0.5 needs a local 4. A zero parent scale is not divided by; the drive scale is
// used as it is. Setters are called only on a difference.
void RectTransform::apply_drive() {
    syncing_ = true;
    const Vec3 centre{drive_screen_.x * 0.5f, drive_screen_.y * 0.5f, 0};
    if (position() != centre) set_position(centre);
    if (rotation() != Quat(1, 0, 0, 0)) set_rotation(Quat(1, 0, 0, 0));
    const Vec3 ps = parent() ? parent()->lossy_scale() : Vec3(1, 1, 1);
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    const Vec3 s{div(drive_scale_, ps.x), div(drive_scale_, ps.y), div(drive_scale_, ps.z)};
    if (local_scale() != s) set_local_scale(s);
    syncing_ = false;
    // Clean, so that the next move of a parent (the camera) tells this rectangle again.
    (void)local_to_world_matrix();
    const Vec3 lp = local_position();
    // The pose was written with syncing_ on, so the shift is carried into the anchored position
    // here instead of in on_pose_changed().
    anchored_position_ += Vec2(lp.x, lp.y) - synced_xy_;
    synced_xy_ = {lp.x, lp.y};
}

// The origin is the pivot: a 200x100 rectangle with pivot (0.5, 0) gives (-100, 0, 200, 100).
Rect RectTransform::rect() const {
    ensure_laid_out();
    return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y};
}

std::array<Vec3, 4> RectTransform::world_corners() const {
    const Rect r = rect();
    const Mat4& m = local_to_world_matrix();
    auto w = [&](float x, float y) { return Vec3(m * Vec4(x, y, 0, 1)); };
    return {w(r.x, r.y), w(r.x, r.y + r.height), w(r.x + r.width, r.y + r.height), w(r.x + r.width, r.y)};
}

Rect RectTransform::screen_rect() const {
    const auto c = world_corners();
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec3& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::screen_to_local(Vec2 screen, Vec2& local) const {
    ensure_laid_out();
    // world.xy = A * local.xy + t, on the rectangle's plane (local z = 0), seen along z.
    const Mat4& m = local_to_world_matrix();
    const float a = m[0][0], b = m[1][0], c = m[0][1], d = m[1][1];
    const float det = a * d - b * c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12f) return false;
    const float x = screen.x - m[3][0], y = screen.y - m[3][1];
    // Inverse of the 2x2 part. With scale 2 and translation (100, 50), screen (140, 70) leaves x
    // 40 and y 20 with determinant 4, hence local (20, 10). When the result is false, `local` must
    // not be used.
    local = {(d * x - b * y) / det, (a * y - c * x) / det};
    return std::isfinite(local.x) && std::isfinite(local.y);
}

bool RectTransform::contains_screen_point(Vec2 screen) const {
    Vec2 local;
    return screen_to_local(screen, local) && rect().contains(local);
}

Canvas* RectTransform::root_canvas() const {
    Canvas* found = nullptr;
    for (const Transform* t = this; t; t = t->parent())
        for (const auto& c : t->game_object()->components())
            if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->enabled()) found = cv;
    return found;
}

}  // namespace qn
