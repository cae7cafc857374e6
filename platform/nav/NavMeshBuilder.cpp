/*
 * Builds a tiled Detour navigation mesh from a list of boxes. The settings are checked, the
 * sources become world-space boxes, and cell and tile sizes grow until the grid fits the limits;
 * each tile then goes through the Recast steps by itself. Worker threads only read the grid and
 * the boxes, take tile numbers from a shared counter and write to their own result slot. Logging
 * about tiles and adding them to the mesh wait until the workers have joined, and a tile's data
 * belongs to its result until the mesh accepts it.
 */
#include "platform/nav/NavMeshBuilder.hpp"

#include "platform/log/Log.hpp"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace qn {
namespace {

// Past these the build would take minutes and gigabytes: the voxels grow instead.
constexpr double kMaxCells = 64.0 * 1024 * 1024;
// 13 bits reach 8191, so this leaves a little room at the top.
constexpr double kMaxHeightCells = 8000;  // spans keep their heights in 13 bits
// Catches long thin strips that pass the area limit: two million cells by one is a small area but
// too long a side.
constexpr double kMaxCellsAlong = 1 << 20;
// 22 bits of a polygon reference are shared by the tile and the polygon index.
constexpr int kMaxTileBits = 12;
// At the 12-bit tile limit, 4096 tiles leave 10 bits, which is 1024 polygons a tile.
constexpr int kRefBits = 22;

// The unit cube's corners: bit 0 is x, bit 1 is y, bit 2 is z.
constexpr int kFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
// Two triangles per face in the order of kFaces, so face f owns triangles 2f and 2f + 1. make_box
// relies on this when it fills in the areas.
constexpr int kTris[36] = {
    0, 2, 6, 0, 6, 4,  1, 3, 7, 1, 7, 5,  0, 1, 5, 0, 5, 4,
    2, 3, 7, 2, 7, 6,  0, 1, 3, 0, 3, 2,  4, 5, 7, 4, 7, 6,
};

// One source made ready for Recast: corners in world space, one area per triangle, and the bounds
// used to sort boxes into tiles.
struct Box {
    float verts[8 * 3];
    unsigned char areas[12];
    Vec3 bmin, bmax;
    // For filling the inside: world to the box's own frame (the unit cube scaled by half * 2).
    Mat4 to_local{1.0f};
    Vec3 half{0.0f};
    // False when the transform has no finite inverse, as for a box flattened by its scale; such a
    // box gives only its triangles.
    bool solid = false;
    bool not_walkable = false;
};

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Recast's areas: 0 is nothing walkable, so a walkable area a is stored as a + 1.
unsigned char recast_area(int area) { return static_cast<unsigned char>(area + 1); }

// Returns false for a source with values that are not finite, which build skips and counts. An
// area out of range is no reason to skip: it is logged and built as walkable.
bool make_box(const NavMeshBuildSource& src, float walkable_cos, Box& out) {
    for (int c = 0; c < 4; ++c)
        if (!finite(Vec3(src.transform[c]))) return false;
    if (!finite(src.size)) return false;
    int area = src.area;
    if (area < 0 || area >= kNavAreaCount) {
        log_warning("Navigation mesh: area {} out of range 0..{}, built as walkable", area, kNavAreaCount - 1);
        area = kNavAreaWalkable;
    }
    // A negative size gives the same box as a positive one.
    const Vec3 half = glm::abs(src.size) * 0.5f;
    out.half = half;
    out.not_walkable = area == kNavAreaNotWalkable;
    out.to_local = glm::inverse(src.transform);
    out.solid = true;
    for (int c = 0; c < 4; ++c) out.solid = out.solid && finite(Vec3(out.to_local[c])) && std::isfinite(out.to_local[c].w);
    Vec3 world[8];
    for (int i = 0; i < 8; ++i) {
        // The bits of the index pick the signs: corner 5 is +x, -y, +z. kFaces and kTris count on
        // this numbering.
        Vec3 local((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z);
        world[i] = Vec3(src.transform * Vec4(local, 1.0f));
        if (!finite(world[i])) return false;
        std::memcpy(&out.verts[i * 3], &world[i].x, sizeof(float) * 3);
    }
    out.bmin = out.bmax = world[0];
    for (const Vec3& v : world) {
        out.bmin = glm::min(out.bmin, v);
        out.bmax = glm::max(out.bmax, v);
    }
    const Vec3 centre = (out.bmin + out.bmax) * 0.5f;
    for (int f = 0; f < 6; ++f) {
        Vec3 face_centre(0.0f);
        for (int k = 0; k < 4; ++k) face_centre += world[kFaces[f][k]] * 0.25f;
        for (int t = 0; t < 2; ++t) {
            const int* tri = &kTris[(f * 2 + t) * 3];
            Vec3 n = glm::cross(world[tri[1]] - world[tri[0]], world[tri[2]] - world[tri[0]]);
            // The winding depends on the transform (a mirror flips it): orient the normal outward.
            if (glm::dot(n, face_centre - centre) < 0) n = -n;
            const float len = glm::length(n);
            // n.y / len is the cosine of the face's slope. With a limit of 45 degrees it has to
            // exceed about 0.707: a face tilted by 30 degrees (0.866) is floor, one tilted by 50
            // (0.643) is not. The length test comes first so that a face without area never
            // divides by zero.
            const bool floor = len > 1e-12f && n.y / len > walkable_cos;
            // A face with the null area is still rasterised, so it blocks the way without being
            // walkable.
            out.areas[f * 2 + t] = (area != kNavAreaNotWalkable && floor) ? recast_area(area) : RC_NULL_AREA;
        }
    }
    return true;
}

// Keeps Recast's first error of a tile for the log, which is not ours to call from a worker.
class TileContext : public rcContext {
 public:
    // Logging stays enabled, since rcContext drops messages before doLog when it is off.
    TileContext() : rcContext(true) { enableTimer(false); }
    std::string error;

 protected:
    // Only the first error is kept, as later ones tend to follow from it. The length is clamped
    // because a negative one would turn into a huge size_t.
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_ERROR && error.empty()) error.assign(msg, static_cast<size_t>(std::max(len, 0)));
    }
};

