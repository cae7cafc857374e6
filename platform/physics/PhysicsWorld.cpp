#include "platform/physics/PhysicsWorld.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BulletConvert.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Joint.hpp"
#include "platform/physics/PhysicsBroadphase.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/WheelCollider.hpp"
#include "platform/physics/WheelVehicle.hpp"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace qn {

namespace {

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

uint64_t pair_key(uint32_t a, uint32_t b) { return (uint64_t(std::min(a, b)) << 32) | std::max(a, b); }

Mat4 local_trs(const Transform* t) {
    return glm::translate(Mat4(1.0f), t->local_position()) * glm::mat4_cast(t->local_rotation()) *
           glm::scale(Mat4(1.0f), t->local_scale());
}

// The product of local matrices from `t` up to (not including) `top`; false when `top` is not above.
bool chain_to(const Transform* t, const Transform* top, Mat4& m, Quat& rot) {
    m = Mat4(1.0f);
    rot = Quat(1, 0, 0, 0);
    for (; t && t != top; t = t->parent()) {
        m = local_trs(t) * m;
        rot = t->local_rotation() * rot;
    }
    return t == top;
}

bool same(const Mat4& a, const Mat4& b) { return std::memcmp(&a, &b, sizeof(Mat4)) == 0; }

Vec3 abs_scale(const Transform* t) { return glm::abs(t->lossy_scale()); }

std::string vec_text(Vec3 v) { return "(" + to_text(v.x) + ", " + to_text(v.y) + ", " + to_text(v.z) + ")"; }

float shape_volume(const ShapeGeom& g) {
    switch (g.kind) {
        case ShapeKind::Box: return 8 * g.half.x * g.half.y * g.half.z;
        case ShapeKind::Sphere: return 4.18879f * g.radius * g.radius * g.radius;
        case ShapeKind::Capsule:
            return kPi * g.radius * g.radius * 2 * g.half_height + 4.18879f * g.radius * g.radius * g.radius;
        case ShapeKind::None: break;
    }
    return 0;
}

// Calls `f` for every component of an active object, holding references so that a callback may
// destroy anything, itself included.
template <class F>
void each_component(GameObject* go, F&& f) {
    if (!go || !go->active_in_hierarchy()) return;
    Ref<GameObject> keep(go);
    Ref<Component> inline_refs[8];
    std::vector<Ref<Component>> more;
    const auto& list = go->components();
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        if (i < 8) inline_refs[i] = list[i].get();
        else more.emplace_back(list[i].get());
    }
    for (size_t i = 0; i < n; ++i) {
        if (!keep || !keep->active_in_hierarchy()) return;
        Component* c = i < 8 ? inline_refs[i].get() : more[i - 8].get();
        if (c && c != go->transform()) f(c);
    }
}

}  // namespace

// --- Bullet glue --------------------------------------------------------------------------------

struct PhysicsDispatcher : btCollisionDispatcher {
    PhysicsWorld* world;
    PhysicsDispatcher(btCollisionConfiguration* c, PhysicsWorld* w) : btCollisionDispatcher(c), world(w) {}
};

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

namespace {
void near_callback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    PhysicsWorld& w = *static_cast<PhysicsDispatcher&>(d).world;
    if (!PhysicsWorld::Filter::allowed(w, o0, o1)) {
        // A pair that stopped colliding (a layer change) must not keep its old contacts.
        if (pair.m_algorithm) {
            btManifoldArray manifolds;
            pair.m_algorithm->getAllContactManifolds(manifolds);
            for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
        }
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
}
}  // namespace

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
    std::pair<PairMap::iterator, bool> add_pair(uint64_t key) {
        if (auto it = pairs.find(key); it != pairs.end()) return {it, false};
        if (spare.empty()) return pairs.try_emplace(key);
        PairMap::node_type node = std::move(spare.back());
        spare.pop_back();
        node.key() = key;
        node.mapped() = Pair{};
        return {pairs.insert(std::move(node)).position, true};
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
    uint64_t step_no = 0;
    Filter filter;
    std::vector<std::pair<const btDbvtNode*, float>> ray_stack;
    bool ray_stack_busy = false;
};

// Visits the colliders behind broadphase proxies.
struct PhysicsWorld::QueryCandidates {
    template <class F>
    static void each(const btCollisionObject* o, F& f) {
        if (o->getUserIndex() == kTagBody) {
            const auto* b = static_cast<const Rigidbody*>(o->getUserPointer());
            for (Collider* c : b->solids_) f(c);
        } else if (o->getUserIndex() == kTagCollider) {
            f(static_cast<Collider*>(o->getUserPointer()));
        }
    }
    template <class F>
    struct Policy : btDbvt::ICollide {
        F& f;
        explicit Policy(F& fn) : f(fn) {}
        void Process(const btDbvtNode* leaf) override { each(static_cast<const btCollisionObject*>(leaf->data), f); }
    };
};

// --- life of the world -------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : s_(std::make_unique<State>()) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<PhysicsDispatcher>(config_.get(), this);
    dispatcher_->setNearCallback(near_callback);
    broadphase_ = std::make_unique<PhysicsBroadphase>();
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(&s_->filter);
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(to_bt(gravity_));
    // Static colliders never move by themselves: their bounds are updated when they are moved.
    world_->setForceUpdateAllAabbs(false);
    static_tree_ = std::make_unique<btDbvt>();
    moving_tree_ = std::make_unique<btDbvt>();
}

PhysicsWorld::~PhysicsWorld() {
    // Normally everything left with its objects; anything still here lets go of the world first.
    for (Joint* j : std::vector<Joint*>(joints_)) remove_joint(j);
    for (Rigidbody* b : std::vector<Rigidbody*>(bodies_)) {
        for (WheelCollider* w : std::vector<WheelCollider*>(b->wheels_)) {
            w->world_ = nullptr;
            w->id_ = 0;
            w->wheel_body_ = nullptr;
        }
        b->wheels_.clear();
        for (Collider* c : std::vector<Collider*>(b->solids_)) {
            unplace_collider(c);
            c->world_ = nullptr;
            c->id_ = 0;
        }
        b->vehicle_.reset();
        unindex_body(b);
        world_->removeRigidBody(b->bt_body_.get());
        b->bt_body_.reset();
        b->compound_.reset();
        b->world_ = nullptr;
    }
    for (Collider* c : std::vector<Collider*>(own_)) {
        unplace_collider(c);
        c->world_ = nullptr;
        c->id_ = 0;
    }
    for (Watched& w : watched_) {
        if (!w.colliders.empty()) w.colliders[0]->transform()->set_watcher(nullptr);
        else if (!w.bodies.empty()) w.bodies[0]->transform()->set_watcher(nullptr);
    }
    world_.reset();
}

void PhysicsWorld::scene_unloading() {
    // The whole scene goes: no exits for contacts that end with it.
    s_->pairs.clear();
}

void PhysicsWorld::set_gravity(Vec3 g) {
    if (!all_finite(g)) {
        log_error("Physics: refused a gravity that is not a number");
        return;
    }
    gravity_ = g;
    world_->setGravity(to_bt(g));
    for (Rigidbody* b : bodies_)
        if (!b->is_kinematic_) b->bt_body_->activate(true);
}

void PhysicsWorld::ignore_layer_collision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        log_error("Physics: layer {} or {} is outside 0 to 31", a, b);
        return;
    }
    if (ignore) {
        ignore_[a] |= 1u << b;
        ignore_[b] |= 1u << a;
    } else {
        ignore_[a] &= ~(1u << b);
        ignore_[b] &= ~(1u << a);
    }
    for (Rigidbody* body : bodies_)
        if (!body->is_kinematic_) body->bt_body_->activate(true);
}

bool PhysicsWorld::layer_collision_ignored(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (ignore_[a] >> b) & 1u;
}

// --- membership --------------------------------------------------------------------------------

Rigidbody* PhysicsWorld::find_body(const Collider* c) const {
    if (body_on_.empty()) return nullptr;
    for (const Transform* t = c->transform(); t; t = t->parent())
        if (auto it = body_on_.find(t->game_object()); it != body_on_.end()) return it->second;
    return nullptr;
}

