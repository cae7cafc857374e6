#pragma once
// Position, rotation and scale in a hierarchy. World values are cached and recomputed when a local
// value of the transform or of a parent changes.
#include "platform/engine/Component.hpp"
#include "platform/math/Math.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

enum class Space { Self, World };

class Transform;

// A system that mirrors transforms (physics) watches the ones it mirrors, so that it looks only at
// what moved: it hears of the first change to a watched transform, or to one above it, after each
// `watch_seen()`.
class TransformWatcher {
 public:
    virtual void transform_moved(Transform& t, uint32_t slot) = 0;

 protected:
    ~TransformWatcher() = default;
};

class Transform : public Component {
 public:
    static void bind(Binder<Transform>& b);

    // Local pose.
    Vec3 local_position() const { return local_position_; }
    void set_local_position(Vec3 p);
    Quat local_rotation() const { return local_rotation_; }
    void set_local_rotation(Quat q);
    Vec3 local_euler_angles() const { return euler_angles(local_rotation_); }
    void set_local_euler_angles(Vec3 e) { set_local_rotation(euler(e)); }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_scale(Vec3 s);

    // World pose.
    Vec3 position() const;
    void set_position(Vec3 p);
    Quat rotation() const;
    void set_rotation(Quat q);
    Vec3 euler_angles_world() const { return euler_angles(rotation()); }
    void set_euler_angles_world(Vec3 e) { set_rotation(euler(e)); }
    void set_position_and_rotation(Vec3 p, Quat q);
    Vec3 lossy_scale() const;
    const Mat4& local_to_world_matrix() const;
    Mat4 world_to_local_matrix() const;

    Vec3 forward() const { return qn::rotate(rotation(), {0, 0, 1}); }
    Vec3 right() const { return qn::rotate(rotation(), {1, 0, 0}); }
    Vec3 up() const { return qn::rotate(rotation(), {0, 1, 0}); }
    void set_forward(Vec3 f) { set_rotation(look_rotation(f)); }

    Vec3 transform_point(Vec3 p) const;
    Vec3 inverse_transform_point(Vec3 p) const;
    Vec3 transform_direction(Vec3 d) const { return qn::rotate(rotation(), d); }
    Vec3 inverse_transform_direction(Vec3 d) const { return qn::rotate(inverse(rotation()), d); }
    Vec3 transform_vector(Vec3 v) const;
    Vec3 inverse_transform_vector(Vec3 v) const;

    void look_at(Vec3 target, Vec3 world_up = {0, 1, 0});
    void look_at(const Transform* target, Vec3 world_up = {0, 1, 0}) { if (target) look_at(target->position(), world_up); }
    void rotate(Vec3 euler_degrees, Space space = Space::Self);
    void rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void rotate_around(Vec3 point, Vec3 axis, float degrees);
    void translate(Vec3 delta, Space space = Space::Self);
    // Translate by name (scripts): in world space.
    void translate_xyz(float x, float y, float z) { translate({x, y, z}, Space::World); }

    // Bumped by every change of any transform's local values or parent, so a system that mirrors
    // transforms (physics) can tell that nothing moved without looking at each one.
    static uint64_t change_serial() { return change_serial_; }
    // Bumped by every change of any transform's parent, so what caches a walk up the hierarchy knows
    // when to walk again.
    static uint64_t parent_serial() { return parent_serial_; }
    // One watcher per transform; `slot` is the watcher's own number for it. nullptr stops watching.
    void set_watcher(TransformWatcher* w, uint32_t slot = 0) {
        watcher_ = w;
        watch_slot_ = slot;
        watch_pending_ = false;
    }
    TransformWatcher* watcher() const { return watcher_; }
    uint32_t watch_slot() const { return watch_slot_; }
    void watch_seen() { watch_pending_ = false; }
    // A second watcher, for the renderers' filing (rendering), told of every change to the transform
    // or to one above it whose world pose is not already waiting to be worked out.
    void set_render_watcher(TransformWatcher* w, uint32_t slot = 0) {
        render_watcher_ = w;
        render_slot_ = slot;
    }
    TransformWatcher* render_watcher() const { return render_watcher_; }
    uint32_t render_slot() const { return render_slot_; }

    // Hierarchy.
    Transform* parent() const { return parent_; }
    // Keeps the world pose when `world_position_stays`, else keeps the local values.
    void set_parent(Transform* parent, bool world_position_stays = true);
    Transform* root() const;
    int child_count() const { return static_cast<int>(children_.size()); }
    // None (and a log line) when out of range.
    Transform* get_child(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    // A direct child by name, or a path "A/B" below this transform (inactive ones too).
    Transform* find(std::string_view path) const;
    int sibling_index() const;
    void set_sibling_index(int index);
    void set_as_first_sibling() { set_sibling_index(0); }
    void set_as_last_sibling() { set_sibling_index(1 << 30); }
    bool is_child_of(const Transform* other) const;
    // "A/B/C" from the root, names joined.
    std::string path() const;

 protected:
    // RectTransform and others react to a pose change.
    virtual void on_pose_changed() {}

 private:
    friend class GameObject;
    friend class App;
    void mark_dirty();
    void update_world() const;

    Vec3 local_position_{0, 0, 0};
    Quat local_rotation_{1, 0, 0, 0};
    Vec3 local_scale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    static inline uint64_t change_serial_ = 0;
    static inline uint64_t parent_serial_ = 0;
    TransformWatcher* watcher_ = nullptr;
    uint32_t watch_slot_ = 0;
    bool watch_pending_ = false;
    TransformWatcher* render_watcher_ = nullptr;
    uint32_t render_slot_ = 0;
    mutable bool dirty_ = true;
    mutable Mat4 world_{1.0f};
    mutable Quat world_rotation_{1, 0, 0, 0};
};

}  // namespace qn
