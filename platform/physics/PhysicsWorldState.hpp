#pragma once
// What the parts of the physics world share: the tags on Bullet's objects, the broadphase filter and
// the contact book-keeping. Included by the physics files only.
#include "platform/engine/GameObject.hpp"
#include "platform/engine/WalkCopy.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qn {

namespace physics_detail {

constexpr float kInf = std::numeric_limits<float>::infinity();
// Queries reach at most this far: the broadphase needs an end point.
constexpr float kFar = 1e5f;
// Solid contacts count while the shapes are this close; triggers only when they overlap.
constexpr float kContactSlop = 0.01f;
// A cast starting this deep inside a collider is said to start inside it.
constexpr float kStartOverlap = 1e-4f;
constexpr int kTagBody = 1;
constexpr int kTagCollider = 2;
// A static collider wider than this (half extent, metres) stays out of the query trees.
constexpr float kHugeExtent = 50;
// How far a moving collider may move before its leaf in the query tree moves (metres).
constexpr float kLeafMargin = 0.05f;

inline uint64_t pair_key(uint32_t a, uint32_t b) { return (uint64_t(std::min(a, b)) << 32) | std::max(a, b); }

inline std::string vec_text(Vec3 v) { return "(" + to_text(v.x) + ", " + to_text(v.y) + ", " + to_text(v.z) + ")"; }

// The contact callbacks a component's class overrides (all of them for a component of no class).
inline uint32_t contact_hooks(const Component* c) {
    const ClassInfo* info = c->class_info();
    return info ? info->hooks : ~0u;
}

// Whether any component of an active object takes the callback `hook`.
inline bool any_takes(const GameObject* go, uint32_t hook) {
    if (!go || !go->active_in_hierarchy()) return false;
    for (const auto& c : go->components())
        if (contact_hooks(c.get()) & hook) return true;
    return false;
}

// The held list is kept as large as a list of all the object's components would have made it, so that
// the heap is met when it always was.
inline void size_like_all(const GameObject* go, std::vector<Ref<Component>>& items) {
    const size_t all = go->components().size();
    if (items.capacity() < all) items.reserve(std::bit_ceil(all));
}

// What a walk over an active object's components leaves in `walk`'s storage, without the walk.
inline void size_walk(const GameObject* go, WalkCopy<Ref<Component>>& walk) {
    if (!go || !go->active_in_hierarchy()) return;
    auto held = walk.empty();
    size_like_all(go, held.items());
}

// Calls `f` for every component of an active object whose class takes the callback `hook`, holding
// references so that a callback may destroy anything, itself included. The others' callbacks do
// nothing and are not called. The references are held in `walk`'s kept storage, so a contact with an
// object of many components allocates nothing once warm.
template <class F>
void each_component(GameObject* go, uint32_t hook, WalkCopy<Ref<Component>>& walk, F&& f) {
    if (!go || !go->active_in_hierarchy()) return;
    Ref<GameObject> keep(go);
    auto held = walk.empty();
    size_like_all(go, held.items());
    for (const auto& c : go->components())
        if (contact_hooks(c.get()) & hook) held.items().emplace_back(c.get());
    for (const Ref<Component>& ref : held) {
        if (!keep || !keep->active_in_hierarchy()) return;
        Component* c = ref.get();
        if (c && c != go->transform()) f(c);
    }
}

}  // namespace physics_detail

using physics_detail::kTagBody;
using physics_detail::kTagCollider;

struct PhysicsWorld::Filter : btOverlapFilterCallback {
    mutable uint64_t tests = 0;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        ++tests;
        const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        const Rigidbody* b0 = body_of(o0);
        const Rigidbody* b1 = body_of(o1);
        if (!b0 && !b1) return false;  // two static colliders never meet
        return b0 != b1;               // nor do the parts of one body
    }
    static const Rigidbody* body_of(const btCollisionObject* o) {
        if (o->getUserIndex() == kTagBody) return static_cast<const Rigidbody*>(o->getUserPointer());
        if (o->getUserIndex() == kTagCollider) return static_cast<const Collider*>(o->getUserPointer())->body_;
        return nullptr;
    }
    // The layer and body that decide whether a pair collides now.
    static bool allowed(const PhysicsWorld& w, const btCollisionObject* o0, const btCollisionObject* o1) {
        int l0 = 0, l1 = 0;
        if (!side(o0, l0) || !side(o1, l1)) return false;
        return !w.layer_collision_ignored(l0, l1);
    }
    static bool side(const btCollisionObject* o, int& layer) {
        const Rigidbody* b = body_of(o);
        if (b && !b->detect_collisions_) return false;
        if (o->getUserIndex() == kTagBody) layer = b->game_object()->layer();
        else if (o->getUserIndex() == kTagCollider) layer = static_cast<const Collider*>(o->getUserPointer())->game_object()->layer();
        else return false;
        return true;
    }
};

struct PhysicsWorld::State {
    struct Pair {
        Ref<Collider> a, b;  // a entered the world first
        uint32_t ida = 0, idb = 0;
        bool trigger = false;
        bool entered = false;
        uint64_t touched = 0;
    };
    struct Touch {
        uint64_t key;
        uint32_t seq;  // order of finding, kept among the touches of one pair
        Collider* a;
        Collider* b;
        Vec3 point;
        Vec3 normal;  // from b toward a
        float distance;
    };
    enum class Kind { Enter, Stay, Exit };
    struct Event {
        uint64_t key;
        Kind kind;
        bool trigger;
        Ref<Collider> a, b;
        uint32_t ida, idb;
        size_t first = 0, count = 0;  // into touches
        Vec3 vel_a{0, 0, 0}, vel_b{0, 0, 0};
    };
    using PairMap = std::unordered_map<uint64_t, Pair>;
    PairMap pairs;
    // Entries of pairs that ended, kept for pairs that begin: contacts coming and going allocate nothing.
    std::vector<PairMap::node_type> spare;
    std::vector<Pair> gone;  // of the collider leaving now; swapped out while its exits are delivered
    std::pair<PairMap::iterator, bool> add_pair(uint64_t key) {
        if (auto it = pairs.find(key); it != pairs.end()) return {it, false};
        if (spare.empty()) return pairs.try_emplace(key);
        PairMap::node_type node = std::move(spare.back());
        spare.pop_back();
        node.key() = key;
        node.mapped() = Pair{};
        return {pairs.insert(std::move(node)).position, true};
    }
    // Entries made up front for `n` pairs, so that a new high of touching pairs in a warm frame
    // allocates nothing. Made in a map of their own: the pairs' buckets, and so the order in which a
    // leaving collider's pairs end, stay as they were.
    void keep_spare_pairs(size_t n) {
        spare.reserve(n);
        PairMap made;
        for (size_t i = spare.size(); i < n; ++i) made.try_emplace(i);
        while (!made.empty()) spare.push_back(made.extract(made.begin()));
    }
    PairMap::iterator erase_pair(PairMap::iterator it) {
        auto next = std::next(it);
        spare.push_back(pairs.extract(it));
        return next;
    }
    std::vector<Touch> touches;
    std::vector<Event> events;
    // What collision callbacks receive, its contact list kept from one to the next.
    Collision collision;
    // The components a contact callback is delivered to, held while the callbacks run.
    WalkCopy<Ref<Component>> component_walk;
    uint64_t step_no = 0;
    Filter filter;
    std::vector<std::pair<const btDbvtNode*, float>> ray_stack;
    bool ray_stack_busy = false;
};
}  // namespace qn
