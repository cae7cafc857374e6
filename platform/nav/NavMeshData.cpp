/*
 * Owns a built Detour mesh until destruction, and counts its tiles and polygons by walking the
 * mesh's tile slots.
 */
#include "platform/nav/NavMeshData.hpp"

#include <DetourNavMesh.h>

namespace qn {

NavMeshData::NavMeshData(dtNavMesh* mesh, const NavMeshBuildSettings& settings, Vec3 bounds_min, Vec3 bounds_max)
    : mesh_(mesh), settings_(settings), bounds_min_(bounds_min), bounds_max_(bounds_max) {}

NavMeshData::~NavMeshData() { dtFreeNavMesh(mesh_); }

int NavMeshData::tile_count() const {
    int n = 0;
    const dtNavMesh* m = mesh_;
    // getMaxTiles is the mesh's capacity, not its content: a slot without a header holds no tile
    // and adds nothing.
    for (int i = 0; i < m->getMaxTiles(); ++i)
        if (const dtMeshTile* t = m->getTile(i); t && t->header) ++n;
    return n;
}

int NavMeshData::polygon_count() const {
    int n = 0;
    const dtNavMesh* m = mesh_;
    for (int i = 0; i < m->getMaxTiles(); ++i)
        if (const dtMeshTile* t = m->getTile(i); t && t->header) n += t->header->polyCount;
    return n;
}

}  // namespace qn