// Triangles only give a box's shell, so a hollow box would have a floor inside it: fill each column
// the box covers (at the cell's centre) with a solid span below its surface.
void fill_box(rcContext& ctx, rcHeightfield& hf, const Box& b, int merge) {
    if (!b.solid) return;
    const float ics = 1.0f / hf.cs, ich = 1.0f / hf.ch;
    // The box's bounds in cells, cut to the heightfield, so a box that reaches past this tile
    // fills only the columns inside it.
    const int x0 = std::max(0, static_cast<int>(std::floor((b.bmin.x - hf.bmin[0]) * ics)));
    const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((b.bmax.x - hf.bmin[0]) * ics)));
    const int z0 = std::max(0, static_cast<int>(std::floor((b.bmin.z - hf.bmin[2]) * ics)));
    const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((b.bmax.z - hf.bmin[2]) * ics)));
    const Vec3 up = Vec3(b.to_local[1]);  // the vertical line's direction in the box's frame
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            // The column's line starts at world y = 0 and its direction is one unit of world y, so
            // t0 and t1 below are world heights as they stand.
            const Vec3 p(hf.bmin[0] + (x + 0.5f) * hf.cs, 0.0f, hf.bmin[2] + (z + 0.5f) * hf.cs);
            const Vec3 a = Vec3(b.to_local * Vec4(p, 1.0f));
            float t0 = -INFINITY, t1 = INFINITY;
            bool miss = false;
            for (int i = 0; i < 3 && !miss; ++i) {
                // The line runs parallel to this pair of faces, so dividing would blow up: it
                // either lies between them for its whole length or misses the box.
                if (std::abs(up[i]) < 1e-9f) {
                    miss = std::abs(a[i]) > b.half[i];
                    continue;
                }
                // Where the line enters and leaves this pair of faces; the overlap of all three
                // pairs is the part inside the box. For an upright box 2 high centred at y = 1, a
                // is -1 and half is 1 on that axis, which gives 0 to 2.
                float u = (-b.half[i] - a[i]) / up[i], v = (b.half[i] - a[i]) / up[i];
                if (u > v) std::swap(u, v);
                t0 = std::max(t0, u);
                t1 = std::min(t1, v);
            }
            if (miss || !(t0 < t1) || !std::isfinite(t0) || !std::isfinite(t1)) continue;
            // Both ends round down, while Recast rounds the top of a surface up, so the fill stays
            // below it. With cells 0.1 high and a top 0.25 above the grid's floor, the fill ends
            // at cell 2 and the surface at 3.
            const float lo = std::clamp(std::floor((t0 - hf.bmin[1]) * ich), 0.0f, float(RC_SPAN_MAX_HEIGHT));
            const float hi = std::clamp(std::floor((t1 - hf.bmin[1]) * ich), 0.0f, float(RC_SPAN_MAX_HEIGHT));
            if (hi <= lo) continue;
            // The fill itself is not walkable; the triangles rasterised after it bring the
            // walkable top.
            rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(lo), static_cast<unsigned short>(hi), RC_NULL_AREA,
                      merge);
        }
    }
}

