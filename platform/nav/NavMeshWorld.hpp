#pragma once
// The scene's one navigation mesh and the query object over it. Surfaces install what they build;
// agents and the NavMesh queries read it. A new mesh bumps the version, so agents placed on the old
// one re-place themselves.
#include "platform/engine/Service.hpp"
#include "platform/math/Math.hpp"
#include "platform/nav/NavMesh.hpp"
#include "platform/nav/NavMeshData.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class dtNavMeshQuery;

namespace qn {

class Object;

// A point on the mesh and the polygon it lies on.
struct NavPoint {
    uint32_t poly = 0;
    Vec3 position{0.0f};
};

class NavMeshWorld : public Service {
 public:
    // How far from a destination the nearest reachable point is looked for.
    static constexpr float kDestinationReach = 10.0f;
    static constexpr int kMaxPathPolygons = 2048;

    NavMeshWorld();
    ~NavMeshWorld() override;

    // Replaces the mesh (none clears it). `owner` only identifies who installed it.
    void set_mesh(std::unique_ptr<NavMeshData> data, const Object* owner = nullptr);
    void clear_mesh() { set_mesh(nullptr); }
    bool has_mesh() const { return data_ != nullptr; }
    const NavMeshData* data() const { return data_.get(); }
    const Object* owner() const { return owner_; }
    uint64_t version() const { return version_; }
    dtNavMeshQuery* query() const { return query_; }

    // The polygon under or nearest to `p` inside the box of these half extents (placement).
    bool nearest_point(Vec3 p, Vec3 half_extents, int area_mask, NavPoint& out) const;
    // The point of the mesh closest to `p` by straight distance, within `max_distance`.
    bool closest_point(Vec3 p, float max_distance, int area_mask, NavPoint& out, float& distance) const;
    // Polygons from `from` toward `to`; when `to` cannot be reached the path ends at the nearest point
    // that can (`partial`). `end` is where the path ends.
    bool find_path(const NavPoint& from, const NavPoint& to, int area_mask, std::vector<uint32_t>& polys,
                   Vec3& end, bool& partial) const;
    // Placement box for an agent of this size.
    Vec3 placement_extents(float radius, float height) const;

    bool sample_position(Vec3 source, NavMeshHit& hit, float max_distance, int area_mask) const;
    bool calculate_path(Vec3 source, Vec3 target, int area_mask, NavMeshPath& path) const;
    NavMeshTriangulation triangulation() const;

    void scene_unloading() override { clear_mesh(); }

 private:
    std::unique_ptr<NavMeshData> data_;
    dtNavMeshQuery* query_ = nullptr;
    const Object* owner_ = nullptr;
    uint64_t version_ = 1;
    // The last closest point asked for: walkers after one target (cops after the player) ask for the
    // same one when they plan in the same frame. A new mesh has a new version.
    struct Closest {
        uint64_t version = 0;
        Vec3 p{0.0f};
        float max_distance = 0;
        int area_mask = 0;
        bool found = false;
        NavPoint out;
        float distance = 0;
    };
    mutable Closest last_closest_;
};

}  // namespace qn