uint64_t PhysicsWorld::broadphase_pair_tests() const { return s_->filter.tests; }

void PhysicsWorld::add_collider(Collider* c) {
    watch(c->transform(), c, nullptr);
    c->world_ = this;
    c->id_ = next_id_++;
    ++collider_total_;
    place_collider(c);
}

void PhysicsWorld::remove_collider(Collider* c) {
    if (c->world_ != this) return;
    Rigidbody* body = c->body_;
    unplace_collider(c);
    exits_of(c, body);
    c->world_ = nullptr;
    c->id_ = 0;
    --collider_total_;
    unwatch(c->transform(), c, nullptr);
}

void PhysicsWorld::collider_changed(Collider* c) {
    unplace_collider(c);
    place_collider(c);
}

bool PhysicsWorld::build_shape(Collider* c, Vec3 scale) {
    ShapeGeom g;
    const bool ok = c->make_shape(scale, g) && all_finite(g.half) && std::isfinite(g.radius);
    if (!ok) {
        if (!c->degenerate_)
            log_error("{} on '{}' has no size (scale {}); it takes no part in physics until it has one",
                      c->class_info() ? c->class_info()->name : "Collider", c->object_name(), vec_text(scale));
        c->degenerate_ = true;
        c->geom_ = ShapeGeom{};
        return false;
    }
    c->degenerate_ = false;
    std::unique_ptr<btCollisionShape> shape;
    switch (g.kind) {
        case ShapeKind::Box: {
            auto box = std::make_unique<btBoxShape>(to_bt(g.half));
            // Keep the box's outer size; Bullet's default margin is deeper than a thin box.
            box->setMargin(std::min(0.04f, 0.5f * std::min({g.half.x, g.half.y, g.half.z})));
            shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere: shape = std::make_unique<btSphereShape>(g.radius); break;
        case ShapeKind::Capsule: {
            const float h = 2 * g.half_height;
            if (g.axis == 0) shape = std::make_unique<btCapsuleShapeX>(g.radius, h);
            else if (g.axis == 2) shape = std::make_unique<btCapsuleShapeZ>(g.radius, h);
            else shape = std::make_unique<btCapsuleShape>(g.radius, h);
            break;
        }
        case ShapeKind::None: return false;
    }
    c->bt_shape_ = std::move(shape);
    c->geom_ = g;
    return true;
}

void PhysicsWorld::place_collider(Collider* c) {
    Transform* t = c->transform();
    c->body_ = find_body(c);
    const bool shaped = build_shape(c, abs_scale(t));
    Rigidbody* b = c->body_;
    if (shaped && b && !c->is_trigger_) {
        Mat4 chain;
        Quat rot;
        chain_to(t, b->transform(), chain, rot);
        c->synced_ = chain;
        c->body_pos_ = glm::abs(b->transform()->lossy_scale()) * Vec3(chain * Vec4(c->center_, 1));
        c->body_rot_ = normalized(rot);
        b->solids_.push_back(c);
        update_mass(b);
        return;
    }
    c->synced_ = t->local_to_world_matrix();
    c->synced_scale_ = abs_scale(t);
    c->list_index_ = own_.size();
    own_.push_back(c);
    if (b) b->triggers_.push_back(c);
    if (!shaped) return;
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c->bt_shape_.get());
    obj->setUserPointer(c);
    obj->setUserIndex(kTagCollider);
    obj->setFriction(0.6f);
    int flags = c->is_trigger_ ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    flags |= b ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    obj->setCollisionFlags(flags);
    c->bt_object_ = std::move(obj);
    update_own_object(c);
    // Static colliders never meet each other: the broadphase keeps them apart from what moves.
    if (b) world_->addCollisionObject(c->bt_object_.get());
    else world_->addCollisionObject(c->bt_object_.get(), btBroadphaseProxy::StaticFilter,
                                    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    refresh_aabb(c->bt_object_.get());  // with the contact margin, so rays along a face still find it
    index_own(c);
    // Triggers look for what enters them every step; static solids wait for bodies to come.
    if (b || c->is_trigger_) c->bt_object_->forceActivationState(DISABLE_DEACTIVATION);
    else c->bt_object_->forceActivationState(ISLAND_SLEEPING);
    if (!b) wake_around(c->bt_object_.get());
}

void PhysicsWorld::unplace_collider(Collider* c) {
    Rigidbody* b = c->body_;
    if (c->list_index_ != SIZE_MAX) {
        unindex_own(c);
        if (c->bt_object_) {
            if (!b) wake_around(c->bt_object_.get());
            world_->removeCollisionObject(c->bt_object_.get());
            c->bt_object_.reset();
        }
        Collider* last = own_.back();
        own_[c->list_index_] = last;
        last->list_index_ = c->list_index_;
        own_.pop_back();
        c->list_index_ = SIZE_MAX;
        if (b) std::erase(b->triggers_, c);
    } else if (b) {
        auto it = std::find(b->solids_.begin(), b->solids_.end(), c);
        if (it != b->solids_.end()) {
            b->solids_.erase(it);
            update_mass(b);
        }
    }
    c->bt_shape_.reset();
    c->body_ = nullptr;
    c->geom_ = ShapeGeom{};
}

void PhysicsWorld::update_own_object(Collider* c) {
    Transform* t = c->transform();
    c->geom_.pos = t->transform_point(c->center_);
    c->geom_.rot = t->rotation();
    if (!c->bt_object_) return;
    c->bt_object_->setWorldTransform(to_bt(c->geom_.pos, c->geom_.rot));
    c->bt_object_->setInterpolationWorldTransform(c->bt_object_->getWorldTransform());
    refresh_aabb(c->bt_object_.get());
    if (c->query_leaf_) {
        Vec3 center, ext;
        geom::aabb(c->geom_, center, ext);
        btDbvtVolume v = btDbvtVolume::FromCE(to_bt(center), to_bt(ext + Vec3(1e-3f)));
        if (!c->body_) {
            static_tree_->update(c->query_leaf_, v);
        } else if (!c->query_leaf_->volume.Contain(v)) {
            v = btDbvtVolume::FromCE(to_bt(center), to_bt(ext + Vec3(kLeafMargin)));
            moving_tree_->update(c->query_leaf_, v);
        }
    }
}

void PhysicsWorld::index_own(Collider* c) {
    if (!c->bt_object_) return;
    Vec3 center, ext;
    geom::aabb(c->geom_, center, ext);
    if (!c->body_ && (ext.x > kHugeExtent || ext.z > kHugeExtent)) {
        c->huge_ = true;
        huge_.push_back(c);
        return;
    }
    const btDbvtVolume v = btDbvtVolume::FromCE(to_bt(center), to_bt(ext + Vec3(1e-3f)));
    c->query_leaf_ = (c->body_ ? moving_tree_ : static_tree_)->insert(v, c->bt_object_.get());
    if (!c->body_) ++tree_changes_;
}

void PhysicsWorld::unindex_own(Collider* c) {
    if (c->huge_) std::erase(huge_, c);
    c->huge_ = false;
    if (c->query_leaf_) (c->body_ ? moving_tree_ : static_tree_)->remove(c->query_leaf_);
    c->query_leaf_ = nullptr;
}

void PhysicsWorld::index_body(Rigidbody* b) {
    if (b->solids_.empty() || !b->bt_body_) {
        unindex_body(b);
        return;
    }
    Vec3 lo(kInf), hi(-kInf);
    for (const Collider* c : b->solids_) {
        Vec3 center, ext;
        geom::aabb(c->geom_, center, ext);
        lo = glm::min(lo, center - ext);
        hi = glm::max(hi, center + ext);
    }
    // Leaves of moving things are a little larger than their bodies, so that a body moving a little
    // (or back and forth) keeps its place in the tree.
    const btDbvtVolume tight = btDbvtVolume::FromMM(to_bt(lo - Vec3(1e-3f)), to_bt(hi + Vec3(1e-3f)));
    if (b->query_leaf_ && b->query_leaf_->volume.Contain(tight)) return;
    btDbvtVolume v = btDbvtVolume::FromMM(to_bt(lo - Vec3(kLeafMargin)), to_bt(hi + Vec3(kLeafMargin)));
    if (b->query_leaf_) moving_tree_->update(b->query_leaf_, v);
    else b->query_leaf_ = moving_tree_->insert(v, b->bt_body_.get());
}

void PhysicsWorld::unindex_body(Rigidbody* b) {
    if (b->query_leaf_) moving_tree_->remove(b->query_leaf_);
    b->query_leaf_ = nullptr;
}

void PhysicsWorld::rebalance_trees() {
    // A few leaves put back in place for each one added keeps the tree in shape without ever
    // rebuilding it whole (streaming adds static colliders a few at a time).
    if (tree_changes_ == 0 || !static_tree_->m_root) return;
    static_tree_->optimizeIncremental(8 * tree_changes_);
    tree_changes_ = 0;
}

// Front to back through both trees, skipping whatever lies beyond `limit`, which the visitor may
// shorten as it finds hits: a ray in a street stops searching at the first wall.
template <class F>
void PhysicsWorld::visit_ray(Vec3 from, Vec3 dir, const float& limit, Vec3 reach, F& f) {
    Vec3 inv;
    for (int i = 0; i < 3; ++i) inv[i] = dir[i] == 0 ? 1e18f : 1 / dir[i];
    auto entry = [&](const btDbvtVolume& v, float& t) {
        const Vec3 lo = to_qn(v.Mins()) - reach - from;
        const Vec3 hi = to_qn(v.Maxs()) + reach - from;
        float t0 = 0, t1 = limit;
        for (int i = 0; i < 3; ++i) {
            float a = lo[i] * inv[i], b = hi[i] * inv[i];
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
            if (t0 > t1) return false;
        }
        t = t0;
        return true;
    };
    using Entry = std::pair<const btDbvtNode*, float>;
    std::vector<Entry> local;
    std::vector<Entry>& stack = s_->ray_stack_busy ? local : s_->ray_stack;
    const bool owner = !s_->ray_stack_busy;
    s_->ray_stack_busy = true;
    for (btDbvt* tree : {static_tree_.get(), moving_tree_.get()}) {
        float t = 0;
        if (!tree->m_root || !entry(tree->m_root->volume, t)) continue;
        stack.clear();
        stack.emplace_back(tree->m_root, t);
        while (!stack.empty()) {
            const Entry e = stack.back();
            stack.pop_back();
            if (e.second > limit) continue;
            const btDbvtNode* n = e.first;
            if (n->isleaf()) {
                QueryCandidates::each(static_cast<const btCollisionObject*>(n->data), f);
                continue;
            }
            float ta = 0, tb = 0;
            const bool ha = entry(n->childs[0]->volume, ta);
            const bool hb = entry(n->childs[1]->volume, tb);
            // The nearer child goes on top.
            if (ha && hb) {
                if (ta <= tb) {
                    stack.emplace_back(n->childs[1], tb);
                    stack.emplace_back(n->childs[0], ta);
                } else {
                    stack.emplace_back(n->childs[0], ta);
                    stack.emplace_back(n->childs[1], tb);
                }
            } else if (ha) {
                stack.emplace_back(n->childs[0], ta);
            } else if (hb) {
                stack.emplace_back(n->childs[1], tb);
            }
        }
    }
    if (owner) s_->ray_stack_busy = false;
    for (size_t i = 0; i < huge_.size(); ++i) f(huge_[i]);
}

template <class F>
void PhysicsWorld::visit_box(Vec3 lo, Vec3 hi, F& f) {
    const btDbvtVolume v = btDbvtVolume::FromMM(to_bt(lo), to_bt(hi));
    QueryCandidates::Policy<F> policy(f);
    for (btDbvt* tree : {static_tree_.get(), moving_tree_.get()})
        if (tree->m_root) tree->collideTV(tree->m_root, v, policy);
    for (size_t i = 0; i < huge_.size(); ++i) f(huge_[i]);
}

void PhysicsWorld::refresh_aabb(btCollisionObject* o) {
    if (o->getBroadphaseHandle()) world_->updateSingleAabb(o);
}

void PhysicsWorld::wake_around(btCollisionObject* o) {
    if (!o->getBroadphaseHandle()) return;
    struct Wake : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* p) override {
            auto* obj = static_cast<btCollisionObject*>(p->m_clientObject);
            if (obj->getUserIndex() == kTagBody && !obj->isStaticOrKinematicObject()) obj->activate(true);
            return true;
        }
    } wake;
    btVector3 lo, hi;
    broadphase_->getAabb(o->getBroadphaseHandle(), lo, hi);
    static_cast<PhysicsBroadphase*>(broadphase_.get())->moving_aabb_test(lo, hi, wake);
}

