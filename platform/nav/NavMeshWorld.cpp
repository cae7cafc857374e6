/*
 * Answers position and path queries against one navigation mesh through a single Detour query
 * object. set_mesh installs the data and binds the query to it, and the lookups come back empty or
 * false while no mesh is held. calculate_path chains the others: it snaps the source with
 * nearest_point and the target with closest_point, joins them with find_path, then turns the
 * polygons into corners. The const lookups still share changing state: the query keeps the nodes
 * of its last search, which find_path reads back, and closest_point remembers its last answer.
 */
#include "platform/nav/NavMeshWorld.hpp"

#include "platform/log/Log.hpp"
#include "platform/nav/NavQueryFilter.hpp"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qn {
namespace {

// Long paths across the city search many polygons; past this a path comes back partial.
constexpr int kSearchNodes = 32768;
// Sizes the stack buffer in calculate_path: 256 corners of three floats each.
constexpr int kMaxStraightCorners = 256;

// Comparisons with NaN are false, so such a point could slip through the overlap test in
// clip_to_mesh.
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Detour walks every tile a query box covers: keep the box inside the mesh, whatever the caller asked.
bool clip_to_mesh(const NavMeshData& d, Vec3 centre, Vec3 half, Vec3& out_centre, Vec3& out_half) {
    // The bounds are widened by one unit before clipping. With bounds 0 to 100 on x, centre 98 and
    // half 10 give lo 88 and hi 101, so the new centre is 94.5 and the new half 6.5.
    const Vec3 margin(1.0f);
    const Vec3 lo = glm::max(centre - half, d.bounds_min() - margin);
    const Vec3 hi = glm::min(centre + half, d.bounds_max() + margin);
    // The box and the widened bounds miss each other on some axis; the outputs stay untouched.
    if (lo.x > hi.x || lo.y > hi.y || lo.z > hi.z) return false;
    out_centre = (lo + hi) * 0.5f;
    out_half = (hi - lo) * 0.5f;
    return true;
}

// Keeps the polygon nearest to a point. Detour may hand over the polygons of one query in several
// batches, so the best so far lives in members and outlasts a call to process. best stays 0 when
// no polygon qualified.
class ClosestPolygon : public dtPolyQuery {
 public:
    // `reached_only`: only polygons the last path search reached.
    ClosestPolygon(const dtNavMeshQuery& q, Vec3 p, bool reached_only = false)
        : query_(q), p_(p), reached_only_(reached_only) {}
    void process(const dtMeshTile*, dtPoly**, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            // The closed list belongs to the query's latest path search, so this test means
            // something only until the next findPath on the same query.
            if (reached_only_ && !query_.isInClosedList(refs[i])) continue;
            Vec3 c;
            if (dtStatusFailed(query_.closestPointOnPoly(refs[i], &p_.x, &c.x, nullptr))) continue;
            const Vec3 d = c - p_;
            const float d2 = glm::dot(d, d);
            // The strict comparison keeps the first of two equally near polygons.
            if (d2 < best_d2) {
                best_d2 = d2;
                best = refs[i];
                best_point = c;
            }
        }
    }
    float best_d2 = std::numeric_limits<float>::infinity();
    dtPolyRef best = 0;
    Vec3 best_point{0.0f};

 private:
    const dtNavMeshQuery& query_;
    Vec3 p_;
    bool reached_only_;
};

}  // namespace

NavMeshWorld::NavMeshWorld() : query_(dtAllocNavMeshQuery()) {}

NavMeshWorld::~NavMeshWorld() { dtFreeNavMeshQuery(query_); }

// Takes over the mesh and prepares the query for it. The methods here test only data_ before using
// query_, which works because data_ survives this call only if the query was initialised on it.
void NavMeshWorld::set_mesh(std::unique_ptr<NavMeshData> data, const Object* owner) {
    data_ = std::move(data);
    owner_ = data_ ? owner : nullptr;
    // Raised for a cleared or failed mesh too, so an answer cached for the old mesh can't match
    // again.
    ++version_;
    if (data_ && (!query_ || dtStatusFailed(query_->init(data_->mesh(), kSearchNodes)))) {
        log_error("Navigation mesh: could not set up queries, the scene has no navigation");
        data_.reset();
        owner_ = nullptr;
    }
}

// These are half extents, with a floor of 1 on each axis. Radius 0.3 and height 2 give {1, 2, 1};
// radius 2 gives 4 to each side. A value that is not finite falls back to 1 across and 2 up.
Vec3 NavMeshWorld::placement_extents(float radius, float height) const {
    const float r = std::isfinite(radius) ? std::max(radius * 2.0f, 1.0f) : 1.0f;
    const float h = std::isfinite(height) ? std::max(height, 1.0f) : 2.0f;
    return {r, h, r};
}

