/*
 * Keeps a tree of local poses and works out world poses on demand. Setters store local values,
 * converting world input through the parent, and then mark_dirty() tells the watchers and flags
 * the subtree. The next world read calls update_world(), which brings the parents up to date first
 * and caches the result. A transform without a parent is listed in the App's root list instead of
 * a parent's child list, and set_parent() moves it between such lists.
 */
#include "platform/engine/Transform.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"

#include <algorithm>

namespace qn {

void Transform::bind(Binder<Transform>& b) {
    b.property("position", &Transform::position, &Transform::set_position);
    b.property("localPosition", &Transform::local_position, &Transform::set_local_position);
    // Both names give world Euler angles, so scene data and scripts never see a quaternion here.
    b.property("rotation", &Transform::euler_angles_world, &Transform::set_euler_angles_world);
    b.property("eulerAngles", &Transform::euler_angles_world, &Transform::set_euler_angles_world);
    b.property("localEulerAngles", &Transform::local_euler_angles, &Transform::set_local_euler_angles);
    b.property("localScale", &Transform::local_scale, &Transform::set_local_scale);
    b.property("childCount", &Transform::child_count);
    b.op("Translate", &Transform::translate_xyz);
}

// Setters clear dirty_ just before calling this, so that the early return below stops only the
// walk down from a parent and not a change made to the transform itself.
void Transform::mark_dirty() {
    ++change_serial_;
    // At most one call until watch_seen() clears the flag, however often the transform moves in
    // between.
    if (watcher_ && !watch_pending_) {
        watch_pending_ = true;
        watcher_->transform_moved(*this, watch_slot_);
    }
    if (render_watcher_) render_watcher_->transform_moved(*this, render_slot_);
    if (dirty_) return;  // a dirty transform's children are dirty already
    dirty_ = true;
    on_pose_changed();
    for (Transform* c : children_) c->mark_dirty();
}

void Transform::update_world() const {
    if (!dirty_) return;
    // Scale applies first, then rotation, then translation. Under a parent at x = 10 with scale 2,
    // a child at local x = 3 lands at 10 + 2 * 3 = 16.
    Mat4 local = glm::translate(Mat4(1.0f), local_position_) * glm::mat4_cast(local_rotation_) *
                 glm::scale(Mat4(1.0f), local_scale_);
    if (parent_) {
        parent_->update_world();
        world_ = parent_->world_ * local;
        // Rotation is carried apart from the matrix, which also holds scale. Normalizing at each
        // level keeps rounding errors from growing down the chain.
        world_rotation_ = glm::normalize(parent_->world_rotation_ * local_rotation_);
    } else {
        world_ = local;
        world_rotation_ = local_rotation_;
    }
    dirty_ = false;
}

namespace {
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(Quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

// Whether a local value may be taken; when not, the log says so for the object.
template <class V>
bool takes(V v, const Transform& t, const char* what) {
    // One NaN or infinity stored here would spread into the world matrix of every transform below.
    if (finite(v)) return true;
    log_error("'{}': refused a {} that is not a number", t.object_name(), what);
    return false;
}

Quat unit(Quat q) {
    const float len = glm::length(q);
    // A quaternion of almost no length has no direction to normalize, so it becomes the identity
    // (w comes first).
    return len > 1e-6f ? q / len : Quat(1, 0, 0, 0);
}
}  // namespace

void Transform::set_local_position(Vec3 p) {
    if (!takes(p, *this, "position")) return;
    local_position_ = p;
    dirty_ = false;
    mark_dirty();
}

void Transform::set_local_rotation(Quat q) {
    if (!takes(q, *this, "rotation")) return;
    local_rotation_ = unit(q);
    dirty_ = false;
    mark_dirty();
}

void Transform::set_local_scale(Vec3 s) {
    if (!takes(s, *this, "scale")) return;
    local_scale_ = s;
    dirty_ = false;
    mark_dirty();
}

Vec3 Transform::position() const {
    update_world();
    // The fourth column of the matrix holds the translation.
    return Vec3(world_[3]);
}

void Transform::set_position(Vec3 p) {
    set_local_position(parent_ ? parent_->inverse_transform_point(p) : p);
}

Quat Transform::rotation() const {
    update_world();
    return world_rotation_;
}

void Transform::set_rotation(Quat q) {
    // World rotation is parent * local, so the local one is inverse(parent) * world.
    set_local_rotation(parent_ ? inverse(parent_->rotation()) * q : q);
}

// Both at once, with one pass over the children (a moving body is written every step).
void Transform::set_position_and_rotation(Vec3 p, Quat q) {
    const Vec3 lp = parent_ ? parent_->inverse_transform_point(p) : p;
    const Quat lq = parent_ ? inverse(parent_->rotation()) * q : q;
    // Both are tested before either is stored, so a refused position does not hold back a good
    // rotation, nor the reverse.
    const bool position = takes(lp, *this, "position");
    const bool rotation = takes(lq, *this, "rotation");
    if (position) local_position_ = lp;
    if (rotation) local_rotation_ = unit(lq);
    if (!position && !rotation) return;
    dirty_ = false;
    mark_dirty();
}

Vec3 Transform::lossy_scale() const {
    // Multiplies the scales axis by axis and ignores rotation, so under a rotated parent with
    // uneven scale it only approximates the true world scale.
    return parent_ ? parent_->lossy_scale() * local_scale_ : local_scale_;
}

const Mat4& Transform::local_to_world_matrix() const {
    update_world();
    return world_;
}

Mat4 Transform::world_to_local_matrix() const { return glm::inverse(local_to_world_matrix()); }

Vec3 Transform::transform_point(Vec3 p) const {
    update_world();
    // A fourth component of 1 takes in the translation; transform_vector() uses 0 to leave it out.
    return Vec3(world_ * Vec4(p, 1));
}

Vec3 Transform::transform_vector(Vec3 v) const {
    update_world();
    return Vec3(world_ * Vec4(v, 0));
}

namespace {
float safe_div(float a, float b) { return b == 0 ? 0 : a / b; }
Vec3 safe_div(Vec3 a, Vec3 b) { return {safe_div(a.x, b.x), safe_div(a.y, b.y), safe_div(a.z, b.z)}; }
}  // namespace

Vec3 Transform::inverse_transform_point(Vec3 p) const {
    // Level by level, so a zero scale gives 0 on that axis instead of a NaN.
    if (parent_) p = parent_->inverse_transform_point(p);
    // Undoes translation, rotation and scale in the reverse of the order update_world() applies
    // them: with the parent at x = 10 and scale 2, world 16 becomes (16 - 10) / 2 = 3.
    return safe_div(qn::rotate(inverse(local_rotation_), p - local_position_), local_scale_);
}

Vec3 Transform::inverse_transform_vector(Vec3 v) const {
    if (parent_) v = parent_->inverse_transform_vector(v);
    return safe_div(qn::rotate(inverse(local_rotation_), v), local_scale_);
}

void Transform::look_at(Vec3 target, Vec3 world_up) {
    Vec3 d = target - position();
    // Closer than a millionth of a unit (1e-6 squared is 1e-12) there is no usable direction, so
    // the rotation stays as it is.
    if (sqr_magnitude(d) < 1e-12f) return;
    set_rotation(look_rotation(d, world_up));
}

void Transform::rotate(Vec3 e, Space space) {
    // Multiplying on the right turns about the transform's own axes, on the left about the
    // world's.
    if (space == Space::Self) set_local_rotation(local_rotation_ * euler(e));
    else set_rotation(euler(e) * rotation());
}

void Transform::rotate(Vec3 axis, float degrees, Space space) {
    if (space == Space::Self) set_local_rotation(local_rotation_ * angle_axis(degrees, axis));
    else set_rotation(angle_axis(degrees, axis) * rotation());
}

void Transform::rotate_around(Vec3 point, Vec3 axis, float degrees) {
    Quat q = angle_axis(degrees, axis);
    // Swings the offset from the point, then turns the transform by the same amount. Half a turn
    // about y around x = 5 takes x = 7 to 5 - 2 = 3.
    set_position(point + qn::rotate(q, position() - point));
    set_rotation(q * rotation());
}

void Transform::translate(Vec3 delta, Space space) {
    // transform_direction() rotates without scaling, so a Self delta keeps its length in world
    // units.
    set_position(position() + (space == Space::Self ? transform_direction(delta) : delta));
}

void Transform::set_parent(Transform* p, bool world_position_stays) {
    if (p == parent_) return;
    // Walks up from the new parent; meeting this transform, which includes p == this, would close
    // a loop that every walk to the root would follow forever.
    for (Transform* t = p; t; t = t->parent_) {
        if (t == this) {
            log_error("'{}' cannot become a child of its own child '{}'", object_name(), p->object_name());
            return;
        }
    }
    GameObject* go = game_object();
    if (go->destroyed_ || (p && p->game_object()->destroyed_)) {
        // The destruction already chose what it deletes: moving in or out would leave a dangling
        // parent or root entry behind.
        log_error("'{}' cannot move under '{}': one of them is being destroyed", object_name(),
                  p ? p->object_name() : "the scene root");
        return;
    }
    App& app = go->app();
    // Read before the relinking, because these getters go through parent_.
    const Vec3 wp = position();
    const Quat wr = rotation();
    const Vec3 ws = lossy_scale();

    // The list and parent_ must change together: sibling_index() and the walks over children rely
    // on their agreeing.
    auto& old_list = parent_ ? parent_->children_ : app.root_list();
    old_list.erase(std::remove(old_list.begin(), old_list.end(), this), old_list.end());
    parent_ = p;
    ++parent_serial_;
    auto& new_list = parent_ ? parent_->children_ : app.root_list();
    new_list.push_back(this);

    dirty_ = false;
    mark_dirty();
    if (world_position_stays) {
        set_position(wp);
        set_rotation(wr);
        // World scale 4 under a parent of scale 2 gives local 2; an axis on which the parent's
        // scale is 0 gets 0.
        set_local_scale(parent_ ? safe_div(ws, parent_->lossy_scale()) : ws);
    }
    // Comes after the relinking, since a new parent can change whether the object is active in the
    // hierarchy.
    app.activation_changed(go);
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent_) t = t->parent_;
    return const_cast<Transform*>(t);
}

Transform* Transform::get_child(int index) const {
    if (index < 0 || index >= child_count()) {
        log_error("Transform child out of bounds: '{}' has {} children, asked for {}", object_name(), child_count(), index);
        return nullptr;
    }
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty parts are skipped, so "/A//B/" finds the same as "A/B", and an empty path returns
        // this transform.
        if (name.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : t->children_) {
            // The first child of that name is taken with no way back: if a later sibling of the
            // same name alone holds the rest of the path, the result is nullptr.
            if (c->game_object()->name() == name) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

int Transform::sibling_index() const {
    const auto& list = parent_ ? parent_->children_ : game_object()->app().root_list();
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? 0 : static_cast<int>(it - list.begin());
}

void Transform::set_sibling_index(int index) {
    auto& list = parent_ ? parent_->children_ : game_object()->app().root_list();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // The index counts positions after the removal: moving A to 1 in A, B, C gives B, A, C.
    // Clamping turns the huge index of set_as_last_sibling() into the end of the list.
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
    // The order among siblings does not alter the world pose, so nothing is marked dirty; only the
    // hook runs.
    on_pose_changed();
}

bool Transform::is_child_of(const Transform* other) const {
    // Starts at this transform, so it counts as a child of itself.
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

std::string Transform::path() const {
    if (!parent_) return game_object()->name();
    return parent_->path() + "/" + game_object()->name();
}

}  // namespace qn
