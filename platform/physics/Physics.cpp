/*
 * Forwards static physics calls to the PhysicsWorld of whichever App is current, looked up anew on
 * each call. Little is done here beyond shaping arguments and results: a line becomes a ray with a
 * limited reach, and overlaps are returned as a new vector, copied into the caller's span or
 * reduced to a yes or no. The last two gather into lists kept per thread, which hold on to their
 * room between calls.
 */
#include "platform/physics/Physics.hpp"

#include "platform/physics/Collider.hpp"

#include "platform/engine/App.hpp"
#include "platform/physics/PhysicsWorld.hpp"

#include <algorithm>

namespace qn {

PhysicsWorld& Physics::world() { return App::current().service<PhysicsWorld>(); }

Vec3 Physics::gravity() { return world().gravity(); }
void Physics::set_gravity(Vec3 g) { world().set_gravity(g); }
bool Physics::queries_hit_triggers() { return world().queries_hit_triggers(); }
void Physics::set_queries_hit_triggers(bool on) { world().set_queries_hit_triggers(on); }
bool Physics::auto_sync_transforms() { return world().auto_sync_transforms(); }
void Physics::set_auto_sync_transforms(bool on) { world().set_auto_sync_transforms(on); }

// The matrix is symmetric: ignoring 3 against 8 sets bit 8 in row 3 and bit 3 in row 8. A layer
// outside 0 to 31 is refused with an error, and GetIgnoreLayerCollision answers false for it.
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) { world().ignore_layer_collision(a, b, ignore); }
bool Physics::GetIgnoreLayerCollision(int a, int b) { return world().layer_collision_ignored(a, b); }
// With auto sync off, a moved transform otherwise reaches the physics only at the next fixed step.
// During Bullet's own step this takes in no moved transforms.
void Physics::SyncTransforms() { world().sync_transforms(); }

bool Physics::Raycast(Vec3 origin, Vec3 direction, float max_distance, int layer_mask, QueryTriggerInteraction q) {
    return world().raycast(origin, direction, nullptr, max_distance, layer_mask, q);
}

bool Physics::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float max_distance, int layer_mask,
                      QueryTriggerInteraction q) {
    return world().raycast(origin, direction, &hit, max_distance, layer_mask, q);
}

std::vector<RaycastHit> Physics::RaycastAll(Vec3 origin, Vec3 direction, float max_distance, int layer_mask,
                                            QueryTriggerInteraction q) {
    return world().raycast_all(origin, direction, max_distance, layer_mask, q);
}

void Physics::RaycastAll(Vec3 origin, Vec3 direction, float max_distance, int layer_mask, QueryTriggerInteraction q,
                         std::vector<RaycastHit>& hits) {
    world().raycast_all(origin, direction, max_distance, layer_mask, q, hits);
}

bool Physics::Linecast(Vec3 start, Vec3 end, int layer_mask, QueryTriggerInteraction q) {
    // Filled and thrown away: the other overload needs somewhere to write.
    RaycastHit hit;
    return Linecast(start, end, hit, layer_mask, q);
}

bool Physics::Linecast(Vec3 start, Vec3 end, RaycastHit& hit, int layer_mask, QueryTriggerInteraction q) {
    // The direction goes in at full length and the reach separately: from (1, 0, 0) to (4, 4, 0)
    // they are (3, 4, 0) and 5. This relies on raycast() taking max_distance as a length, not as a
    // multiple of the direction.
    return world().raycast(start, end - start, &hit, distance(start, end), layer_mask, q);
}

bool Physics::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float max_distance, int layer_mask,
                         QueryTriggerInteraction q) {
    return world().sphere_cast(origin, radius, direction, &hit, max_distance, layer_mask, q);
}

bool Physics::BoxCast(Vec3 center, Vec3 half_extents, Vec3 direction, RaycastHit& hit, Quat orientation,
                      float max_distance, int layer_mask, QueryTriggerInteraction q) {
    return world().box_cast(center, half_extents, direction, &hit, orientation, max_distance, layer_mask, q);
}

std::vector<Collider*> Physics::OverlapSphere(Vec3 position, float radius, int layer_mask, QueryTriggerInteraction q) {
    // The caller gets plain pointers, not Refs, so the list must not be used after a collider in
    // it is destroyed.
    std::vector<Collider*> out;
    world().overlap_sphere(position, radius, layer_mask, q, out);
    return out;
}

namespace {
// Room for a crowded spot from the first query, so that a new high in play touches no heap.
std::vector<Collider*> found_list() {
    std::vector<Collider*> v;
    v.reserve(64);
    return v;
}

// Stops at the shorter of the two. With 5 found and room for 3, it writes the first 3 and returns
// 3, so a full buffer may mean that more were there. With 2 found, results[2] keeps its old value.
int copy_into(const std::vector<Collider*>& found, std::span<Ref<Collider>> results) {
    const size_t n = std::min(found.size(), results.size());
    for (size_t i = 0; i < n; ++i) results[i] = found[i];
    return static_cast<int>(n);
}
}  // namespace

int Physics::OverlapSphereNonAlloc(Vec3 position, float radius, std::span<Ref<Collider>> results, int layer_mask,
                                   QueryTriggerInteraction q) {
    // Made once per thread. clear() drops the last call's colliders but keeps the capacity, and
    // the results are copied out, so nothing outside refers to this list.
    thread_local std::vector<Collider*> found = found_list();
    found.clear();
    world().overlap_sphere(position, radius, layer_mask, q, found);
    return copy_into(found, results);
}

std::vector<Collider*> Physics::OverlapBox(Vec3 center, Vec3 half_extents, Quat orientation, int layer_mask,
                                           QueryTriggerInteraction q) {
    std::vector<Collider*> out;
    world().overlap_box(center, half_extents, orientation, layer_mask, q, out);
    return out;
}

int Physics::OverlapBoxNonAlloc(Vec3 center, Vec3 half_extents, std::span<Ref<Collider>> results, Quat orientation,
                                int layer_mask, QueryTriggerInteraction q) {
    // A list of its own, separate from the sphere query's.
    thread_local std::vector<Collider*> found = found_list();
    found.clear();
    world().overlap_box(center, half_extents, orientation, layer_mask, q, found);
    return copy_into(found, results);
}

// Gathers the whole overlap before testing for emptiness, so it costs as much as the list query.
// Its default mask leaves out layer 2, unlike OverlapSphere's, so the two can differ when called
// with defaults.
bool Physics::CheckSphere(Vec3 position, float radius, int layer_mask, QueryTriggerInteraction q) {
    thread_local std::vector<Collider*> found = found_list();
    found.clear();
    world().overlap_sphere(position, radius, layer_mask, q, found);
    return !found.empty();
}

}  // namespace qn