void PhysicsWorld::body_frame(const Rigidbody* b, Vec3& pos, Quat& rot) const {
    const btTransform& t = b->bt_body_->getCenterOfMassTransform();
    rot = normalized(to_qn(t.getRotation()));
    pos = to_qn(t.getOrigin()) - rot * b->com_frame_;
}

void PhysicsWorld::set_body_pose(Rigidbody* b, Vec3 pos, Quat rot, bool teleport) {
    btRigidBody* rb = b->bt_body_.get();
    const btTransform t = to_bt(pos + rot * b->com_frame_, rot);
    rb->setCenterOfMassTransform(t);
    if (teleport) {
        rb->setInterpolationWorldTransform(t);
        if (!b->is_kinematic_) rb->activate(true);
    }
    // An awake body's bounds are taken in by the next step before anything of Bullet's reads them.
    if (!rb->isActive()) refresh_aabb(rb);
    update_part_shapes(b, pos, rot);
}

void PhysicsWorld::update_part_shapes(Rigidbody* b, Vec3 pos, Quat rot) {
    for (Collider* c : b->solids_) {
        c->geom_.pos = pos + rot * c->body_pos_;
        c->geom_.rot = rot * c->body_rot_;
    }
    index_body(b);
}

void PhysicsWorld::update_mass(Rigidbody* b) {
    btCompoundShape* compound = b->compound_.get();
    btRigidBody* rb = b->bt_body_.get();
    while (compound->getNumChildShapes() > 0) compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);

    const Vec3 scale = glm::abs(b->transform()->lossy_scale());
    const Vec3 old_com = b->com_frame_;
    float total = 0;
    Vec3 weighted{0, 0, 0};
    for (Collider* c : b->solids_) {
        const float v = shape_volume(c->geom_);
        total += v;
        weighted += c->body_pos_ * v;
    }
    if (b->com_explicit_) b->com_frame_ = scale * b->com_local_;
    else b->com_frame_ = total > 0 ? weighted / total : Vec3(0);

    Vec3 inertia{0, 0, 0};
    for (Collider* c : b->solids_) {
        const Vec3 offset = c->body_pos_ - b->com_frame_;
        compound->addChildShape(to_bt(offset, c->body_rot_), c->bt_shape_.get());
        const float m = total > 0 ? b->mass_ * shape_volume(c->geom_) / total : 0;
        btVector3 local;
        c->bt_shape_->calculateLocalInertia(m, local);
        // Into the body frame (keeping the diagonal), then moved to the centre of mass.
        const glm::mat3 r = glm::mat3_cast(c->body_rot_);
        glm::mat3 diag(0.0f);
        for (int k = 0; k < 3; ++k) diag[k][k] = local[k];
        const glm::mat3 i_body = r * diag * glm::transpose(r);
        const float d2 = glm::dot(offset, offset);
        for (int k = 0; k < 3; ++k) inertia[k] += i_body[k][k] + m * (d2 - offset[k] * offset[k]);
    }
    if (b->solids_.empty()) inertia = Vec3(0.1f * b->mass_);
    compound->recalculateLocalAabb();

    if (b->is_kinematic_) rb->setMassProps(0, btVector3(0, 0, 0));
    else rb->setMassProps(b->mass_, to_bt(glm::max(inertia, Vec3(1e-6f))));
    rb->updateInertiaTensor();
    apply_gravity_flag(b);

    // The object stays where it is; the body's origin follows the centre of mass.
    const Transform* t = b->transform();
    set_body_pose(b, t->position(), t->rotation(), false);
    rb->setInterpolationWorldTransform(rb->getCenterOfMassTransform());
    if (b->com_frame_ != old_com)
        for (Joint* j : joints_)
            if (j->own_body_ == b || j->other_body_ == b) j->dirty_ = true;
}

