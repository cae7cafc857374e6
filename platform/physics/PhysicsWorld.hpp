#pragma once
// The physics service: owns the Bullet world, keeps the colliders, bodies, joints and wheels of the
// scene in it, steps it in the fixed step and delivers trigger and collision callbacks.
//
// Callbacks: after each step, to every component (enabled or not) of the objects on both sides whose
// class overrides the callback: the collider's object and, for a part of a compound body, the body's
// object too; never to inactive objects. Per pair, the side whose collider entered the world first
// receives first. Enter and stay come from the step; when a collider leaves (disabled, deactivated,
// destroyed, or switched between solid and trigger) its exits are delivered at once, inside that
// call, to both sides while the collider still exists (the leaving side only if its object is still
// active and not being destroyed). Other ends of contact (a pair that stopped touching, a layer that
// no longer collides) exit in the next step.
//
// Queries see the world as of the last sync; with auto-sync on (the default) every query and step first
// takes in transforms that were moved by hand.
#include "platform/engine/Service.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/physics/ShapeGeometry.hpp"

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btCollisionObject;
class btRigidBody;
struct btDbvt;

namespace qn {

class Collider;
class GameObject;
class Rigidbody;
class Joint;
class WheelCollider;
class WheelVehicle;

// A static solid collider as the navigation builder wants it.
struct StaticShape {
    Collider* collider = nullptr;
    int layer = 0;
    ShapeGeom shape;
};

class PhysicsWorld : public Service, private TransformWatcher {
 public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void fixed_step(float dt) override;
    void scene_unloading() override;

    Vec3 gravity() const { return gravity_; }
    void set_gravity(Vec3 g);

    // The layer collision matrix (layers 0 to 31), symmetric.
    void ignore_layer_collision(int a, int b, bool ignore);
    bool layer_collision_ignored(int a, int b) const;
    bool layers_collide(int a, int b) const { return !layer_collision_ignored(a, b); }

    // What QueryTriggerInteraction::UseGlobal means.
    bool queries_hit_triggers() const { return queries_hit_triggers_; }
    void set_queries_hit_triggers(bool on) { queries_hit_triggers_ = on; }
    bool auto_sync_transforms() const { return auto_sync_; }
    void set_auto_sync_transforms(bool on) { auto_sync_ = on; }
    // Takes in every transform moved by hand since the last sync (only those: the world hears of each
    // transform it mirrors when it moves).
    void sync_transforms();

    // Queries. Directions need not be unit length; a zero or non-finite one finds nothing (and logs).
    // A cast reports neither the colliders it starts inside nor those it overlaps at its start.
    bool raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float max_distance, int layer_mask,
                 QueryTriggerInteraction q);
    std::vector<RaycastHit> raycast_all(Vec3 origin, Vec3 direction, float max_distance, int layer_mask,
                                        QueryTriggerInteraction q);
    // The same into `out` (emptied first): a caller that keeps `out` casts without touching the heap.
    void raycast_all(Vec3 origin, Vec3 direction, float max_distance, int layer_mask, QueryTriggerInteraction q,
                     std::vector<RaycastHit>& out);
    bool sphere_cast(Vec3 origin, float radius, Vec3 direction, RaycastHit* hit, float max_distance,
                     int layer_mask, QueryTriggerInteraction q);
    bool box_cast(Vec3 center, Vec3 half_extents, Vec3 direction, RaycastHit* hit, Quat orientation,
                  float max_distance, int layer_mask, QueryTriggerInteraction q);
    void overlap_sphere(Vec3 center, float radius, int layer_mask, QueryTriggerInteraction q,
                        std::vector<Collider*>& out);
    void overlap_box(Vec3 center, Vec3 half_extents, Quat orientation, int layer_mask,
                     QueryTriggerInteraction q, std::vector<Collider*>& out);

    // Every enabled static solid box, sphere and capsule on the layers of the mask, as of now.
    void collect_static_shapes(int layer_mask, std::vector<StaticShape>& out);

    size_t body_count() const { return bodies_.size(); }
    // Colliders with an object of their own (static ones and triggers) plus parts of bodies.
    size_t collider_count() const { return collider_total_; }
    // Pairs of colliders the broadphase has weighed so far (whether they may touch); it grows with
    // the colliders that move near others, never with static colliders near each other.
    uint64_t broadphase_pair_tests() const;
    // Times a body's shape, centre of mass and inertia were built from its colliders so far.
    uint64_t body_shape_builds() const { return body_shape_builds_; }

    // Details of the implementation (Bullet callbacks and the contact book-keeping).
    struct State;
    struct Filter;
    struct Dynamics;
    struct QueryCandidates;