// Recast and Detour objects come from their libraries' own allocators, so each needs its matching
// free function. As unique_ptr deleters these also cover the early returns in build_tile.
struct HeightfieldFree { void operator()(rcHeightfield* p) const { rcFreeHeightField(p); } };
struct CompactFree { void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); } };
struct ContoursFree { void operator()(rcContourSet* p) const { rcFreeContourSet(p); } };
struct PolyMeshFree { void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); } };
struct DetailFree { void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); } };
struct NavMeshFree { void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); } };

// What the workers share. It is complete before the first thread starts and only read afterwards,
// so it needs no lock.
struct Grid {
    NavMeshBuildSettings s;
    Vec3 bmin, bmax;
    int tiles_x = 0, tiles_z = 0;
    float tile_width = 0;
    int border = 0;  // cells
    int max_polys = 0;
};

// Three outcomes: data for a built tile, an error text for a failed one, or neither for a tile
// with nothing walkable. data comes from Detour's allocator and has to be given to the mesh or
// freed with dtFree.
struct TileResult {
    unsigned char* data = nullptr;
    int size = 0;
    std::string error;
};

// Runs on a worker thread, so it reports through the result and logs nothing itself.
TileResult build_tile(const Grid& g, int tx, int tz, const std::vector<Box>& boxes, const std::vector<int>& mine) {
    TileResult r;
    if (mine.empty()) return r;
    TileContext ctx;
    const NavMeshBuildSettings& s = g.s;

    rcConfig cfg{};
    cfg.cs = s.cell_size;
    cfg.ch = s.cell_height;
    cfg.walkableSlopeAngle = s.max_slope;
    // Height and radius round up and the climb rounds down, so the voxels never allow more than
    // the agent can do. With the default settings that is 20 cells of headroom, 4 of climb and 3
    // of radius.
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agent_height / cfg.ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.step_height / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agent_radius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.tileSize = s.tile_size;
    cfg.borderSize = g.border;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    // The bounds reach past the tile by the border on each side, so that neighbouring tiles see
    // the same geometry along their shared edge. A 64-cell tile with a border of 6 is 76 cells
    // wide.
    cfg.bmin[0] = g.bmin.x + tx * g.tile_width - cfg.borderSize * cfg.cs;
    // The same floor and ceiling for all tiles, so that their voxel heights line up.
    cfg.bmin[1] = g.bmin.y;
    cfg.bmin[2] = g.bmin.z + tz * g.tile_width - cfg.borderSize * cfg.cs;
    cfg.bmax[0] = g.bmin.x + (tx + 1) * g.tile_width + cfg.borderSize * cfg.cs;
    cfg.bmax[1] = g.bmax.y;
    cfg.bmax[2] = g.bmin.z + (tz + 1) * g.tile_width + cfg.borderSize * cfg.cs;

    auto fail = [&](const char* step) {
        r.error = std::string(step) + (ctx.error.empty() ? "" : ": " + ctx.error);
        return r;
    };

    std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("heightfield");
    // Where spans merge, Recast keeps the more walkable area: not-walkable boxes go last and merge without
    // that rule, so that they win over the floor they stand on.
    for (int pass = 0; pass < 2; ++pass) {
        const bool not_walkable = pass == 1;
        const int merge = not_walkable ? -1 : cfg.walkableClimb;
        for (int i : mine) {
            const Box& b = boxes[static_cast<size_t>(i)];
            if (b.not_walkable != not_walkable) continue;
            // Goes before the box's own triangles, so that its walkable top is merged over the
            // fill and not under it.
            fill_box(ctx, *solid, b, merge);
            if (!rcRasterizeTriangles(&ctx, b.verts, 8, kTris, b.areas, 12, *solid, merge)) return fail("rasterising");
        }
    }
    // This filter can make spans walkable again, such as a low kerb, so it goes before the two
    // that take away ledges and places without headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("compact heightfield");
    // The later steps work on the compact form alone, so the memory is given back early; several
    // tiles may be building at once.
    solid.reset();
    // Pulls the walkable area back from walls and edges by the agent's radius, so that the agent's
    // centre can follow the mesh's border.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("erosion");
    // rcBuildRegions grows its regions from this field, so it has to come first.
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("distance field");
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return fail("regions");

    std::unique_ptr<rcContourSet, ContoursFree> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("contours");
    // Nothing walkable here is no failure: the result stays without data and without an error.
    if (cset->nconts == 0) return r;
    std::unique_ptr<rcPolyMesh, PolyMeshFree> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("polygons");
    if (pmesh->npolys == 0) return r;
    // A larger polygon index would not fit in the bits that the tile index leaves in a reference.
    if (pmesh->npolys > g.max_polys) {
        r.error = "too many polygons (" + std::to_string(pmesh->npolys) + ")";
        return r;
    }
    std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("detail mesh");
    chf.reset();
    cset.reset();

    // A polygon's flags carry its area as one bit, so that an area mask is the query filter.
    std::vector<unsigned short> flags(static_cast<size_t>(pmesh->npolys));
    for (int i = 0; i < pmesh->npolys; ++i) {
        // Undoes the shift of recast_area: area 3 was stored as 4, comes back as 3 and gets the
        // flag 8, the bit an area mask tests.
        int area = pmesh->areas[i] - 1;
        if (area < 0 || area >= kNavAreaCount) area = kNavAreaWalkable;
        pmesh->areas[i] = static_cast<unsigned char>(area);
        flags[static_cast<size_t>(i)] = static_cast<unsigned short>(1u << area);
    }

    dtNavMeshCreateParams p;
    // Detour reads every member, so the ones not set below, off-mesh connections among them, have
    // to be null or zero.
    std::memset(&p, 0, sizeof(p));
    p.verts = pmesh->verts;
    p.vertCount = pmesh->nverts;
    p.polys = pmesh->polys;
    p.polyAreas = pmesh->areas;
    p.polyFlags = flags.data();
    p.polyCount = pmesh->npolys;
    p.nvp = pmesh->nvp;
    p.detailMeshes = dmesh->meshes;
    p.detailVerts = dmesh->verts;
    p.detailVertsCount = dmesh->nverts;
    p.detailTris = dmesh->tris;
    p.detailTriCount = dmesh->ntris;
    p.walkableHeight = s.agent_height;
    p.walkableRadius = s.agent_radius;
    p.walkableClimb = s.step_height;
    p.tileX = tx;
    p.tileY = tz;
    p.tileLayer = 0;
    rcVcopy(p.bmin, pmesh->bmin);
    rcVcopy(p.bmax, pmesh->bmax);
    // Voxel tops lie up to a cell above the geometry: half a cell down centres the error.
    const float drop = cfg.ch * 0.5f;
    // Polygon vertices are stored relative to bmin, so lowering it moves them all. Detail vertices
    // hold world heights and are lowered one by one below; without both, the two would disagree.
    p.bmin[1] -= drop;
    p.bmax[1] -= drop;
    for (int i = 0; i < dmesh->nverts; ++i) dmesh->verts[i * 3 + 1] -= drop;
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    if (!dtCreateNavMeshData(&p, &r.data, &r.size)) {
        r.data = nullptr;
        r.error = "tile data (too many vertices?)";
    }
    return r;
}