void PhysicsWorld::apply_gravity_flag(Rigidbody* b) {
    btRigidBody* rb = b->bt_body_.get();
    if (b->use_gravity_ && !b->is_kinematic_) {
        rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(to_bt(gravity_));
    } else {
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::add_body(Rigidbody* b) {
    watch(b->transform(), nullptr, b);
    b->world_ = this;
    b->compound_ = std::make_unique<btCompoundShape>(false);
    btRigidBody::btRigidBodyConstructionInfo info(b->mass_, nullptr, b->compound_.get());
    info.m_friction = 0.6f;
    info.m_restitution = 0;
    info.m_linearSleepingThreshold = 0.1f;
    info.m_angularSleepingThreshold = 0.1f;
    b->bt_body_ = std::make_unique<btRigidBody>(info);
    btRigidBody* rb = b->bt_body_.get();
    rb->setUserPointer(b);
    rb->setUserIndex(kTagBody);
    rb->setDamping(0, 0);  // drag is applied before each step, in the game's own form
    if (b->is_kinematic_) rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b->list_index_ = bodies_.size();
    bodies_.push_back(b);
    body_on_.try_emplace(b->game_object(), b);
    b->synced_ = b->transform()->local_to_world_matrix();
    b->synced_scale_ = abs_scale(b->transform());
    update_mass(b);
    add_to_bullet(rb);
    refresh_aabb(rb);
    apply_gravity_flag(b);
    body_flags_changed(b);
    if (b->is_kinematic_) {
        rb->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        rb->setLinearVelocity(to_bt(b->velocity_));
        rb->setAngularVelocity(to_bt(b->angular_velocity_));
    }

    // Colliders and wheels below now move with this body.
    std::vector<Collider*> claim;
    b->game_object()->visit_depth_first([&](const GameObject* go) {
        if (!go->active_in_hierarchy()) return false;
        for (const auto& comp : go->components())
            if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->world_ == this) claim.push_back(c);
        return true;
    });
    for (Collider* c : claim) {
        if (find_body(c) != b) continue;
        if (auto* w = dynamic_cast<WheelCollider*>(c)) {
            if (w->wheel_body_ == b) continue;
            remove_wheel(w);
            add_wheel(w);
        } else if (c->body_ != b) {
            collider_changed(c);
        }
    }
    for (Joint* j : joints_) j->dirty_ = true;
}

void PhysicsWorld::remove_body(Rigidbody* b) {
    if (b->world_ != this) return;
    for (Joint* j : joints_) {
        if (j->own_body_ != b && j->other_body_ != b) continue;
        if (j->constraint_) world_->removeConstraint(j->constraint_.get());
        j->constraint_.reset();
        j->own_body_ = j->other_body_ = nullptr;
        j->dirty_ = true;
    }
    b->vehicle_.reset();
    btRigidBody* rb = b->bt_body_.get();
    b->velocity_ = to_qn(rb->getLinearVelocity());
    b->angular_velocity_ = to_qn(rb->getAngularVelocity());

    std::vector<Collider*> parts(b->solids_);
    parts.insert(parts.end(), b->triggers_.begin(), b->triggers_.end());
    std::vector<WheelCollider*> wheels(b->wheels_);
    for (WheelCollider* w : wheels) {
        w->wheel_body_ = nullptr;
        w->wheel_index_ = -1;
        w->grounded_ = false;
    }
    b->wheels_.clear();
    for (Collider* c : parts) unplace_collider(c);
    unindex_body(b);
    world_->removeRigidBody(rb);
    b->bt_body_.reset();
    b->compound_.reset();
    b->solids_.clear();
    b->triggers_.clear();
    Rigidbody* last = bodies_.back();
    bodies_[b->list_index_] = last;
    last->list_index_ = b->list_index_;
    bodies_.pop_back();
    b->list_index_ = SIZE_MAX;
    b->world_ = nullptr;
    unwatch(b->transform(), nullptr, b);
    if (auto it = body_on_.find(b->game_object()); it != body_on_.end() && it->second == b) {
        body_on_.erase(it);
        for (const auto& comp : b->game_object()->components())
            if (auto* other = dynamic_cast<Rigidbody*>(comp.get()); other && other->world_ == this) {
                body_on_.emplace(b->game_object(), other);
                break;
            }
    }

    // What stays active moves with the next body up, or stands still.
    for (Collider* c : parts) {
        GameObject* go = c->game_object();
        if (go->active_in_hierarchy() && !go->is_destroying()) place_collider(c);
    }
    for (WheelCollider* w : wheels) {
        GameObject* go = w->game_object();
        if (go->active_in_hierarchy() && !go->is_destroying()) add_wheel(w);
    }
}

void PhysicsWorld::add_to_bullet(btRigidBody* rb) {
    // Kinematic bodies too move: they are never filed with the static colliders.
    world_->addRigidBody(rb, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::body_kinematic_changed(Rigidbody* b) {
    btRigidBody* rb = b->bt_body_.get();
    world_->removeRigidBody(rb);
    int flags = rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b->is_kinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    rb->setCollisionFlags(flags);
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->clearForces();
    b->has_move_position_ = b->has_move_rotation_ = false;
    update_mass(b);
    add_to_bullet(rb);
    refresh_aabb(rb);
    apply_gravity_flag(b);
    if (b->is_kinematic_) {
        rb->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        rb->forceActivationState(ACTIVE_TAG);
        rb->activate(true);
    }
    b->vehicle_dirty_ = true;
}

void PhysicsWorld::body_flags_changed(Rigidbody* b) {
    btRigidBody* rb = b->bt_body_.get();
    const int f = b->constraints_;
    rb->setLinearFactor(btVector3(f & kFreezePositionX ? 0 : 1, f & kFreezePositionY ? 0 : 1, f & kFreezePositionZ ? 0 : 1));
    rb->setAngularFactor(btVector3(f & kFreezeRotationX ? 0 : 1, f & kFreezeRotationY ? 0 : 1, f & kFreezeRotationZ ? 0 : 1));
    apply_gravity_flag(b);
    if (!b->is_kinematic_) rb->activate(true);
}

void PhysicsWorld::body_mass_changed(Rigidbody* b) {
    update_mass(b);
    if (!b->is_kinematic_) b->bt_body_->activate(true);
}

void PhysicsWorld::add_joint(Joint* j) {
    j->world_ = this;
    j->list_index_ = joints_.size();
    joints_.push_back(j);
    j->dirty_ = true;
}

void PhysicsWorld::remove_joint(Joint* j) {
    if (j->world_ != this) return;
    if (j->constraint_) world_->removeConstraint(j->constraint_.get());
    j->constraint_.reset();
    j->own_body_ = j->other_body_ = nullptr;
    Joint* last = joints_.back();
    joints_[j->list_index_] = last;
    last->list_index_ = j->list_index_;
    joints_.pop_back();
    j->list_index_ = SIZE_MAX;
    j->world_ = nullptr;
}

void PhysicsWorld::add_wheel(WheelCollider* w) {
    if (!w->world_) {
        w->world_ = this;
        w->id_ = next_id_++;
    }
    Rigidbody* b = find_body(w);
    w->wheel_body_ = b;
    w->grounded_ = false;
    if (!b) {
        log_warning("WheelCollider on '{}' has no rigid body above it; it does nothing", w->object_name());
        return;
    }
    b->wheels_.push_back(w);
    b->vehicle_dirty_ = true;
}

void PhysicsWorld::remove_wheel(WheelCollider* w) {
    if (Rigidbody* b = w->wheel_body_) {
        std::erase(b->wheels_, w);
        b->vehicle_dirty_ = true;
        b->vehicle_.reset();  // it holds the wheel; built again at the next step
    }
    w->wheel_body_ = nullptr;
    w->wheel_index_ = -1;
    w->grounded_ = false;
}

// --- contacts ending ---------------------------------------------------------------------------

void PhysicsWorld::exits_of(Collider* c, Rigidbody* leaving_body) {
    std::vector<State::Pair> gone;
    for (auto it = s_->pairs.begin(); it != s_->pairs.end();) {
        if (it->second.ida == c->id_ || it->second.idb == c->id_) {
            if (it->second.entered) gone.push_back(it->second);
            it = s_->erase_pair(it);
        } else {
            ++it;
        }
    }
    auto leaving_ok = [c](Collider* side) {
        if (side != c) return true;
        GameObject* go = side->game_object();
        return go->active_in_hierarchy() && !go->is_destroying();
    };
    for (State::Pair& p : gone) {
        Collider* a = p.a.get();
        Collider* b = p.b.get();
        if (!a || !b) continue;
        auto deliver_side = [&](Collider* self, Collider* other) {
            if (!leaving_ok(self)) return;
            Rigidbody* body = self == c ? leaving_body : self->body_;
            GameObject* objs[2] = {self->game_object(), body && body->game_object() != self->game_object() ? body->game_object() : nullptr};
            if (p.trigger) {
                Ref<Collider> keep(other);
                for (GameObject* go : objs)
                    each_component(go, [&](Component* comp) { if (keep) comp->OnTriggerExit(keep.get()); });
            } else {
                Collision col;
                col.collider = other;
                col.game_object = other->game_object();
                col.transform = other->transform();
                col.rigidbody = other->body_;
                for (GameObject* go : objs) each_component(go, [&](Component* comp) { comp->OnCollisionExit(col); });
            }
        };
        deliver_side(a, b);
        if (p.a && p.b) deliver_side(p.b.get(), p.a.get());
    }
}

// --- the step ----------------------------------------------------------------------------------

void PhysicsWorld::auto_sync() {
    if (auto_sync_) sync_if_changed();
    rebalance_trees();
}

void PhysicsWorld::sync_if_changed() {
    if (!stepping_ && !moved_.empty()) scan_transforms();
}

void PhysicsWorld::sync_transforms() { sync_if_changed(); }

void PhysicsWorld::transform_moved(Transform&, uint32_t slot) { moved_.push_back(slot); }

void PhysicsWorld::watch(Transform* t, Collider* c, Rigidbody* b) {
    if (t->watcher() != this) {
        uint32_t slot;
        if (free_slots_.empty()) {
            slot = static_cast<uint32_t>(watched_.size());
            watched_.emplace_back();
        } else {
            slot = free_slots_.back();
            free_slots_.pop_back();
        }
        t->set_watcher(this, slot);
    }
    Watched& w = watched_[t->watch_slot()];
    if (c) w.colliders.push_back(c);
    if (b) w.bodies.push_back(b);
}

void PhysicsWorld::unwatch(Transform* t, Collider* c, Rigidbody* b) {
    if (t->watcher() != this) return;
    Watched& w = watched_[t->watch_slot()];
    if (c) std::erase(w.colliders, c);
    if (b) std::erase(w.bodies, b);
    if (!w.colliders.empty() || !w.bodies.empty()) return;
    // A slot still listed as moved is looked at once more when it is taken again: harmless.
    free_slots_.push_back(t->watch_slot());
    t->set_watcher(nullptr);
}

// Bodies first, then the colliders of their own, each in the order of their lists, as a look at
// every one of them would meet them.
void PhysicsWorld::scan_transforms() {
    moved_bodies_.clear();
    moved_own_.clear();
    for (uint32_t slot : moved_) {
        Watched& w = watched_[slot];
        Transform* t = !w.colliders.empty() ? w.colliders[0]->transform()
                       : !w.bodies.empty()  ? w.bodies[0]->transform()
                                            : nullptr;
        if (!t) continue;
        // Seen and made current, so that the next change is heard again.
        t->watch_seen();
        t->local_to_world_matrix();
        moved_bodies_.insert(moved_bodies_.end(), w.bodies.begin(), w.bodies.end());
        for (Collider* c : w.colliders) {
            if (c->list_index_ != SIZE_MAX) moved_own_.push_back(c);
            else if (c->body_) moved_bodies_.push_back(c->body_);
        }
    }
    moved_.clear();
    auto tidy = [](auto& list) {
        std::sort(list.begin(), list.end(), [](const auto* x, const auto* y) { return x->list_index_ < y->list_index_; });
        list.erase(std::unique(list.begin(), list.end()), list.end());
    };
    tidy(moved_bodies_);
    tidy(moved_own_);
    for (Rigidbody* b : moved_bodies_)
        if (b->world_ == this) scan_body(b);
    for (Collider* c : moved_own_) {
        if (c->world_ != this || c->list_index_ == SIZE_MAX) continue;
        if (!same(c->transform()->local_to_world_matrix(), c->synced_)) scan_own(c);
    }
}

bool PhysicsWorld::scan_body(Rigidbody* b) {
    Transform* t = b->transform();
    bool moved = false;
    const Mat4& m = t->local_to_world_matrix();
    if (!same(m, b->synced_)) {
        b->synced_ = m;
        const Vec3 scale = abs_scale(t);
        if (scale != b->synced_scale_) {
            b->synced_scale_ = scale;
            for (Collider* c : std::vector<Collider*>(b->solids_)) collider_changed(c);
        }
        set_body_pose(b, t->position(), t->rotation(), true);
        moved = true;
    }
    // Parts on child objects: a changed local pose rebuilds the body's shape.
    bool rebuild = false;
    std::vector<Collider*> moved_out;
    for (Collider* c : b->solids_) {
        if (c->game_object() == b->game_object()) continue;
        Mat4 chain;
        Quat rot;
        if (!chain_to(c->transform(), t, chain, rot)) {
            moved_out.push_back(c);
        } else if (!same(chain, c->synced_)) {
            const Vec3 scale = abs_scale(c->transform());
            if (scale != c->synced_scale_) {
                moved_out.push_back(c);  // new dimensions: placed again below
                continue;
            }
            c->synced_ = chain;
            c->body_pos_ = glm::abs(t->lossy_scale()) * Vec3(chain * Vec4(c->center_, 1));
            c->body_rot_ = normalized(rot);
            rebuild = true;
        }
    }
    for (Collider* c : moved_out) collider_changed(c);
    if (rebuild) update_mass(b);
    return moved;
}

void PhysicsWorld::scan_own(Collider* c) {
    Transform* t = c->transform();
    const Vec3 scale = abs_scale(t);
    if (c->degenerate_ || scale != c->synced_scale_ || find_body(c) != c->body_) {
        collider_changed(c);
        return;
    }
    c->synced_ = t->local_to_world_matrix();
    if (!c->body_ && c->bt_object_) wake_around(c->bt_object_.get());
    update_own_object(c);
    if (!c->body_ && c->bt_object_) wake_around(c->bt_object_.get());
}

void PhysicsWorld::prepare_joints() {
    for (size_t i = 0; i < joints_.size(); ++i) {
        Joint* j = joints_[i];
        if (j->broken_) continue;
        Rigidbody* own = nullptr;
        for (const auto& comp : j->game_object()->components())
            if (auto* b = dynamic_cast<Rigidbody*>(comp.get()); b && b->world_ == this) own = b;
        Rigidbody* other = j->connected_body_.get();
        const bool dangling = !j->connected_body_.is_unset() && !other;
        if (!own || dangling || (other && other->world_ != this) || other == own) {
            if (j->constraint_) world_->removeConstraint(j->constraint_.get());
            j->constraint_.reset();
            j->own_body_ = j->other_body_ = nullptr;
            j->dirty_ = true;
            if (!j->warned_) {
                j->warned_ = true;
                const char* why = !own ? "there is no rigid body on its object"
                                  : dangling ? "its connected body is gone"
                                  : other == own ? "it is connected to its own body"
                                                 : "its connected body is not active";
                log_warning("{} on '{}' holds nothing: {}", j->class_info() ? j->class_info()->name : "Joint",
                            j->object_name(), why);
            }
            continue;
        }
        j->warned_ = false;
        if (own != j->own_body_ || other != j->other_body_) j->dirty_ = true;
        if (j->dirty_) {
            if (j->constraint_) world_->removeConstraint(j->constraint_.get());
            j->own_body_ = own;
            j->other_body_ = other;
            j->constraint_ = j->make_constraint(*own->bt_body_, other ? other->bt_body_.get() : nullptr);
            if (!j->constraint_) continue;
            j->feedback_ = std::make_unique<btJointFeedback>();
            j->constraint_->setJointFeedback(j->feedback_.get());
            j->constraint_->enableFeedback(true);
            world_->addConstraint(j->constraint_.get(), !j->enable_collision_);
            j->dirty_ = false;
        }
        j->apply_settings();
    }
}

void PhysicsWorld::before_step(float dt) {
    for (Rigidbody* b : bodies_) {
        btRigidBody* rb = b->bt_body_.get();
        if (b->vehicle_dirty_) {
            b->vehicle_dirty_ = false;
            b->vehicle_.reset();
            if (!b->wheels_.empty() && !b->is_kinematic_) {
                b->vehicle_ = std::make_unique<WheelVehicle>(*this, *b, b->wheels_);
            }
        }
        if (b->is_kinematic_) {
            b->pre_step_velocity_ = to_qn(rb->getLinearVelocity());
            if (b->has_move_position_ || b->has_move_rotation_) {
                Vec3 pos;
                Quat rot;
                body_frame(b, pos, rot);
                if (b->has_move_position_) pos = b->move_position_;
                if (b->has_move_rotation_) rot = b->move_rotation_;
                // Bullet turns the move into the body's velocity for this step.
                rb->setCenterOfMassTransform(to_bt(pos + rot * b->com_frame_, rot));
            }
            continue;
        }
        // Suspension and tyre impulses go in before the step, like every other force, so that a car
        // at rest reads zero velocity after it.
        if (b->vehicle_) {
            b->vehicle_->before_step(dt);
            b->vehicle_->updateVehicle(dt);
        }
        if (b->solids_.empty() && !b->warned_no_collider_) {
            b->warned_no_collider_ = true;
            log_warning("Rigidbody on '{}' has no collider; it touches nothing", b->object_name());
        }
        if (!rb->isActive()) {
            b->pre_step_velocity_ = Vec3(0);
            continue;
        }
        btVector3 v = rb->getLinearVelocity() * (1 / (1 + b->drag_ * dt));
        btVector3 w = rb->getAngularVelocity() * (1 / (1 + b->angular_drag_ * dt));
        const float wl = w.length();
        if (wl > b->max_angular_velocity_) w *= b->max_angular_velocity_ / wl;
        rb->setLinearVelocity(v);
        rb->setAngularVelocity(w);
        b->pre_step_velocity_ = to_qn(v);
    }
    for (Joint* j : joints_)
        if (j->constraint_) j->before_step(dt);
}

void PhysicsWorld::fixed_step(float dt) {
    if (!(dt > 0)) return;
    step_dt_ = dt;
    sync_if_changed();
    rebalance_trees();
    moving_tree_->optimizeIncremental(1);
    prepare_joints();
    before_step(dt);
    stepping_ = true;
    world_->stepSimulation(dt, 0, dt);
    stepping_ = false;
    after_step(dt);
    write_back();
    check_joints();
    // Children of the bodies (triggers, nested bodies) follow the poses just written.
    sync_if_changed();
    collect_contacts();
    deliver_events();
}

void PhysicsWorld::after_step(float dt) {
    for (Rigidbody* b : bodies_) {
        btRigidBody* rb = b->bt_body_.get();
        if (!all_finite(rb->getCenterOfMassPosition()) || !all_finite(rb->getLinearVelocity()) ||
            !all_finite(rb->getAngularVelocity()) || !all_finite(to_qn(rb->getOrientation()))) {
            log_error("Rigidbody on '{}': the step gave a pose or velocity that is not a number; it was put back",
                      b->object_name());
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
            rb->clearForces();
            set_body_pose(b, b->transform()->position(), b->transform()->rotation(), true);
            continue;
        }
        if (!b->is_kinematic_ && rb->isActive()) {
            btVector3 w = rb->getAngularVelocity();
            const float wl = w.length();
            if (wl > b->max_angular_velocity_) rb->setAngularVelocity(w * (b->max_angular_velocity_ / wl));
        }
        if (b->vehicle_) b->vehicle_->after_step(dt);
    }
}

void PhysicsWorld::write_back() {
    for (Rigidbody* b : bodies_) {
        btRigidBody* rb = b->bt_body_.get();
        if (b->is_kinematic_) {
            if (!b->has_move_position_ && !b->has_move_rotation_) continue;
            b->has_move_position_ = b->has_move_rotation_ = false;
        } else if (!rb->isActive()) {
            continue;
        }
        Vec3 pos;
        Quat rot;
        body_frame(b, pos, rot);
        Transform* t = b->transform();
        t->set_position_and_rotation(pos, rot);
        b->synced_ = t->local_to_world_matrix();
        refresh_aabb(rb);
        update_part_shapes(b, pos, rot);
    }
}

void PhysicsWorld::check_joints() {
    std::vector<Ref<Joint>> broken;
    for (Joint* j : joints_) {
        if (!j->constraint_ || !j->feedback_) continue;
        const btJointFeedback& fb = *j->feedback_;
        j->current_force_ = to_qn(fb.m_appliedForceBodyA);
        j->current_torque_ = to_qn(fb.m_appliedTorqueBodyA);
        const float force = glm::length(j->current_force_);
        const float torque = glm::length(j->current_torque_);
        if (force > j->break_force_ || torque > j->break_torque_) {
            world_->removeConstraint(j->constraint_.get());
            j->constraint_.reset();
            j->broken_ = true;
            broken.emplace_back(j);
        }
    }
    for (const Ref<Joint>& r : broken) {
        Joint* j = r.get();
        if (!j) continue;
        const float force = glm::length(j->current_force_);
        if (j->game_object()->active_in_hierarchy())
            j->game_object()->send_message("OnJointBreak", Arg(force), SendMode::Optional);
        if (r) j->game_object()->app().destroy(j);
    }
}

void PhysicsWorld::collect_contacts() {
    auto& touches = s_->touches;
    touches.clear();
    auto resolve = [](const btCollisionObject* o, int index) -> Collider* {
        if (o->getUserIndex() == kTagCollider) return static_cast<Collider*>(o->getUserPointer());
        if (o->getUserIndex() != kTagBody) return nullptr;
        const auto* b = static_cast<const Rigidbody*>(o->getUserPointer());
        if (index < 0 || index >= static_cast<int>(b->solids_.size())) return nullptr;
        return b->solids_[static_cast<size_t>(index)];
    };
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!Filter::allowed(*this, o0, o1)) continue;
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            Collider* c0 = resolve(o0, pt.m_index0);
            Collider* c1 = resolve(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            const bool trigger = c0->is_trigger_ || c1->is_trigger_;
            if (pt.getDistance() > (trigger ? 0.0f : kContactSlop)) continue;
            const Vec3 point = to_qn((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f);
            const Vec3 normal = to_qn(pt.m_normalWorldOnB);
            const uint64_t key = pair_key(c0->id_, c1->id_);
            const auto seq = static_cast<uint32_t>(touches.size());
            if (c0->id_ < c1->id_) touches.push_back({key, seq, c0, c1, point, normal, pt.getDistance()});
            else touches.push_back({key, seq, c1, c0, point, -normal, pt.getDistance()});
        }
    }
    // Sorted in place (a stable sort would take a buffer each step).
    std::sort(touches.begin(), touches.end(), [](const State::Touch& x, const State::Touch& y) {
        return x.key != y.key ? x.key < y.key : x.seq < y.seq;
    });

    auto& events = s_->events;
    events.clear();
    const uint64_t step = ++s_->step_no;
    for (size_t i = 0; i < touches.size();) {
        size_t j = i;
        while (j < touches.size() && touches[j].key == touches[i].key) ++j;
        const State::Touch& t = touches[i];
        auto [it, fresh] = s_->add_pair(t.key);
        State::Pair& p = it->second;
        if (fresh) {
            p.a = t.a;
            p.b = t.b;
            p.ida = t.a->id_;
            p.idb = t.b->id_;
            p.trigger = t.a->is_trigger_ || t.b->is_trigger_;
        }
        p.touched = step;
        State::Event e{t.key, p.entered ? State::Kind::Stay : State::Kind::Enter, p.trigger, t.a, t.b, p.ida, p.idb, i, j - i};
        if (t.a->body_) e.vel_a = t.a->body_->pre_step_velocity_;
        if (t.b->body_) e.vel_b = t.b->body_->pre_step_velocity_;
        events.push_back(e);
        i = j;
    }
    for (auto it = s_->pairs.begin(); it != s_->pairs.end();) {
        if (it->second.touched == step) {
            ++it;
            continue;
        }
        const State::Pair& p = it->second;
        if (p.entered) events.push_back({it->first, State::Kind::Exit, p.trigger, p.a, p.b, p.ida, p.idb});
        it = s_->erase_pair(it);
    }
    // One event per pair: keys are unique.
    std::sort(events.begin(), events.end(), [](const State::Event& x, const State::Event& y) { return x.key < y.key; });
}

void PhysicsWorld::deliver_events() {
    // Callbacks may add, remove and destroy anything: work on a copy, check each side before each call.
    std::vector<State::Event> events;
    events.swap(s_->events);
    std::vector<State::Touch> touches;
    touches.swap(s_->touches);
    for (const State::Event& e : events) {
        Collider* a = e.a.get();
        Collider* b = e.b.get();
        if (!a || !b || a->id_ != e.ida || b->id_ != e.idb) continue;
        if (e.kind != State::Kind::Exit) {
            auto it = s_->pairs.find(e.key);
            if (it == s_->pairs.end()) continue;  // one side left during an earlier callback
            it->second.entered = true;
        }
        auto side = [&](Collider* self, Collider* other, bool self_is_a) {
            if (!self->in_world() || !other->in_world()) {
                if (e.kind != State::Kind::Exit) return;
            }
            Rigidbody* body = self->body_;
            GameObject* objs[2] = {self->game_object(),
                                   body && body->game_object() != self->game_object() ? body->game_object() : nullptr};
            if (e.trigger) {
                Ref<Collider> keep(other);
                for (GameObject* go : objs) {
                    each_component(go, [&](Component* c) {
                        if (!keep) return;
                        if (e.kind == State::Kind::Enter) c->OnTriggerEnter(keep.get());
                        else if (e.kind == State::Kind::Stay) c->OnTriggerStay(keep.get());
                        else c->OnTriggerExit(keep.get());
                    });
                }
                return;
            }
            Collision& col = s_->collision;
            col.collider = other;
            col.game_object = other->game_object();
            col.transform = other->transform();
            col.rigidbody = other->body_;
            col.relative_velocity = Vec3(0);
            col.contacts.clear();
            if (e.kind != State::Kind::Exit) {
                col.relative_velocity = self_is_a ? e.vel_b - e.vel_a : e.vel_a - e.vel_b;
                for (size_t k = e.first; k < e.first + e.count; ++k) {
                    const State::Touch& t = touches[k];
                    col.contacts.push_back({t.point, self_is_a ? t.normal : -t.normal, t.distance, self, other});
                }
            }
            for (GameObject* go : objs) {
                each_component(go, [&](Component* c) {
                    if (e.kind == State::Kind::Enter) c->OnCollisionEnter(col);
                    else if (e.kind == State::Kind::Stay) c->OnCollisionStay(col);
                    else c->OnCollisionExit(col);
                });
            }
        };
        side(a, b, true);
        a = e.a.get();
        b = e.b.get();
        if (a && b && (e.kind == State::Kind::Exit || (a->id_ == e.ida && b->id_ == e.idb))) side(b, a, false);
    }
    // Keep the buffers' capacity for the next step.
    events.clear();
    touches.clear();
    if (s_->events.empty()) s_->events.swap(events);
    if (s_->touches.empty()) s_->touches.swap(touches);
}

// --- queries -----------------------------------------------------------------------------------

bool PhysicsWorld::hit_triggers(QueryTriggerInteraction q) const {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && queries_hit_triggers_);
}

bool PhysicsWorld::accepts(const Collider* c, uint32_t mask, bool triggers) const {
    if (c->geom_.kind == ShapeKind::None) return false;
    if (c->is_trigger_ && !triggers) return false;
    return (mask >> c->game_object()->layer()) & 1u;
}

namespace {
bool check_query(Vec3 origin, Vec3 dir, float max_distance, const char* what) {
    if (!all_finite(origin) || !all_finite(dir) || std::isnan(max_distance)) {
        log_error("Physics.{}: origin, direction or distance is not a number; nothing hit", what);
        return false;
    }
    if (glm::dot(dir, dir) < 1e-12f) {
        log_warning("Physics.{}: the direction is zero; nothing hit", what);
        return false;
    }
    return max_distance >= 0;
}

void fill(RaycastHit& hit, Collider* c, const SweepResult& r) {
    hit.point = r.point;
    hit.normal = r.normal;
    hit.distance = r.t;
    hit.collider = c;
    hit.rigidbody = c->attached_rigidbody();
    hit.transform = c->attached_rigidbody() ? c->attached_rigidbody()->transform() : c->transform();
}
}  // namespace

// The nearest collider a ray meets within `best` among those `wanted` accepts, skipping any the ray
// starts inside; `best` shrinks to the hit's distance.
template <class Wanted>
Collider* PhysicsWorld::nearest_ray_hit(Vec3 origin, Vec3 d, float& best, SweepResult& best_r, Wanted&& wanted) {
    Collider* found = nullptr;
    auto visit = [&](Collider* c) {
        if (!wanted(c) || geom::contains(c->geom_, origin)) return;
        SweepResult r;
        if (geom::ray(c->geom_, origin, d, best, r) && (!found || r.t < best_r.t)) {
            found = c;
            best_r = r;
            best = r.t;
        }
    };
    visit_ray(origin, d, best, Vec3(0), visit);
    return found;
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, RaycastHit* hit, float max_distance, int layer_mask,
                           QueryTriggerInteraction q) {
    auto_sync();
    if (!check_query(origin, direction, max_distance, "Raycast")) return false;
    const Vec3 d = glm::normalize(direction);
    float best = std::min(max_distance, kFar);
    const uint32_t mask = static_cast<uint32_t>(layer_mask);
    const bool triggers = hit_triggers(q);
    SweepResult best_r;
    Collider* found = nearest_ray_hit(origin, d, best, best_r, [&](const Collider* c) {
        return accepts(c, mask, triggers);
    });
    if (!found) return false;
    if (hit) fill(*hit, found, best_r);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::raycast_all(Vec3 origin, Vec3 direction, float max_distance, int layer_mask,
                                                  QueryTriggerInteraction q) {
    std::vector<RaycastHit> out;
    auto_sync();
    if (!check_query(origin, direction, max_distance, "RaycastAll")) return out;
    const Vec3 d = glm::normalize(direction);
    const float reach = std::min(max_distance, kFar);
    const uint32_t mask = static_cast<uint32_t>(layer_mask);
    const bool triggers = hit_triggers(q);
    auto visit = [&](Collider* c) {
        if (!accepts(c, mask, triggers) || geom::contains(c->geom_, origin)) return;
        SweepResult r;
        if (geom::ray(c->geom_, origin, d, reach, r)) {
            out.emplace_back();
            fill(out.back(), c, r);
        }
    };
    visit_ray(origin, d, reach, Vec3(0), visit);
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit& x, const RaycastHit& y) { return x.distance < y.distance; });
    return out;
}