bool NavMeshWorld::nearest_point(Vec3 p, Vec3 half_extents, int area_mask, NavPoint& out) const {
    if (!data_ || !finite(p) || !finite(half_extents)) return false;
    Vec3 c, h;
    if (!clip_to_mesh(*data_, p, glm::abs(half_extents), c, h)) return false;
    const dtQueryFilter filter = nav_filter(area_mask);
    dtPolyRef ref = 0;
    Vec3 q;
    // The clipped box may no longer be centred on p: search around p with extents that cover it.
    const Vec3 ext = glm::abs(c - p) + h;
    // If p is at 0 and the clipped box spans 1 to 5, then c is 3, h is 2 and the extent 5, enough
    // to reach its far side. Detour can report success without finding a polygon, leaving ref at
    // 0, so both are tested.
    if (dtStatusFailed(query_->findNearestPoly(&p.x, &ext.x, &filter, &ref, &q.x)) || ref == 0) return false;
    out.poly = ref;
    out.position = q;
    return true;
}

bool NavMeshWorld::closest_point(Vec3 p, float max_distance, int area_mask, NavPoint& out, float& distance) const {
    // The negated comparison refuses NaN as well as negative distances.
    if (!data_ || !finite(p) || !(max_distance >= 0) || !std::isfinite(max_distance)) return false;
    Closest& last = last_closest_;
    // The cached version starts at 0 and version_ at 1, so an unused cache never matches.
    if (last.version != version_ || last.p != p || last.max_distance != max_distance || last.area_mask != area_mask) {
        // Stored as not found before the search, so a failure is remembered too: the same question
        // again stops at the found test without another query.
        last = {version_, p, max_distance, area_mask, false, {}, 0};
        Vec3 c, h;
        if (!clip_to_mesh(*data_, p, Vec3(max_distance), c, h)) return false;
        const dtQueryFilter filter = nav_filter(area_mask);
        ClosestPolygon collect(*query_, p);
        if (dtStatusFailed(query_->queryPolygons(&c.x, &h.x, &filter, &collect)) || collect.best == 0) return false;
        const float d = std::sqrt(collect.best_d2);
        // The box reaches farther at its corners than max_distance. With a limit of 10, a point 9
        // away on both x and z lies inside the box but about 12.7 away, and is refused.
        if (d > max_distance) return false;
        last.found = true;
        last.out = {collect.best, collect.best_point};
        last.distance = d;
    }
    if (!last.found) return false;
    out = last.out;
    distance = last.distance;
    return true;
}

bool NavMeshWorld::find_path(const NavPoint& from, const NavPoint& to, int area_mask, std::vector<uint32_t>& polys,
                             Vec3& end, bool& partial) const {
    polys.clear();
    if (!data_ || from.poly == 0 || to.poly == 0) return false;
    const dtQueryFilter filter = nav_filter(area_mask);
    // Detour writes straight into this storage, so it needs its full size before the call and is
    // cut to the n polygons found afterwards.
    polys.resize(kMaxPathPolygons);
    int n = 0;
    const dtStatus st = query_->findPath(from.poly, to.poly, &from.position.x, &to.position.x, &filter, polys.data(),
                                         &n, kMaxPathPolygons);
    if (dtStatusFailed(st) || n <= 0) {
        polys.clear();
        return false;
    }
    polys.resize(static_cast<size_t>(n));
    end = to.position;
    // A search that can't arrive still succeeds and ends on some other polygon, so the last
    // polygon tells a partial path from a whole one.
    partial = polys.back() != to.poly;
    if (!partial) return true;
    // The target does not lie on the last polygon, so the end moves to the point of that polygon
    // closest to it.
    if (dtStatusFailed(query_->closestPointOnPoly(polys.back(), &to.position.x, &end.x, nullptr))) {
        polys.clear();
        return false;
    }
    // The search ends on the polygon it judged nearest by its corners; the nearest point it reached
    // may lie on another: look among the polygons searched that are nearer, and path there instead.
    const float reach = distance(end, to.position);
    Vec3 c, h;
    if (reach > 1e-3f && clip_to_mesh(*data_, to.position, Vec3(reach), c, h)) {
        ClosestPolygon nearer(*query_, to.position, true);
        // This must run before the second findPath, which would replace the search nodes that the
        // reached-only test reads.
        query_->queryPolygons(&c.x, &h.x, &filter, &nearer);
        // A gain of 0.001 or less is not worth a second search: with reach 4, a point at 3.9995 is
        // ignored.
        if (nearer.best != 0 && nearer.best != polys.back() && std::sqrt(nearer.best_d2) < reach - 1e-3f) {
            // On the stack, and copied into the caller's vector: a kept vector allocates nothing.
            uint32_t again[kMaxPathPolygons];
            int m = 0;
            const dtStatus st2 = query_->findPath(from.poly, nearer.best, &from.position.x, &nearer.best_point.x,
                                                  &filter, again, &m, kMaxPathPolygons);
            // The second path is taken only if it arrives at the chosen polygon; otherwise the
            // first path and its end stand. partial stays true either way, as the target itself
            // was not reached.
            if (dtStatusSucceed(st2) && m > 0 && again[m - 1] == nearer.best) {
                polys.assign(again, again + m);
                end = nearer.best_point;
            }
        }
    }
    return true;
}

