#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/PhysicsWorldState.hpp"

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

using namespace physics_detail;

namespace {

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

}  // namespace

// --- Bullet glue --------------------------------------------------------------------------------

struct PhysicsDispatcher : btCollisionDispatcher {
    PhysicsWorld* world;
    PhysicsDispatcher(btCollisionConfiguration* c, PhysicsWorld* w) : btCollisionDispatcher(c), world(w) {}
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

// Called for each contact point found where a side slides on walls (see Collider::slides_on_walls).
bool contact_added(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int, const btCollisionObjectWrapper*, int,
                   int) {
    constexpr btScalar kSteep = 0.70710678f;  // cos 45 degrees
    if (std::abs(cp.m_normalWorldOnB.y()) < kSteep) cp.m_combinedFriction = 0;
    return true;
}
}  // namespace

// Bullet's world, stepping only what can move. Static colliders never move by themselves (moved by
// hand, their bounds are taken in at once), and a body without a solid part (a far traffic car on its
// lane) has nothing to meet: neither has its bounds taken in every step. Kinematic bodies' velocities
// come from the list of bodies rather than a walk over every collision object.
struct PhysicsWorld::Dynamics : btDiscreteDynamicsWorld {
    const std::vector<Rigidbody*>& bodies;
    Dynamics(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c,
             const std::vector<Rigidbody*>& all)
        : btDiscreteDynamicsWorld(d, b, s, c), bodies(all) {}

    // A body with a solid part. (Bullet calls a kinematic body without mass static too.)
    static bool has_extent(const btCollisionObject* o) {
        return o->getUserIndex() != kTagBody || !static_cast<const Rigidbody*>(o->getUserPointer())->solids_.empty();
    }
    static bool may_move(const btCollisionObject* o) {
        switch (o->getUserIndex()) {
            case kTagBody: return has_extent(o);
            case kTagCollider: return static_cast<const Collider*>(o->getUserPointer())->body_ != nullptr;
            default: return true;
        }
    }
    void updateAabbs() override {
        // In the order of the collision objects, as Bullet's own walk takes them: pairs are found in
        // the same order.
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            if (o->isActive() && may_move(o)) updateSingleAabb(o);
        }
    }
    void saveKinematicState(btScalar dt) override {
        for (Rigidbody* b : bodies) {
            btRigidBody* rb = b->bt_body_.get();
            if (rb->isKinematicObject() && rb->getActivationState() != ISLAND_SLEEPING) rb->saveKinematicState(dt);
        }
    }
};

// --- life of the world -------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : s_(std::make_unique<State>()) {
    s_->keep_spare_pairs(256);
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<PhysicsDispatcher>(config_.get(), this);
    dispatcher_->setNearCallback(near_callback);
    gContactAddedCallback = contact_added;
    broadphase_ = std::make_unique<PhysicsBroadphase>();
    broadphase_->getOverlappingPairCache()->setOverlapFilterCallback(&s_->filter);
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<Dynamics>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get(), bodies_);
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
        std::vector<Collider*> parts;
        parts.swap(b->solids_);
        b->clear_compound();
        b->retired_shapes_.clear();
        for (Collider* c : parts) c->solid_index_ = SIZE_MAX;
        for (Collider* c : parts) {
            unplace_collider(c);
            c->world_ = nullptr;
            c->id_ = 0;
        }
        b->vehicle_.reset();
        b->spare_vehicle_.reset();
        b->parked_bt_body_.reset();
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

void PhysicsWorld::place_collider(Collider* c) {
    Transform* t = c->transform();
    c->body_ = find_body(c);
    const bool shaped = c->build_shape(abs_scale(t));
    Rigidbody* b = c->body_;
    if (shaped && b && !c->is_trigger_) {
        Mat4 chain;
        Quat rot;
        chain_to(t, b->transform(), chain, rot);
        c->synced_ = chain;
        c->body_pos_ = glm::abs(b->transform()->lossy_scale()) * Vec3(chain * Vec4(c->center_, 1));
        c->body_rot_ = normalized(rot);
        c->solid_index_ = b->solids_.size();
        b->solids_.push_back(c);
        // Taken in at the next query, step or look at the body: a thousand parts arriving one by one
        // cost one rebuild of the body's shape, not a thousand.
        ask_mass_update(b);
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
    obj->setFriction(c->friction_);
    int flags = c->is_trigger_ ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    flags |= b ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c->slides_on_walls_) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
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
    } else if (b && c->solid_index_ < b->solids_.size() && b->solids_[c->solid_index_] == c) {
        // As parts arrive, so they leave: the shape is rebuilt once, at the next query, step or look at
        // the body, and until then it holds the part's shape.
        Collider* last = b->solids_.back();
        b->solids_[c->solid_index_] = last;
        last->solid_index_ = c->solid_index_;
        b->solids_.pop_back();
        if (c->bt_shape_) b->retired_shapes_.push_back(std::move(c->bt_shape_));
        ask_mass_update(b);
    }
    c->solid_index_ = SIZE_MAX;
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