bool PhysicsWorld::sphere_cast(Vec3 origin, float radius, Vec3 direction, RaycastHit* hit, float max_distance,
                               int layer_mask, QueryTriggerInteraction q) {
    auto_sync();
    if (!check_query(origin, direction, max_distance, "SphereCast")) return false;
    if (!(radius > 0) || !std::isfinite(radius)) {
        log_error("Physics.SphereCast: radius {} is not a positive number; nothing hit", radius);
        return false;
    }
    const Vec3 d = glm::normalize(direction);
    float best = std::min(max_distance, kFar);
    const uint32_t mask = static_cast<uint32_t>(layer_mask);
    const bool triggers = hit_triggers(q);
    Collider* found = nullptr;
    SweepResult best_r;
    auto visit = [&](Collider* c) {
        if (!accepts(c, mask, triggers)) return;
        if (geom::sphere_overlaps(c->geom_, origin, radius - kStartOverlap)) return;
        SweepResult r;
        if (geom::sphere_sweep(c->geom_, origin, radius, d, best, r) && (!found || r.t < best_r.t)) {
            found = c;
            best_r = r;
            best = r.t;
        }
    };
    visit_ray(origin, d, best, Vec3(radius), visit);
    if (!found) return false;
    if (hit) fill(*hit, found, best_r);
    return true;
}

