// The world's queries: the trees they walk (static colliders, and what moves) and the casts and
// overlaps on them, exact to the shapes.
#include "platform/physics/PhysicsWorldState.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BulletConvert.hpp"
#include "platform/physics/WheelCollider.hpp"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace qn {

using namespace physics_detail;

// Visits the colliders behind broadphase proxies.
struct PhysicsWorld::QueryCandidates {
    // Calls f for what a leaf stands for. A body has one leaf for all its solids, so f gets every
    // part, including those the ray or box misses; visitors therefore do their own exact test.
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

// Puts a collider with a Bullet object of its own where queries look: the huge list, the moving
// tree if it belongs to a body, or else the static tree. unindex_own must undo this before body_
// changes, since both pick the tree by body_.
void PhysicsWorld::index_own(Collider* c) {
    if (!c->bt_object_) return;
    Vec3 center, ext;
    geom::aabb(c->geom_, center, ext);
    // Only the horizontal extents count, so a tall thin tower still goes into the tree, and a
    // body's trigger stays in the moving tree however large it is.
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
    // Without solids the box below would stay inverted and infinite, so the body gives up its leaf
    // instead.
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
    // A leaf that still holds the tight box is left alone even when it has become larger than
    // needed: that costs some extra candidates but misses none.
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
    // The number of passes grows with the additions: 5 new static colliders give 40.
    static_tree_->optimizeIncremental(8 * tree_changes_);
    tree_changes_ = 0;
}

// Front to back through both trees, skipping whatever lies beyond `limit`, which the visitor may
// shorten as it finds hits: a ray in a street stops searching at the first wall.
template <class F>
void PhysicsWorld::visit_ray(Vec3 from, Vec3 dir, const float& limit, Vec3 reach, F& f) {
    Vec3 inv;
    // A zero component becomes 1e18 in place of a division by zero. With bounds -1 and 1 on that
    // axis the interval is -1e18 to 1e18 and restricts nothing; with 2 and 3 it starts at 2e18,
    // which rejects the box for any shorter limit.
    for (int i = 0; i < 3; ++i) inv[i] = dir[i] == 0 ? 1e18f : 1 / dir[i];
    // Slab test. Growing the box by reach lets a moving sphere or box be treated as a point: from
    // x = 0 along +x, a box from 4 to 6 with reach 1 becomes 3 to 7 and is entered at t = 3. A
    // start inside gives t = 0.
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
    // The shared stack saves an allocation per query. A visit begun while another one is using it
    // falls back to a local vector, and only the visit that took the shared stack clears the flag.
    std::vector<Entry>& stack = s_->ray_stack_busy ? local : s_->ray_stack;
    const bool owner = !s_->ray_stack_busy;
    s_->ray_stack_busy = true;
    // Hits in the static tree have already shortened the limit when the moving tree's turn comes.
    for (btDbvt* tree : {static_tree_.get(), moving_tree_.get()}) {
        float t = 0;
        if (!tree->m_root || !entry(tree->m_root->volume, t)) continue;
        stack.clear();
        stack.emplace_back(tree->m_root, t);
        while (!stack.empty()) {
            const Entry e = stack.back();
            stack.pop_back();
            // The limit may have shrunk since this node was pushed.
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
    // Huge colliders have no leaf and come without a bounds test, which leaves the decision to the
    // visitor's exact test.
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

// --- queries -----------------------------------------------------------------------------------

bool PhysicsWorld::hit_triggers(QueryTriggerInteraction q) const {
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && queries_hit_triggers_);
}

bool PhysicsWorld::accepts(const Collider* c, uint32_t mask, bool triggers) const {
    if (c->geom_.kind == ShapeKind::None) return false;
    if (c->is_trigger_ && !triggers) return false;
    // The mask is unsigned, so -1 means all 32 layers. For layer 3, mask 8 gives 8 >> 3 = 1 and is
    // accepted, while mask 4 gives 0.
    return (mask >> c->game_object()->layer()) & 1u;
}

namespace {
// The gate for the casts: input that is not a number and zero directions are logged and refused, a
// negative distance is refused silently. An infinite distance passes, as the callers cap it at
// kFar.
bool check_query(Vec3 origin, Vec3 dir, float max_distance, const char* what) {
    if (!all_finite(origin) || !all_finite(dir) || std::isnan(max_distance)) {
        log_error("Physics.{}: origin, direction or distance is not a number; nothing hit", what);
        return false;
    }
    // This is the squared length, so anything shorter than 1e-6 counts as zero; past this point
    // callers can normalise the direction.
    if (glm::dot(dir, dir) < 1e-12f) {
        log_warning("Physics.{}: the direction is zero; nothing hit", what);
        return false;
    }
    return max_distance >= 0;
}

void fill(RaycastHit& hit, Collider* c, const SweepResult& r) {
    hit.point = r.point;
    hit.normal = r.normal;
    // The casts use a unit direction, so the sweep parameter is the distance itself.
    hit.distance = r.t;
    hit.collider = c;
    hit.rigidbody = c->attached_rigidbody();
    // With a body attached, the hit names the body's transform and not that of the collider
    // struck.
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
            // visit_ray reads this same variable as its limit, so shrinking it cuts off whatever
            // part of the trees lies beyond the hit. On equal distances the first one found stays.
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
    // A caller that needs just yes or no passes null; on a miss hit isn't written.
    if (hit) fill(*hit, found, best_r);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::raycast_all(Vec3 origin, Vec3 direction, float max_distance, int layer_mask,
                                                  QueryTriggerInteraction q) {
    std::vector<RaycastHit> out;
    raycast_all(origin, direction, max_distance, layer_mask, q, out);
    return out;
}

void PhysicsWorld::raycast_all(Vec3 origin, Vec3 direction, float max_distance, int layer_mask,
                               QueryTriggerInteraction q, std::vector<RaycastHit>& out) {
    // Emptied before the checks, so a refused query doesn't leave old hits behind.
    out.clear();
    auto_sync();
    if (!check_query(origin, direction, max_distance, "RaycastAll")) return;
    const Vec3 d = glm::normalize(direction);
    // Stays constant, unlike best in raycast: hits further back are wanted too, so nothing may cut
    // the walk short.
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
    // Nearest first, ties in the order met. A ray meets a few colliders: sorted in place, since a
    // stable sort would take a buffer from the heap for every ray.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j].distance < out[j - 1].distance; --j) std::swap(out[j], out[j - 1]);
}

bool PhysicsWorld::sphere_cast(Vec3 origin, float radius, Vec3 direction, RaycastHit* hit, float max_distance,
                               int layer_mask, QueryTriggerInteraction q) {
    auto_sync();
    if (!check_query(origin, direction, max_distance, "SphereCast")) return false;
    // Written as a negation so that NaN is refused too.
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
        // The start test uses a sphere smaller by kStartOverlap, so a sphere that merely touches a
        // surface, such as one resting on the ground, can still hit it.
        if (geom::sphere_overlaps(c->geom_, origin, radius - kStartOverlap)) return;
        SweepResult r;
        if (geom::sphere_sweep(c->geom_, origin, radius, d, best, r) && (!found || r.t < best_r.t)) {
            found = c;
            best_r = r;
            best = r.t;
        }
    };
    // The radius widens the tree's boxes on all axes, or a collider that the sphere grazes off its
    // centre line would be culled.
    visit_ray(origin, d, best, Vec3(radius), visit);
    if (!found) return false;
    if (hit) fill(*hit, found, best_r);
    return true;
}

namespace {
// Signed distance between a box and a capsule (through the capsule's segment, which is exact).
bool box_capsule_distance(const QueryBox& box, const ShapeGeom& cap, float& dist, Vec3& normal, Vec3& point) {
    btBoxShape b(to_bt(box.half));
    // No margin, so the solver sees the box at its exact size.
    b.setMargin(0);
    std::unique_ptr<btConvexShape> seg;
    // Bullet wants the full length between the cap centres, so a half_height of 0.5 gives 1. An
    // axis other than 0 or 2 means y.
    const float h = 2 * cap.half_height;
    if (cap.axis == 0) seg = std::make_unique<btCapsuleShapeX>(cap.radius, h);
    else if (cap.axis == 2) seg = std::make_unique<btCapsuleShapeZ>(cap.radius, h);
    else seg = std::make_unique<btCapsuleShape>(cap.radius, h);
    btGjkEpaSolver2::sResults res;
    if (!btGjkEpaSolver2::SignedDistance(&b, to_bt(box.center, box.rot), seg.get(), to_bt(cap.pos, cap.rot),
                                         btVector3(1, 0, 0), res))
        return false;
    // The solver measures to the segment, so the radius comes off afterwards: a segment 0.8 away
    // with radius 0.3 leaves a gap of 0.5, and one 0.2 away gives -0.1, an overlap.
    dist = res.distance - cap.radius;
    // witnesses[0] on the box, [1] on the segment.
    normal = normalized(to_qn(res.witnesses[0] - res.witnesses[1]));
    // With the segment inside the box the witnesses change sides; turning the difference round
    // keeps the normal pointing from the capsule towards the box.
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
    // Used for the start test alone, so that a box just touching a surface isn't taken as starting
    // inside it.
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
            // The same slack for capsules: deeper than kStartOverlap counts as overlapping at the
            // start. A failed distance query drops the collider.
            if (!box_capsule_distance(box, c->geom_, dist, n, p) || dist < -kStartOverlap) return;
            float t = 0;
            // d has unit length, so a step of dist can't jump past the capsule. If the gap closes
            // at half the speed, a starting gap of 1 gives t = 1, 1.5, 1.75 and so on. A gap of
            // 1e-4 or less from the start skips the loop and hits at t = 0.
            for (int iter = 0; iter < 48 && dist > 1e-4f; ++iter) {
                t += dist;
                if (t > best) return;
                QueryBox moved = box;
                moved.center = center + d * t;
                if (!box_capsule_distance(moved, c->geom_, dist, n, p)) return;
            }
            // The loop aims at 1e-4, but a slow approach cut off after 48 rounds still counts if
            // the gap is within 1e-3.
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
    // A temporary shape, made just to get the turned box's extents along the world axes: half
    // extents of 1 turned 45 degrees about y give about (1.41, 1, 1.41). Its position isn't set,
    // since only ext is used.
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
    // Radius 0 is allowed, unlike in sphere_cast. Results are appended to out, which isn't
    // emptied, not even on this early return, so several overlaps can be collected in one list.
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
    // Zero extents pass, so the box may be flat. As in overlap_sphere, results are appended.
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
            // Touching counts as overlap; if the solver fails, the collider is left out.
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

// Casts from one end of the segment to the other. Unlike the public queries it doesn't sync
// transforms first, so it sees the trees as they stand.
bool PhysicsWorld::vehicle_ray(const Rigidbody* body, Vec3 from, Vec3 to, RaycastHit& hit) {
    const Vec3 seg = to - from;
    const float len = glm::length(seg);
    // Also refuses a NaN length, and guards the division below.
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

void PhysicsWorld::vehicle_candidates(const Rigidbody* body, Vec3 lo, Vec3 hi, std::vector<Collider*>& out) {
    out.clear();
    if (!all_finite(lo) || !all_finite(hi)) return;
    const int layer = body->game_object()->layer();
    auto visit = [&](Collider* c) {
        // The same conditions as in vehicle_ray above. The two must stay in step, because the
        // overload that takes candidates tests nothing but geometry.
        if (c->body_ == body || c->is_trigger_ || c->geom_.kind == ShapeKind::None) return;
        if (layer_collision_ignored(layer, c->game_object()->layer())) return;
        if (c->body_ && !c->body_->detect_collisions_) return;
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    };
    visit_box(lo, hi, visit);
}

// Relies on vehicle_candidates having filtered the list, and on its box having enclosed the whole
// segment, or hits are missed. The list holds plain pointers, so it has to be used before any of
// its colliders goes away.
bool PhysicsWorld::vehicle_ray(const std::vector<Collider*>& candidates, Vec3 from, Vec3 to, RaycastHit& hit) {
    const Vec3 seg = to - from;
    const float len = glm::length(seg);
    if (!(len > 0) || !all_finite(from)) return false;
    const Vec3 d = seg / len;
    float best = len;
    SweepResult best_r;
    Collider* found = nullptr;
    for (Collider* c : candidates) {
        if (geom::contains(c->geom_, from)) continue;
        SweepResult r;
        if (geom::ray(c->geom_, from, d, best, r) && (!found || r.t < best_r.t)) {
            found = c;
            best_r = r;
            best = r.t;
        }
    }
    if (!found) return false;
    fill(hit, found, best_r);
    return true;
}

void PhysicsWorld::collect_static_shapes(int layer_mask, std::vector<StaticShape>& out) {
    auto_sync();
    const uint32_t mask = static_cast<uint32_t>(layer_mask);
    // Goes through own_ and not the trees, so huge colliders need no special case. Entries are
    // appended to out without emptying it.
    for (Collider* c : own_) {
        if (c->body_ || c->is_trigger_ || c->geom_.kind == ShapeKind::None) continue;
        const int layer = c->game_object()->layer();
        if (!((mask >> layer) & 1u)) continue;
        // The geometry is copied, so an entry keeps the shape as of now even if the collider moves
        // later; the collider pointer isn't owned.
        out.push_back({c, layer, c->geom_});
    }
}
}  // namespace qn
