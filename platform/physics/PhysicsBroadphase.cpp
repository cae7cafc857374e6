/*
 * Files proxies whose group has StaticFilter in statics_ and leaves all others to Bullet's own
 * sets in the base. Both kinds share one pair cache, so when a proxy is added or its stored bounds
 * change, it is tested against the other side's tree to find new pairs. Box and ray tests ask the
 * base first and then the static tree. The group bits decide which tree owns a proxy's leaf, so
 * they must not change while the proxy lives.
 */
#include "platform/physics/PhysicsBroadphase.hpp"

#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>

#include <new>

namespace qn {

namespace {

// Stage of a static proxy: outside the base's stages, so its staging never moves one.
constexpr int kStaticStage = btDbvtBroadphase::STAGECOUNT + 1;

// Turns each leaf met in a tree walk into a pair with `proxy`. Meeting the same leaf again later
// adds no second entry, since the cache keeps one per pair.
struct PairAdder : btDbvt::ICollide {
    btOverlappingPairCache* cache;
    btDbvtProxy* proxy;
    PairAdder(btOverlappingPairCache* c, btDbvtProxy* p) : cache(c), proxy(p) {}
    void Process(const btDbvtNode* leaf) override {
        auto* other = static_cast<btDbvtProxy*>(leaf->data);
        if (other != proxy) cache->addOverlappingPair(proxy, other);
    }
};

// Hands each overlapping leaf to a Bullet callback. The callback's return value is dropped, so
// returning false does not end the walk.
struct AabbVisitor : btDbvt::ICollide {
    btBroadphaseAabbCallback& callback;
    explicit AabbVisitor(btBroadphaseAabbCallback& c) : callback(c) {}
    void Process(const btDbvtNode* leaf) override { callback.process(static_cast<btDbvtProxy*>(leaf->data)); }
};

bool same_volume(const btDbvtVolume& a, const btDbvtVolume& b) { return a.Mins() == b.Mins() && a.Maxs() == b.Maxs(); }

}  // namespace

PhysicsBroadphase::PhysicsBroadphase() = default;

PhysicsBroadphase::~PhysicsBroadphase() = default;

btBroadphaseProxy* PhysicsBroadphase::createProxy(const btVector3& aabb_min, const btVector3& aabb_max, int shape_type,
                                                  void* user, int group, int mask, btDispatcher* dispatcher) {
    if (!(group & btBroadphaseProxy::StaticFilter)) {
        auto* proxy = static_cast<btDbvtProxy*>(
            btDbvtBroadphase::createProxy(aabb_min, aabb_max, shape_type, user, group, mask, dispatcher));
        // The base has paired the proxy only with its own sets, so the static tree is asked
        // separately.
        collide_with_statics(proxy);
        return proxy;
    }
    // Allocated by hand as a raw aligned block; destroyProxy() must undo it the same way, with an
    // explicit destructor call and btAlignedFree().
    void* mem = btAlignedAlloc(sizeof(btDbvtProxy), 16);
    auto* proxy = new (mem) btDbvtProxy(aabb_min, aabb_max, user, group, mask);
    proxy->stage = kStaticStage;
    // Drawn from the base's counter, so ids stay unique across both kinds; the pair cache finds
    // pairs by these ids.
    proxy->m_uniqueId = ++m_gid;
    proxy->leaf = statics_.insert(btDbvtVolume::FromMM(aabb_min, aabb_max), proxy);
    ++static_changes_;
    // Must follow the insert, because it reads the volume from proxy->leaf.
    collide_static(proxy);
    return proxy;
}

void PhysicsBroadphase::destroyProxy(btBroadphaseProxy* p, btDispatcher* dispatcher) {
    if (!is_static(p)) {
        btDbvtBroadphase::destroyProxy(p, dispatcher);
        return;
    }
    auto* proxy = static_cast<btDbvtProxy*>(p);
    statics_.remove(proxy->leaf);
    // Before the memory is freed, or the cache would keep pairs pointing at a dead proxy.
    m_paircache->removeOverlappingPairsContainingProxy(proxy, dispatcher);
    proxy->~btDbvtProxy();
    btAlignedFree(proxy);
    m_needcleanup = true;
}

void PhysicsBroadphase::setAabb(btBroadphaseProxy* p, const btVector3& aabb_min, const btVector3& aabb_max,
                                btDispatcher* dispatcher) {
    auto* proxy = static_cast<btDbvtProxy*>(p);
    if (!is_static(p)) {
        // The base finds new pairs among the moving sets whenever the leaf grows out of its margin or
        // changes set; the static tree then needs a look too.
        const btDbvtNode* leaf = proxy->leaf;
        // A copy, because the base may change the leaf's volume in place and leave nothing to
        // compare with.
        const btDbvtVolume before = leaf->volume;
        btDbvtBroadphase::setAabb(p, aabb_min, aabb_max, dispatcher);
        if (proxy->leaf != leaf || !same_volume(before, proxy->leaf->volume)) collide_with_statics(proxy);
        return;
    }
    btDbvtVolume v = btDbvtVolume::FromMM(aabb_min, aabb_max);
    proxy->m_aabbMin = aabb_min;
    proxy->m_aabbMax = aabb_max;
    // Unmoved bounds end here, with no tree update and no search for pairs.
    if (same_volume(v, proxy->leaf->volume)) return;
    statics_.update(proxy->leaf, v);
    ++static_changes_;
    // The search below only adds pairs. Those the collider has moved away from are dropped by the
    // base's cleanup, which this flag asks for.
    m_needcleanup = true;
    collide_static(proxy);
}

// Walks both of the base's sets, since it files proxies that have stayed put for a while apart
// from those updated lately, and a static collider must meet either kind.
void PhysicsBroadphase::collide_static(btDbvtProxy* proxy) {
    PairAdder adder(m_paircache, proxy);
    for (btDbvt& set : m_sets)
        if (set.m_root) set.collideTV(set.m_root, proxy->leaf->volume, adder);
}

void PhysicsBroadphase::collide_with_statics(btDbvtProxy* proxy) {
    if (!statics_.m_root) return;
    PairAdder adder(m_paircache, proxy);
    statics_.collideTV(statics_.m_root, proxy->leaf->volume, adder);
}

void PhysicsBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
    // Keep the static tree in shape a little at a time, as the base does with its own sets.
    if (static_changes_ > 0 && statics_.m_root) {
        // Three changes give four passes. Removals are not counted, and without changes the tree
        // is left alone.
        statics_.optimizeIncremental(1 + static_changes_);
        static_changes_ = 0;
    }
}

