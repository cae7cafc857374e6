#pragma once
// Bullet's tree broadphase with static colliders kept in a tree of their own. Two static colliders
// never meet, so a static collider is only ever tested against what moves: adding, moving or removing
// one costs the bodies near it, never the other static colliders around it (thousands of colliders on
// one object, or a dense block of buildings, stay linear).
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

namespace qn {

class PhysicsBroadphase : public btDbvtBroadphase {
 public:
    PhysicsBroadphase();
    ~PhysicsBroadphase() override;

    btBroadphaseProxy* createProxy(const btVector3& aabb_min, const btVector3& aabb_max, int shape_type,
                                   void* user, int group, int mask, btDispatcher* dispatcher) override;
    void destroyProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher) override;
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabb_min, const btVector3& aabb_max,
                 btDispatcher* dispatcher) override;
    void aabbTest(const btVector3& aabb_min, const btVector3& aabb_max, btBroadphaseAabbCallback& callback) override;
    void rayTest(const btVector3& from, const btVector3& to, btBroadphaseRayCallback& callback,
                 const btVector3& aabb_min, const btVector3& aabb_max) override;
    void getBroadphaseAabb(btVector3& aabb_min, btVector3& aabb_max) const override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;

    // Only what moves (bodies and their triggers, asleep or awake).
    void moving_aabb_test(const btVector3& aabb_min, const btVector3& aabb_max, btBroadphaseAabbCallback& callback);


 private:
    static bool is_static(const btBroadphaseProxy* p) { return p->m_collisionFilterGroup & btBroadphaseProxy::StaticFilter; }
    // Pairs of `proxy` with what overlaps it: the moving sets for a static proxy, the static tree for
    // a moving one.
    void collide_static(btDbvtProxy* proxy);
    void collide_with_statics(btDbvtProxy* proxy);

    btDbvt statics_;
    int static_changes_ = 0;  // static leaves added or moved since the tree was last tidied
};

}  // namespace qn
