#pragma once
// Queries on the scene's navigation mesh. With no mesh every query fails (false, or nothing).
#include "platform/math/Math.hpp"
#include "platform/nav/NavMeshBuildSettings.hpp"

#include <vector>

namespace qn {

struct NavMeshHit {
    Vec3 position{0.0f};
    float distance = 0.0f;
    int mask = 0;  // the area bit of the polygon hit
    bool hit = false;
};

enum class NavMeshPathStatus { Complete = 0, Partial = 1, Invalid = 2 };

struct NavMeshPath {
    std::vector<Vec3> corners;
    NavMeshPathStatus status = NavMeshPathStatus::Invalid;
    void ClearCorners() { corners.clear(); status = NavMeshPathStatus::Invalid; }
};

// The mesh's polygons as triangles: three indices per triangle, one area per triangle.
struct NavMeshTriangulation {
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    std::vector<int> areas;
};

class NavMesh {
 public:
    static constexpr int AllAreas = kNavAllAreas;

    // The nearest point of the mesh within `max_distance` of `source`, on polygons whose area bit is in
    // `area_mask`. A miss leaves `hit.position` at `source` and `hit.distance` at 0.
    static bool SamplePosition(Vec3 source, NavMeshHit& hit, float max_distance, int area_mask);
    // Straight-line corners from the mesh point under `source` toward `target`; false when either end
    // is off the mesh or no path exists. A target cut off from the source gives a partial path to the
    // nearest point reachable.
    static bool CalculatePath(Vec3 source, Vec3 target, int area_mask, NavMeshPath& path);
    static NavMeshTriangulation CalculateTriangulation();
};

}  // namespace qn