namespace {
// Signed distance between a box and a capsule (through the capsule's segment, which is exact).
bool box_capsule_distance(const QueryBox& box, const ShapeGeom& cap, float& dist, Vec3& normal, Vec3& point) {
    btBoxShape b(to_bt(box.half));
    b.setMargin(0);
    std::unique_ptr<btConvexShape> seg;
    const float h = 2 * cap.half_height;
    if (cap.axis == 0) seg = std::make_unique<btCapsuleShapeX>(cap.radius, h);
    else if (cap.axis == 2) seg = std::make_unique<btCapsuleShapeZ>(cap.radius, h);
    else seg = std::make_unique<btCapsuleShape>(cap.radius, h);
    btGjkEpaSolver2::sResults res;
    if (!btGjkEpaSolver2::SignedDistance(&b, to_bt(box.center, box.rot), seg.get(), to_bt(cap.pos, cap.rot),
                                         btVector3(1, 0, 0), res))
        return false;
    dist = res.distance - cap.radius;
    // witnesses[0] on the box, [1] on the segment.
    normal = normalized(to_qn(res.witnesses[0] - res.witnesses[1]));
    if (res.distance < 0) normal = -normal;
    point = to_qn(res.witnesses[1]) + normal * cap.radius;
    return true;
}
}  // namespace

