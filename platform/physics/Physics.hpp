#pragma once
// The game's entry to the physics of the current App: queries, gravity, the layer matrix.
// Casts and rays default to every layer but "Ignore Raycast" (2); overlaps default to every layer.
// A cast reports neither the colliders it starts inside nor those it overlaps at its start; queries hit
// triggers unless told not to (or unless queries_hit_triggers is off).
#include "platform/physics/PhysicsTypes.hpp"

#include <limits>
#include <span>
#include <vector>

namespace qn {

class PhysicsWorld;

struct Physics {
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
    static constexpr int kAllLayers = -1;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static PhysicsWorld& world();

    static Vec3 gravity();
    static void set_gravity(Vec3 g);
    static bool queries_hit_triggers();
    static void set_queries_hit_triggers(bool on);
    static bool auto_sync_transforms();
    static void set_auto_sync_transforms(bool on);
    static int default_raycast_layers() { return kDefaultRaycastLayers; }

    static void IgnoreLayerCollision(int layer_a, int layer_b, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer_a, int layer_b);
    static void SyncTransforms();

    static bool Raycast(Vec3 origin, Vec3 direction, float max_distance = kInfinity,
                        int layer_mask = kDefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float max_distance = kInfinity,
                        int layer_mask = kDefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // Every collider the ray meets, nearest first.
    static std::vector<RaycastHit> RaycastAll(Vec3 origin, Vec3 direction, float max_distance = kInfinity,
                                              int layer_mask = kDefaultRaycastLayers,
                                              QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // The same into `hits` (emptied first), so that a caller casting every frame can keep its list.
    static void RaycastAll(Vec3 origin, Vec3 direction, float max_distance, int layer_mask, QueryTriggerInteraction q,
                           std::vector<RaycastHit>& hits);
    static bool Linecast(Vec3 start, Vec3 end, int layer_mask = kDefaultRaycastLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool Linecast(Vec3 start, Vec3 end, RaycastHit& hit, int layer_mask = kDefaultRaycastLayers,
                         QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float max_distance = kInfinity,
                           int layer_mask = kDefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool BoxCast(Vec3 center, Vec3 half_extents, Vec3 direction, RaycastHit& hit,
                        Quat orientation = Quat(1, 0, 0, 0), float max_distance = kInfinity,
                        int layer_mask = kDefaultRaycastLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

    static std::vector<Collider*> OverlapSphere(Vec3 position, float radius, int layer_mask = kAllLayers,
                                                QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    // Fills the caller's buffer (as many as fit) and returns how many it wrote; the rest is untouched.
    static int OverlapSphereNonAlloc(Vec3 position, float radius, std::span<Ref<Collider>> results,
                                     int layer_mask = kAllLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static std::vector<Collider*> OverlapBox(Vec3 center, Vec3 half_extents, Quat orientation = Quat(1, 0, 0, 0),
                                             int layer_mask = kAllLayers,
                                             QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static int OverlapBoxNonAlloc(Vec3 center, Vec3 half_extents, std::span<Ref<Collider>> results,
                                  Quat orientation = Quat(1, 0, 0, 0), int layer_mask = kAllLayers,
                                  QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
    static bool CheckSphere(Vec3 position, float radius, int layer_mask = kDefaultRaycastLayers,
                            QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
};

}  // namespace qn