    // Membership, called by the components as they enter and leave the world or change.
    void add_collider(Collider* c);
    void remove_collider(Collider* c);
    void collider_changed(Collider* c);
    void add_body(Rigidbody* b);
    void remove_body(Rigidbody* b);
    void body_kinematic_changed(Rigidbody* b);
    void body_flags_changed(Rigidbody* b);
    void body_mass_changed(Rigidbody* b);
    void add_joint(Joint* j);
    void remove_joint(Joint* j);
    void add_wheel(WheelCollider* w);
    void remove_wheel(WheelCollider* w);
    // Moves a body to the pose its transform has now (a hand-made move is a teleport).
    bool scan_body(Rigidbody* b);
    // Takes in the parts a body gained since it was last looked at.
    void settle(const Rigidbody* b);
    // The ray a wheel casts: never its own body's colliders, never triggers, only layers that collide
    // with the body's.
    bool vehicle_ray(const Rigidbody* body, Vec3 from, Vec3 to, RaycastHit& hit);
    // What a vehicle's wheel rays may meet within the box [lo, hi], gathered once for all its wheels;
    // then each wheel's ray against those alone.
    void vehicle_candidates(const Rigidbody* body, Vec3 lo, Vec3 hi, std::vector<Collider*>& out);
    bool vehicle_ray(const std::vector<Collider*>& candidates, Vec3 from, Vec3 to, RaycastHit& hit);

 private:
    // A rigid body (or nothing) as seen from a collider: the nearest one in the world, self included.
    Rigidbody* find_body(const Collider* c) const;

    // Placing colliders.
    void place_collider(Collider* c);
    void unplace_collider(Collider* c);
    void update_own_object(Collider* c);
    void rebuild_compound(Rigidbody* b);
    // The body's shape and mass are rebuilt before anything next reads them.
    void ask_mass_update(Rigidbody* b);
    void update_mass(Rigidbody* b);
    void settle_masses();
    void set_body_pose(Rigidbody* b, Vec3 pos, Quat rot, bool teleport);
    void update_part_shapes(Rigidbody* b, Vec3 pos, Quat rot);
    void wake_around(btCollisionObject* o);
    void index_own(Collider* c);
    void unindex_own(Collider* c);
    void index_body(Rigidbody* b);
    void unindex_body(Rigidbody* b);
    void rebalance_trees();
    template <class F>
    void visit_ray(Vec3 from, Vec3 dir, const float& limit, Vec3 reach, F& f);
    template <class F>
    void visit_box(Vec3 lo, Vec3 hi, F& f);
    template <class Wanted>
    Collider* nearest_ray_hit(Vec3 origin, Vec3 d, float& best, SweepResult& best_r, Wanted&& wanted);
    void add_to_bullet(btRigidBody* rb);

    // The step.
    void auto_sync();
    void scan_transforms();
    void scan_own(Collider* c);
    void prepare_joints();
    void before_step(float dt);
    void after_step(float dt);
    void write_back();
    void check_joints();
    void collect_contacts();
    void deliver_events();
    void exits_of(Collider* c, Rigidbody* body);
    // Takes the body's vehicle off its wheels and keeps it as the body's spare.
    void retire_vehicle(Rigidbody* b);
    void sync_if_changed();
    void transform_moved(Transform& t, uint32_t slot) override;
    void watch(Transform* t, Collider* c, Rigidbody* b);
    void unwatch(Transform* t, Collider* c, Rigidbody* b);
    void refresh_aabb(btCollisionObject* o);

    // Queries.
    bool accepts(const Collider* c, uint32_t mask, bool triggers) const;
    bool hit_triggers(QueryTriggerInteraction q) const;

    std::unique_ptr<State> s_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    // What queries walk: static colliders, moving ones (bodies and their triggers), and the few static
    // ones so large (a ground slab) that a tree holding them would send every ray everywhere.
    std::unique_ptr<btDbvt> static_tree_;
    std::unique_ptr<btDbvt> moving_tree_;
    std::vector<Collider*> huge_;

    std::vector<Collider*> own_;  // colliders with a Bullet object of their own
    std::vector<Rigidbody*> bodies_;
    std::vector<Rigidbody*> mass_pending_;  // bodies whose parts changed since their shape was built
    std::unordered_map<const GameObject*, Rigidbody*> body_on_;  // the body in the world on an object
    // Kept for bodies and parts that come and go (pooled people, cars changing hands), so that a body
    // entering or leaving the world allocates nothing of ours once the game has warmed up. Taken by
    // swapping, so that a callback that re-enters gets a vector of its own.
    std::vector<decltype(body_on_)::node_type> body_on_spare_;
    std::vector<Collider*> parts_scratch_;
    std::vector<WheelCollider*> wheels_scratch_;
    std::vector<Joint*> joints_;
    size_t collider_total_ = 0;
    uint64_t body_shape_builds_ = 0;
    uint32_t next_id_ = 1;
    uint32_t ignore_[32] = {};
    Vec3 gravity_{0, -9.81f, 0};
    bool queries_hit_triggers_ = true;
    bool auto_sync_ = true;
    bool stepping_ = false;
    // Transforms the world mirrors, by slot: the colliders and bodies on each; the slots of those that
    // moved since the last sync; and the scan lists made from them.
    struct Watched {
        std::vector<Collider*> colliders;
        std::vector<Rigidbody*> bodies;
    };
    std::vector<Watched> watched_;
    std::vector<uint32_t> free_slots_;
    std::vector<uint32_t> moved_;
    std::vector<Rigidbody*> moved_bodies_;
    std::vector<Collider*> moved_own_;
    int tree_changes_ = 0;  // static colliders added to the query tree since it was last rebalanced
    float step_dt_ = 0.02f;
};

}  // namespace qn