bool PhysicsWorld::box_cast(Vec3 center, Vec3 half_extents, Vec3 direction, RaycastHit* hit, Quat orientation,
                            float max_distance, int layer_mask, QueryTriggerInteraction q) {
    auto_sync();
    if (!check_query(center, direction, max_distance, "BoxCast")) return false;
    if (!all_finite(half_extents) || !all_finite(orientation) || half_extents.x <= 0 || half_extents.y <= 0 ||
        half_extents.z <= 0) {
        log_error("Physics.BoxCast: half extents {} are not positive numbers; nothing hit", vec_text(half_extents));
        return false;
    }
    const Vec3 d = glm::normalize(direction);
    const QueryBox box{center, half_extents, normalized(orientation)};
    QueryBox inner = box;
    inner.half -= Vec3(kStartOverlap);
    float best = std::min(max_distance, kFar);
    const uint32_t mask = static_cast<uint32_t>(layer_mask);
    const bool triggers = hit_triggers(q);
    Collider* found = nullptr;
    SweepResult best_r;
    auto visit = [&](Collider* c) {
        if (!accepts(c, mask, triggers)) return;
        SweepResult r;
        if (c->geom_.kind == ShapeKind::Capsule) {
            // Conservative advancement: the gap can close no faster than the box moves.
            float dist = 0;
            Vec3 n, p;
            if (!box_capsule_distance(box, c->geom_, dist, n, p) || dist < -kStartOverlap) return;
            float t = 0;
            for (int iter = 0; iter < 48 && dist > 1e-4f; ++iter) {
                t += dist;
                if (t > best) return;
                QueryBox moved = box;
                moved.center = center + d * t;
                if (!box_capsule_distance(moved, c->geom_, dist, n, p)) return;
            }
            if (dist > 1e-3f || t > best) return;
            r.t = t;
            r.normal = n;
            r.point = p;
        } else {
            if (geom::box_overlaps(c->geom_, inner)) return;
            if (!geom::box_sweep(c->geom_, box, d, best, r)) return;
        }
        if (!found || r.t < best_r.t) {
            found = c;
            best_r = r;
            best = r.t;
        }
    };
    ShapeGeom g;
    g.kind = ShapeKind::Box;
    g.rot = box.rot;
    g.half = box.half;
    Vec3 c0, ext;
    geom::aabb(g, c0, ext);
    visit_ray(center, d, best, ext, visit);
    if (!found) return false;
    if (hit) fill(*hit, found, best_r);
    return true;
}