// The number of bits needed to tell v things apart: 0 for 1, 3 for 5, 6 for 64.
int log2_ceil(int v) {
    int bits = 0;
    while ((1 << bits) < v) ++bits;
    return bits;
}

}  // namespace

NavMeshBuildSettings NavMeshBuilder::sanitized(const NavMeshBuildSettings& in) {
    const NavMeshBuildSettings d;
    NavMeshBuildSettings s = in;
    auto fix = [](float& v, float fallback, float lo, float hi, const char* name) {
        // Written as "not within the range" so that NaN, which fails every comparison, is replaced
        // too. A bad value goes back to the default, not to the nearest limit.
        if (!(v >= lo && v <= hi)) {
            log_error("Navigation mesh: {} {} is out of range {}..{}, using {}", name, v, lo, hi, fallback);
            v = fallback;
        }
    };
    fix(s.agent_radius, d.agent_radius, 0.0f, 50.0f, "agent radius");
    fix(s.agent_height, d.agent_height, 0.01f, 100.0f, "agent height");
    fix(s.max_slope, d.max_slope, 0.0f, 90.0f, "max slope");
    fix(s.step_height, d.step_height, 0.0f, 50.0f, "step height");
    fix(s.cell_size, d.cell_size, 0.01f, 50.0f, "cell size");
    fix(s.cell_height, d.cell_height, 0.01f, 50.0f, "cell height");
    if (s.tile_size < 16 || s.tile_size > 1024) {
        log_error("Navigation mesh: tile size {} is out of range 16..1024, using {}", s.tile_size, d.tile_size);
        s.tile_size = d.tile_size;
    }
    return s;
}