bool NavMeshWorld::sample_position(Vec3 source, NavMeshHit& hit, float max_distance, int area_mask) const {
    // Filled in before the search so that a miss still returns a defined hit: the source position,
    // or the origin when the source is not finite.
    hit = NavMeshHit{};
    hit.position = finite(source) ? source : Vec3(0.0f);
    NavPoint p;
    float d = 0;
    if (!closest_point(source, max_distance, area_mask, p, d)) return false;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // The area number becomes a mask with one bit set: area 3 gives 8.
    if (dtStatusSucceed(data_->mesh()->getTileAndPolyByRef(p.poly, &tile, &poly))) hit.mask = 1 << poly->getArea();
    hit.position = p.position;
    hit.distance = d;
    hit.hit = true;
    return true;
}

bool NavMeshWorld::calculate_path(Vec3 source, Vec3 target, int area_mask, NavMeshPath& path) const {
    path.ClearCorners();
    if (!data_) return false;
    const NavMeshBuildSettings& s = data_->settings();
    NavPoint a, b;
    float d = 0;
    // The two ends are snapped differently: the source within a box sized for the agent the mesh
    // was built for, the target by straight distance within kDestinationReach.
    if (!nearest_point(source, placement_extents(s.agent_radius, s.agent_height), area_mask, a)) return false;
    if (!closest_point(target, kDestinationReach, area_mask, b, d)) return false;
    std::vector<uint32_t> polys;
    Vec3 end;
    bool partial = false;
    if (!find_path(a, b, area_mask, polys, end, partial)) return false;
    float verts[kMaxStraightCorners * 3];
    int count = 0;
    // Turns the run of polygons into the points where the path bends, from a's position to end.
    // Flags and polygon references per corner are not wanted, hence the two null pointers.
    if (dtStatusFailed(query_->findStraightPath(&a.position.x, &end.x, polys.data(), static_cast<int>(polys.size()),
                                                verts, nullptr, nullptr, &count, kMaxStraightCorners, 0)))
        return false;
    path.corners.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) path.corners.emplace_back(verts[i * 3], verts[i * 3 + 1], verts[i * 3 + 2]);
    path.status = partial ? NavMeshPathStatus::Partial : NavMeshPathStatus::Complete;
    return true;
}

NavMeshTriangulation NavMeshWorld::triangulation() const {
    NavMeshTriangulation t;
    if (!data_) return t;
    const dtNavMesh* mesh = data_->mesh();
    for (int i = 0; i < mesh->getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh->getTile(i);
        // Tile slots that are not in use have no header.
        if (!tile || !tile->header) continue;
        // Polygons number their vertices within their own tile. If earlier tiles added 40
        // vertices, vertex 3 of this tile becomes index 43.
        const int base = static_cast<int>(t.vertices.size());
        for (int v = 0; v < tile->header->vertCount; ++v) {
            const float* p = &tile->verts[v * 3];
            t.vertices.emplace_back(p[0], p[1], p[2]);
        }
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            // Off-mesh connections are links, not surface, and have no triangles to give.
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            // Five corners give three triangles: 0-1-2, 0-2-3 and 0-3-4. Each adds three indices
            // and one area, so areas[i] belongs to the indices from i * 3.
            for (int k = 2; k < poly.vertCount; ++k) {  // polygons are convex: a fan
                t.indices.push_back(base + poly.verts[0]);
                t.indices.push_back(base + poly.verts[k - 1]);
                t.indices.push_back(base + poly.verts[k]);
                t.areas.push_back(poly.getArea());
            }
        }
    }
    return t;
}

}  // namespace qn
