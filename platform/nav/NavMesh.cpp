/*
 * Checks the arguments of navigation queries and forwards them to the current app's NavMeshWorld
 * service. Results are reset before anything can fail, so a caller's reused object keeps no stale
 * data.
 */
#include "platform/nav/NavMesh.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavMeshWorld.hpp"

#include <cmath>

namespace qn {
namespace {

// Never creates the service: a query may run inside another service's frame hook.
const NavMeshWorld* world() {
    // Null when there is no app or no such service; each caller must test for it.
    App* app = App::current_or_null();
    return app ? app->find_service<NavMeshWorld>() : nullptr;
}

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

bool NavMesh::SamplePosition(Vec3 source, NavMeshHit& hit, float max_distance, int area_mask) {
    hit = NavMeshHit{};
    if (!finite(source) || !std::isfinite(max_distance)) {
        log_warning("NavMesh.SamplePosition: source ({}, {}, {}) or distance {} is not finite", source.x, source.y,
                    source.z, max_distance);
        return false;
    }
    // Set only after the finite check, so a rejected source leaves the position at zero rather
    // than copying NaN.
    hit.position = source;
    const NavMeshWorld* w = world();
    return w && w->sample_position(source, hit, max_distance, area_mask);
}

bool NavMesh::CalculatePath(Vec3 source, Vec3 target, int area_mask, NavMeshPath& path) {
    // Also sets the status to Invalid, which is what an early failure leaves behind.
    path.ClearCorners();
    if (!finite(source) || !finite(target)) {
        log_warning("NavMesh.CalculatePath: an end is not finite");
        return false;
    }
    const NavMeshWorld* w = world();
    return w && w->calculate_path(source, target, area_mask, path);
}

NavMeshTriangulation NavMesh::CalculateTriangulation() {
    const NavMeshWorld* w = world();
    return w ? w->triangulation() : NavMeshTriangulation{};
}

}  // namespace qn