void PhysicsBroadphase::moving_aabb_test(const btVector3& aabb_min, const btVector3& aabb_max,
                                         btBroadphaseAabbCallback& callback) {
    // The qualified call bypasses the override below, which would add the static tree.
    // wake_around() uses this to reach bodies without visiting static colliders.
    btDbvtBroadphase::aabbTest(aabb_min, aabb_max, callback);
}

void PhysicsBroadphase::aabbTest(const btVector3& aabb_min, const btVector3& aabb_max, btBroadphaseAabbCallback& callback) {
    btDbvtBroadphase::aabbTest(aabb_min, aabb_max, callback);
    if (!statics_.m_root) return;
    AabbVisitor visitor(callback);
    statics_.collideTV(statics_.m_root, btDbvtVolume::FromMM(aabb_min, aabb_max), visitor);
}

void PhysicsBroadphase::rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                                const btVector3& aabb_min, const btVector3& aabb_max) {
    btDbvtBroadphase::rayTest(from, to, callback, aabb_min, aabb_max);
    if (!statics_.m_root) return;
    // Rays through Bullet are not used by the game's queries; a box around the ray is close enough.
    btVector3 lo = from, hi = from;
    // Sorted per component, so the ray may run either way: (0, 5, 0) to (4, 1, 0) gives the box
    // (0, 1, 0) to (4, 5, 0). The extents passed in then widen it, and the callback may receive
    // proxies the ray itself misses.
    lo.setMin(to);
    hi.setMax(to);
    AabbVisitor visitor(callback);
    statics_.collideTV(statics_.m_root, btDbvtVolume::FromMM(lo + aabb_min, hi + aabb_max), visitor);
}

void PhysicsBroadphase::getBroadphaseAabb(btVector3& aabb_min, btVector3& aabb_max) const {
    btDbvtBroadphase::getBroadphaseAabb(aabb_min, aabb_max);
    if (!statics_.m_root) return;
    // The root's volume encloses every static leaf, so no walk is needed.
    aabb_min.setMin(statics_.m_root->volume.Mins());
    aabb_max.setMax(statics_.m_root->volume.Maxs());
}

}  // namespace qn