void PhysicsWorld::refresh_aabb(btCollisionObject* o) {
    if (o->getBroadphaseHandle() && Dynamics::has_extent(o)) world_->updateSingleAabb(o);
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

void PhysicsWorld::settle_masses() {
    for (size_t i = 0; i < mass_pending_.size(); ++i)
        if (mass_pending_[i]->mass_pending_) update_mass(mass_pending_[i]);
    mass_pending_.clear();
}

void PhysicsWorld::settle(const Rigidbody* b) {
    if (b->mass_pending_) update_mass(const_cast<Rigidbody*>(b));
}

void PhysicsWorld::ask_mass_update(Rigidbody* b) {
    if (b->mass_pending_) return;
    b->mass_pending_ = true;
    mass_pending_.push_back(b);
}

void PhysicsWorld::update_mass(Rigidbody* b) {
    b->mass_pending_ = false;
    ++body_shape_builds_;
    const bool com_moved = b->rebuild_mass();
    b->retired_shapes_.clear();
    b->apply_gravity(gravity_);

    // The object stays where it is; the body's origin follows the centre of mass.
    const Transform* t = b->transform();
    set_body_pose(b, t->position(), t->rotation(), false);
    b->bt_body_->setInterpolationWorldTransform(b->bt_body_->getCenterOfMassTransform());
    // A body that lost its last part keeps the bounds it has now until it gets one again: a point, so
    // that it holds no pairs with what stood around its old shape.
    if (b->solids_.empty() && b->bt_body_->getBroadphaseHandle()) world_->updateSingleAabb(b->bt_body_.get());
    if (com_moved)
        for (Joint* j : joints_)
            if (j->own_body_ == b || j->other_body_ == b) j->dirty_ = true;
}

void PhysicsWorld::add_body(Rigidbody* b) {
    watch(b->transform(), nullptr, b);
    b->world_ = this;
    // A body back in the world (a car off its lane, a pedestrian come near) takes up its own empty shape.
    if (!b->compound_) b->compound_ = std::make_unique<btCompoundShape>(false);
    btRigidBody::btRigidBodyConstructionInfo info(b->mass_, nullptr, b->compound_.get());
    info.m_friction = Collider::kDefaultFriction;
    info.m_restitution = 0;
    info.m_linearSleepingThreshold = 0.1f;
    info.m_angularSleepingThreshold = 0.1f;
    if (btRigidBody* kept = b->parked_bt_body_.get()) {
        // Built again in its own storage, so that the spare vehicle still drives it.
        kept->~btRigidBody();
        new (kept) btRigidBody(info);
        b->bt_body_ = std::move(b->parked_bt_body_);
    } else {
        b->bt_body_ = std::make_unique<btRigidBody>(info);
    }
    btRigidBody* rb = b->bt_body_.get();
    rb->setUserPointer(b);
    rb->setUserIndex(kTagBody);
    rb->setDamping(0, 0);  // drag is applied before each step, in the game's own form
    if (b->is_kinematic_) rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b->list_index_ = bodies_.size();
    bodies_.push_back(b);
    if (!body_on_.contains(b->game_object())) {
        if (body_on_spare_.empty()) {
            body_on_.emplace(b->game_object(), b);
        } else {
            auto node = std::move(body_on_spare_.back());
            body_on_spare_.pop_back();
            node.key() = b->game_object();
            node.mapped() = b;
            body_on_.insert(std::move(node));
        }
    }
    b->synced_ = b->transform()->local_to_world_matrix();
    b->synced_scale_ = abs_scale(b->transform());
    update_mass(b);
    add_to_bullet(rb);
    refresh_aabb(rb);
    b->apply_gravity(gravity_);
    body_flags_changed(b);
    if (b->is_kinematic_) {
        rb->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        rb->setLinearVelocity(to_bt(b->velocity_));
        rb->setAngularVelocity(to_bt(b->angular_velocity_));
    }

    // Colliders and wheels below now move with this body.
    std::vector<Collider*> claim;
    claim.swap(parts_scratch_);
    claim.clear();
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
    claim.clear();
    parts_scratch_.swap(claim);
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
    retire_vehicle(b);  // kept with the parked body for when it comes back
    btRigidBody* rb = b->bt_body_.get();
    b->velocity_ = to_qn(rb->getLinearVelocity());
    b->angular_velocity_ = to_qn(rb->getAngularVelocity());

    if (b->mass_pending_) std::erase(mass_pending_, b);
    b->mass_pending_ = false;
    std::vector<Collider*> parts;
    parts.swap(parts_scratch_);
    parts.assign(b->solids_.begin(), b->solids_.end());
    parts.insert(parts.end(), b->triggers_.begin(), b->triggers_.end());
    // The parts leave all at once: the shape is emptied first, not rebuilt as each one goes.
    b->clear_compound();
    b->retired_shapes_.clear();
    for (Collider* c : b->solids_) c->solid_index_ = SIZE_MAX;
    b->solids_.clear();
    std::vector<WheelCollider*> wheels;
    wheels.swap(wheels_scratch_);
    wheels.assign(b->wheels_.begin(), b->wheels_.end());
    for (WheelCollider* w : wheels) {
        w->wheel_body_ = nullptr;
        w->wheel_index_ = -1;
        w->grounded_ = false;
    }
    b->wheels_.clear();
    for (Collider* c : parts) unplace_collider(c);
    unindex_body(b);
    world_->removeRigidBody(rb);
    b->parked_bt_body_ = std::move(b->bt_body_);  // the spare vehicle drives it when it is back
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
        body_on_spare_.push_back(body_on_.extract(it));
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
    parts.clear();
    parts_scratch_.swap(parts);
    wheels.clear();
    wheels_scratch_.swap(wheels);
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
    b->apply_gravity(gravity_);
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
    b->apply_gravity(gravity_);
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
    // Made with the body's first wheel (a car being set up), not at its first step on the wheels, which
    // may come in the middle of a drive: a car far from the player from the start.
    if (!b->vehicle_ && !b->spare_vehicle_ && b->bt_body_)
        b->spare_vehicle_ = std::make_unique<WheelVehicle>(*this, *b, std::vector<WheelCollider*>{});
}

void PhysicsWorld::retire_vehicle(Rigidbody* b) {
    if (!b->vehicle_) return;
    b->vehicle_->detach();
    b->spare_vehicle_ = std::move(b->vehicle_);
}

void PhysicsWorld::remove_wheel(WheelCollider* w) {
    if (Rigidbody* b = w->wheel_body_) {
        std::erase(b->wheels_, w);
        b->vehicle_dirty_ = true;
        retire_vehicle(b);  // it holds the wheel; built again at the next step
    }
    w->wheel_body_ = nullptr;
    w->wheel_index_ = -1;
    w->grounded_ = false;
}

// --- the step ----------------------------------------------------------------------------------

void PhysicsWorld::auto_sync() {
    settle_masses();
    if (auto_sync_) sync_if_changed();
    rebalance_trees();
}

void PhysicsWorld::sync_if_changed() {
    if (!stepping_ && !moved_.empty()) scan_transforms();
}

void PhysicsWorld::sync_transforms() {
    settle_masses();
    sync_if_changed();
}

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
    if (c) {
        c->watch_index_ = w.colliders.size();
        w.colliders.push_back(c);
    }
    if (b) w.bodies.push_back(b);
}