void PhysicsWorld::overlap_sphere(Vec3 center, float radius, int layer_mask, QueryTriggerInteraction q,
                                  std::vector<Collider*>& out) {
    auto_sync();
    if (!all_finite(center) || !(radius >= 0) || !std::isfinite(radius)) {
        log_error("Physics.OverlapSphere: centre or radius is not a number; nothing found");
        return;
    }
    const uint32_t mask = static_cast<uint32_t>(layer_mask);
    const bool triggers = hit_triggers(q);
    auto visit = [&](Collider* c) {
        if (accepts(c, mask, triggers) && geom::sphere_overlaps(c->geom_, center, radius)) out.push_back(c);
    };
    visit_box(center - Vec3(radius), center + Vec3(radius), visit);
}

void PhysicsWorld::overlap_box(Vec3 center, Vec3 half_extents, Quat orientation, int layer_mask,
                               QueryTriggerInteraction q, std::vector<Collider*>& out) {
    auto_sync();
    if (!all_finite(center) || !all_finite(half_extents) || !all_finite(orientation) || half_extents.x < 0 ||
        half_extents.y < 0 || half_extents.z < 0) {
        log_error("Physics.OverlapBox: centre, half extents or orientation is not valid; nothing found");
        return;
    }
    const QueryBox box{center, half_extents, normalized(orientation)};
    const uint32_t mask = static_cast<uint32_t>(layer_mask);
    const bool triggers = hit_triggers(q);
    auto visit = [&](Collider* c) {
        if (!accepts(c, mask, triggers)) return;
        bool hit = false;
        if (c->geom_.kind == ShapeKind::Capsule) {
            float dist = 0;
            Vec3 n, p;
            hit = box_capsule_distance(box, c->geom_, dist, n, p) && dist <= 0;
        } else {
            hit = geom::box_overlaps(c->geom_, box);
        }
        if (hit) out.push_back(c);
    };
    ShapeGeom g;
    g.kind = ShapeKind::Box;
    g.rot = box.rot;
    g.half = box.half;
    Vec3 c0, ext;
    geom::aabb(g, c0, ext);
    visit_box(center - ext, center + ext, visit);
}

bool PhysicsWorld::vehicle_ray(const Rigidbody* body, Vec3 from, Vec3 to, RaycastHit& hit) {
    const Vec3 seg = to - from;
    const float len = glm::length(seg);
    if (!(len > 0) || !all_finite(from)) return false;
    const Vec3 d = seg / len;
    const int layer = body->game_object()->layer();
    float best = len;
    SweepResult best_r;
    Collider* found = nearest_ray_hit(from, d, best, best_r, [&](const Collider* c) {
        if (c->body_ == body || c->is_trigger_ || c->geom_.kind == ShapeKind::None) return false;
        if (layer_collision_ignored(layer, c->game_object()->layer())) return false;
        return !(c->body_ && !c->body_->detect_collisions_);
    });
    if (!found) return false;
    fill(hit, found, best_r);
    return true;
}

void PhysicsWorld::collect_static_shapes(int layer_mask, std::vector<StaticShape>& out) {
    auto_sync();
    const uint32_t mask = static_cast<uint32_t>(layer_mask);
    for (Collider* c : own_) {
        if (c->body_ || c->is_trigger_ || c->geom_.kind == ShapeKind::None) continue;
        const int layer = c->game_object()->layer();
        if (!((mask >> layer) & 1u)) continue;
        out.push_back({c, layer, c->geom_});
    }
}

}  // namespace qn
