/*
 * Gathers the boxes under the surface's object and installs a mesh made from them in the shared
 * NavMeshWorld. Start and BuildNavMesh both collect sources and hash them into a key; Start may
 * then load the file of that key, and otherwise both go on to build. key_ is set whenever a mesh
 * is installed, and bake writes the mesh under it. The world's owner tells a surface whether the
 * mesh there is its own.
 */
#include "platform/nav/NavMeshSurface.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavMeshBuilder.hpp"
#include "platform/nav/NavMeshFile.hpp"
#include "platform/nav/NavMeshModifier.hpp"
#include "platform/nav/NavMeshWorld.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/Rigidbody.hpp"

#include <chrono>

namespace qn {
namespace {

// The object's own first enabled modifier (one lookup: most objects have none).
const NavMeshModifier* own_modifier(const GameObject& go) {
    // A null or enabled first modifier settles it; only a disabled one calls for the search
    // through the rest.
    const NavMeshModifier* first = go.get_component<NavMeshModifier>();
    if (!first || first->enabled()) return first;
    for (const NavMeshModifier* m : go.get_components<NavMeshModifier>())
        if (m->enabled()) return m;
    return nullptr;
}

void collect_colliders(const GameObject& go, int area, std::vector<NavMeshBuildSource>& out) {
    for (const BoxCollider* c : go.get_components<BoxCollider>()) {
        if (!c->enabled() || c->is_trigger()) continue;
        NavMeshBuildSource s;
        // The centre is applied in the object's own space: with a scale of 2, a centre of (1, 0,
        // 0) lands two units along its x axis. The size stays unscaled because the matrix already
        // carries the scale.
        s.transform = go.transform()->local_to_world_matrix() * trs(c->center(), identity_quat(), Vec3(1.0f));
        s.size = c->size();
        s.area = area;
        out.push_back(s);
    }
}

// Depth first over the active objects, carrying down the nearest enabled modifier and whether a rigid
// body is above: a collider moving with a body (a car, a crate) is no part of the ground.
void collect(const GameObject& go, const NavMeshModifier* m, bool on_body, std::vector<NavMeshBuildSource>& out) {
    if (!go.active_in_hierarchy()) return;
    // Replaces the inherited modifier whole, so an object with its own can come back into the
    // build below one that is ignored.
    if (const NavMeshModifier* own = own_modifier(go)) m = own;
    on_body = on_body || go.get_component<Rigidbody>();
    // Ignoring skips only this object's colliders; the walk still goes on to the children.
    // on_body, once true, holds for the whole subtree.
    if (!on_body && (!m || !m->ignore_from_build)) collect_colliders(go, m ? m->area : kNavAreaWalkable, out);
    for (const Transform* c : go.transform()->children()) collect(*c->game_object(), m, on_body, out);
}

}  // namespace

void NavMeshSurface::bind(Binder<NavMeshSurface>& b) {
    using S = NavMeshSurface;
    b.field("agentRadius", &S::agent_radius);
    b.field("agentHeight", &S::agent_height);
    b.field("maxSlope", &S::max_slope);
    b.field("stepHeight", &S::step_height);
    b.field("cellSize", &S::cell_size);
    b.field("cellHeight", &S::cell_height);
    b.field("tileSize", &S::tile_size);
    b.field("buildOnStart", &S::build_on_start);
    b.op("BuildNavMesh", &S::BuildNavMesh);
}

void NavMeshSurface::Awake() { world_ = &game_object()->app().service<NavMeshWorld>(); }

void NavMeshSurface::Start() {
    if (!build_on_start) return;
    if (!world_) world_ = &game_object()->app().service<NavMeshWorld>();
    const std::vector<NavMeshBuildSource> sources = collect_sources();
    // The same sources go into the key and, if need be, the build, so the key describes what was
    // built.
    const uint64_t key = NavMeshFile::key(build_settings(), sources);
    const std::string path = NavMeshFile::path_for(key);
    std::string why = "not looked for";
    if (std::unique_ptr<NavMeshData> data = use_kept_mesh ? NavMeshFile::read(path, key, &why) : nullptr) {
        log_info("NavMeshSurface on '{}': {} polygons in {} tiles from {} box(es), as kept in {}",
                 game_object()->name(), data->polygon_count(), data->tile_count(), sources.size(), path);
        key_ = key;
        world_->set_mesh(std::move(data), this);
        return;
    }
    // A missing file is an ordinary first run and gets an info line; a file that was refused gets
    // a warning.
    if (use_kept_mesh && why == "no file")
        log_info("NavMeshSurface on '{}': no kept mesh for these boxes ({}), building", game_object()->name(), path);
    else if (use_kept_mesh)
        log_warning("NavMeshSurface on '{}': the kept mesh {} is not used ({}), building", game_object()->name(), path,
                    why);
    build(sources, key);
}

bool NavMeshSurface::bake() {
    // Another surface may have installed its mesh since, and key_ would then name a file for boxes
    // that mesh was not built from.
    if (!world_ || world_->owner() != this || !world_->data()) {
        log_error("NavMeshSurface on '{}': no mesh of its own to keep", game_object()->name());
        return false;
    }
    const std::string path = NavMeshFile::path_for(key_);
    std::string why;
    if (!NavMeshFile::write(path, *world_->data(), key_, &why)) {
        log_error("NavMeshSurface on '{}': cannot keep the mesh in {}: {}", game_object()->name(), path, why);
        return false;
    }
    log_info("NavMeshSurface on '{}': mesh kept in {}", game_object()->name(), path);
    return true;
}

void NavMeshSurface::OnDestroy() {
    // A mesh that another surface has installed stays.
    if (world_ && world_->owner() == this) world_->clear_mesh();
}

NavMeshBuildSettings NavMeshSurface::build_settings() const {
    NavMeshBuildSettings s;
    s.agent_radius = agent_radius;
    s.agent_height = agent_height;
    s.max_slope = max_slope;
    s.step_height = step_height;
    s.cell_size = cell_size;
    s.cell_height = cell_height;
    s.tile_size = tile_size;
    return s;
}

std::vector<NavMeshBuildSource> NavMeshSurface::collect_sources() const {
    const NavMeshModifier* m = nullptr;
    bool on_body = false;
    // Starts at the parent because collect looks at the object itself. Going upwards, the first
    // modifier found is the nearest and is kept, while a body at any height counts.
    for (const Transform* t = transform()->parent(); t; t = t->parent()) {
        if (!m) m = own_modifier(*t->game_object());
        on_body = on_body || t->game_object()->get_component<Rigidbody>();
    }
    std::vector<NavMeshBuildSource> out;
    collect(*game_object(), m, on_body, out);
    return out;
}

bool NavMeshSurface::BuildNavMesh() {
    const std::vector<NavMeshBuildSource> sources = collect_sources();
    return build(sources, NavMeshFile::key(build_settings(), sources));
}

bool NavMeshSurface::build(const std::vector<NavMeshBuildSource>& sources, uint64_t key) {
    if (!world_) world_ = &game_object()->app().service<NavMeshWorld>();
    const auto t0 = std::chrono::steady_clock::now();
    std::unique_ptr<NavMeshData> data = NavMeshBuilder::build(build_settings(), sources);
    if (!data) {
        log_warning("NavMeshSurface on '{}': no navigation mesh from {} box(es)", game_object()->name(), sources.size());
        // A failed build also removes this surface's earlier mesh, but leaves one that belongs to
        // another surface.
        if (world_->owner() == this) world_->clear_mesh();
        return false;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // The counts are read here because data is moved into the world below.
    log_info("NavMeshSurface on '{}': {} polygons in {} tiles from {} box(es), {:.0f} ms", game_object()->name(),
             data->polygon_count(), data->tile_count(), sources.size(), ms);
    key_ = key;
    world_->set_mesh(std::move(data), this);
    return true;
}

}  // namespace qn
