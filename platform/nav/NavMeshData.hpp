#pragma once
// A built navigation mesh: the tiled polygon mesh and what it was built for.
#include "platform/math/Math.hpp"
#include "platform/nav/NavMeshBuildSettings.hpp"

#include <memory>

class dtNavMesh;

namespace qn {

class NavMeshData {
 public:
    NavMeshData(dtNavMesh* mesh, const NavMeshBuildSettings& settings, Vec3 bounds_min, Vec3 bounds_max);
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;

    dtNavMesh* mesh() const { return mesh_; }
    const NavMeshBuildSettings& settings() const { return settings_; }
    // The box of the source geometry the mesh was built over.
    Vec3 bounds_min() const { return bounds_min_; }
    Vec3 bounds_max() const { return bounds_max_; }
    int tile_count() const;
    int polygon_count() const;

 private:
    dtNavMesh* mesh_;
    NavMeshBuildSettings settings_;
    Vec3 bounds_min_;
    Vec3 bounds_max_;
};

}  // namespace qn