// Returns null when there is no usable geometry, the mesh cannot be set up or no tile was added.
// Tiles that fail are logged and left out, and the rest still make a mesh.
std::unique_ptr<NavMeshData> NavMeshBuilder::build(const NavMeshBuildSettings& settings,
                                                   std::span<const NavMeshBuildSource> sources, int threads) {
    Grid g;
    g.s = sanitized(settings);
    NavMeshBuildSettings& s = g.s;

    const float walkable_cos = std::cos(s.max_slope * kDeg2Rad);
    std::vector<Box> boxes;
    boxes.reserve(sources.size());
    size_t skipped = 0;
    for (const NavMeshBuildSource& src : sources) {
        Box b;
        if (make_box(src, walkable_cos, b))
            boxes.push_back(b);
        else
            ++skipped;
    }
    if (skipped) log_warning("Navigation mesh: {} geometry source(s) with values that are not finite skipped", skipped);
    if (boxes.empty()) {
        log_warning("Navigation mesh: no geometry to build from");
        return nullptr;
    }
    g.bmin = boxes[0].bmin;
    g.bmax = boxes[0].bmax;
    for (const Box& b : boxes) {
        g.bmin = glm::min(g.bmin, b.bmin);
        g.bmax = glm::max(g.bmax, b.bmax);
    }

    // Geometry without any width would give a grid of zero cells, so each side counts as at least
    // a millimetre.
    const double ex = std::max(1e-3, static_cast<double>(g.bmax.x - g.bmin.x));
    const double ez = std::max(1e-3, static_cast<double>(g.bmax.z - g.bmin.z));
    if (ex * ez / (double(s.cell_size) * s.cell_size) > kMaxCells || std::max(ex, ez) / s.cell_size > kMaxCellsAlong) {
        // The smallest cell that meets both limits. For 4096 x 4096 m at 0.2 there would be about
        // 419 million cells; the area limit asks for sqrt(0.25) = 0.5 m.
        const float cs = static_cast<float>(std::max(std::sqrt(ex * ez / kMaxCells), std::max(ex, ez) / kMaxCellsAlong));
        log_warning("Navigation mesh: {} x {} m is too large for cell size {}, using {}", ex, ez, s.cell_size, cs);
        s.cell_size = cs;
    }
    if ((g.bmax.y - g.bmin.y) / s.cell_height > kMaxHeightCells) {
        // 1000 m at 0.1 would be 10000 cells, so the cell height becomes 0.125.
        const float ch = static_cast<float>((g.bmax.y - g.bmin.y) / kMaxHeightCells);
        log_warning("Navigation mesh: {} m is too tall for cell height {}, using {}", g.bmax.y - g.bmin.y,
                    s.cell_height, ch);
        s.cell_height = ch;
    }
    const int cells_x = static_cast<int>(std::ceil(ex / s.cell_size));
    const int cells_z = static_cast<int>(std::ceil(ez / s.cell_size));
    for (;;) {
        g.tiles_x = (cells_x + s.tile_size - 1) / s.tile_size;
        g.tiles_z = (cells_z + s.tile_size - 1) / s.tile_size;
        if (log2_ceil(g.tiles_x * g.tiles_z) <= kMaxTileBits) break;
        // Larger tiles leave fewer to number. 8192 x 8192 cells in tiles of 64 make 16384 tiles,
        // 14 bits; doubled once to 128 they make 4096, which just fits.
        s.tile_size *= 2;
    }
    g.tile_width = s.tile_size * s.cell_size;
    // Erosion works inward from the edge of the padded area, so the border covers the agent's
    // radius and three cells more. At radius 0.5 and cell size 0.2 that is 6. It has to wait until
    // the cell size is final.
    g.border = static_cast<int>(std::ceil(s.agent_radius / s.cell_size)) + 3;
    const int tile_count = g.tiles_x * g.tiles_z;
    const int tile_bits = log2_ceil(tile_count);
    // The tiles take only the bits they need: 100 tiles use 7 and leave 15, which is 32768
    // polygons each.
    g.max_polys = 1 << (kRefBits - tile_bits);

    // Which boxes touch which tile (with its border).
    std::vector<std::vector<int>> per_tile(static_cast<size_t>(tile_count));
    const float border_width = g.border * s.cell_size;
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& b = boxes[i];
        auto cell = [&](float v, float origin, int n) {
            // A box at the grid's edge, widened by the border, can land on index -1 or n, so the
            // index is held to the tiles that exist.
            return std::clamp(static_cast<int>(std::floor((v - origin) / g.tile_width)), 0, n - 1);
        };
        const int x0 = cell(b.bmin.x - border_width, g.bmin.x, g.tiles_x);
        const int x1 = cell(b.bmax.x + border_width, g.bmin.x, g.tiles_x);
        const int z0 = cell(b.bmin.z - border_width, g.bmin.z, g.tiles_z);
        const int z1 = cell(b.bmax.z + border_width, g.bmin.z, g.tiles_z);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) per_tile[static_cast<size_t>(z * g.tiles_x + x)].push_back(static_cast<int>(i));
    }

    // Sized before the threads start, so the slots never move while workers write to them.
    std::vector<TileResult> results(static_cast<size_t>(tile_count));
    // fetch_add hands each tile number out once, so a slot has a single writer and a slow tile
    // does not hold up the others.
    std::atomic<int> next{0};
    auto work = [&] {
        for (int t; (t = next.fetch_add(1)) < tile_count;)
            results[static_cast<size_t>(t)] =
                build_tile(g, t % g.tiles_x, t / g.tiles_x, boxes, per_tile[static_cast<size_t>(t)]);
    };
    // hardware_concurrency may return 0 when it does not know; the clamp makes that one thread,
    // and caps the automatic choice at eight.
    if (threads <= 0) threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    threads = std::clamp(threads, 1, std::max(1, tile_count));
    std::vector<std::thread> pool;
    try {
        // Starts at 1 because the calling thread takes a share of the work too.
        for (int i = 1; i < threads; ++i) pool.emplace_back(work);
    } catch (const std::system_error&) {
        // No more threads to be had: the ones running and this one share the rest.
    }
    work();
    // The results may only be read after this: until then a worker can still be writing its last
    // tile.
    for (std::thread& t : pool) t.join();

    std::unique_ptr<dtNavMesh, NavMeshFree> nav(dtAllocNavMesh());
    dtNavMeshParams params{};
    params.orig[0] = g.bmin.x;
    params.orig[1] = g.bmin.y;
    params.orig[2] = g.bmin.z;
    params.tileWidth = g.tile_width;
    params.tileHeight = g.tile_width;
    params.maxTiles = tile_count;
    params.maxPolys = g.max_polys;
    if (!nav || dtStatusFailed(nav->init(&params))) {
        // No tile has been handed to a mesh yet, so all the data is freed here.
        for (TileResult& r : results) dtFree(r.data);
        log_error("Navigation mesh: could not set up a mesh of {} tiles", tile_count);
        return nullptr;
    }
    int failed = 0, added = 0;
    std::string first_error;
    for (TileResult& r : results) {
        // Results are walked in tile order, so the first error reported does not depend on which
        // thread finished first.
        if (!r.error.empty()) {
            if (failed++ == 0) first_error = r.error;
        }
        if (!r.data) continue;
        // With DT_TILE_FREE_DATA the mesh owns the data once the call succeeds. After a failure it
        // is still ours, hence the dtFree below.
        if (dtStatusFailed(nav->addTile(r.data, r.size, DT_TILE_FREE_DATA, 0, nullptr))) {
            dtFree(r.data);
            if (failed++ == 0) first_error = "adding the tile";
            continue;
        }
        ++added;
    }
    if (failed) log_error("Navigation mesh: {} tile(s) failed to build, first: {}", failed, first_error);
    if (added == 0) {
        log_warning("Navigation mesh: nothing walkable in the geometry");
        return nullptr;
    }
    // s holds the settings really used, with any cell or tile size that had to grow, not the ones
    // passed in.
    return std::make_unique<NavMeshData>(nav.release(), s, g.bmin, g.bmax);
}

}  // namespace qn