void PhysicsWorld::unwatch(Transform* t, Collider* c, Rigidbody* b) {
    if (t->watcher() != this) return;
    Watched& w = watched_[t->watch_slot()];
    // A thousand colliders on one object leave one by one: each must cost the same.
    if (c && c->watch_index_ < w.colliders.size() && w.colliders[c->watch_index_] == c) {
        Collider* last = w.colliders.back();
        w.colliders[c->watch_index_] = last;
        last->watch_index_ = c->watch_index_;
        w.colliders.pop_back();
        c->watch_index_ = SIZE_MAX;
    }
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
    settle(b);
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
            retire_vehicle(b);
            if (!b->wheels_.empty() && !b->is_kinematic_) {
                if (b->spare_vehicle_) {
                    b->vehicle_ = std::move(b->spare_vehicle_);
                    b->vehicle_->attach(b->wheels_);
                } else {
                    b->vehicle_ = std::make_unique<WheelVehicle>(*this, *b, b->wheels_);
                }
            }
        }
        if (b->is_kinematic_) {
            b->pre_step_velocity_ = to_qn(rb->getLinearVelocity());
            if (b->has_move_position_ || b->has_move_rotation_) {
                Vec3 pos;
                Quat rot;
                b->body_frame(pos, rot);
                if (b->has_move_position_) pos = b->move_position_;
                if (b->has_move_rotation_) rot = b->move_rotation_;
                // Bullet turns the move into the body's velocity for this step.
                rb->setCenterOfMassTransform(to_bt(pos + rot * b->com_frame_, rot));
            }
            continue;
        }
        // Suspension and tyre impulses go in before the step, like every other force, so that a car
        // at rest reads zero velocity after it.
        // A sleeping car's wheels are not cast: the step would take back all they push, and they
        // find the same ground until something wakes the car (driving or steering it does).
        if (b->vehicle_) {
            b->vehicle_->before_step(dt);
            if (rb->isActive()) b->vehicle_->updateVehicle(dt);
        }
        if (b->solids_.empty() && !b->warned_no_collider_) {
            b->warned_no_collider_ = true;
            log_warning("Rigidbody on '{}' has no collider; it touches nothing", b->object_name());
        }
        if (!rb->isActive()) {
            b->pre_step_velocity_ = Vec3(0);
            continue;
        }
        b->apply_drag(dt);
    }
    for (Joint* j : joints_)
        if (j->constraint_) j->before_step(dt);
}

void PhysicsWorld::fixed_step(float dt) {
    if (!(dt > 0)) return;
    step_dt_ = dt;
    settle_masses();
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
        b->body_frame(pos, rot);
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

}  // namespace qn
