#include "platform/nav/NavMeshSurface.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavMeshBuilder.hpp"
#include "platform/nav/NavMeshModifier.hpp"
#include "platform/nav/NavMeshWorld.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/Rigidbody.hpp"

#include <chrono>

namespace qn {
namespace {

// The nearest enabled modifier on the object or above it.
const NavMeshModifier* modifier_of(const GameObject* go) {
    for (const Transform* t = go->transform(); t; t = t->parent())
        for (const NavMeshModifier* m : t->game_object()->get_components<NavMeshModifier>())
            if (m->enabled()) return m;
    return nullptr;
}

void collect_colliders(const GameObject& go, int area, std::vector<NavMeshBuildSource>& out) {
    // A collider moving with a rigid body (a car, a crate) is no part of the ground.
    if (go.get_component_in_parent<Rigidbody>()) return;
    for (const BoxCollider* c : go.get_components<BoxCollider>()) {
        if (!c->enabled() || c->is_trigger()) continue;
        NavMeshBuildSource s;
        s.transform = go.transform()->local_to_world_matrix() * trs(c->center(), identity_quat(), Vec3(1.0f));
        s.size = c->size();
        s.area = area;
        out.push_back(s);
    }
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
    if (build_on_start) BuildNavMesh();
}

void NavMeshSurface::OnDestroy() {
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
    std::vector<NavMeshBuildSource> out;
    game_object()->visit_depth_first([&](const GameObject* go) {
        if (!go->active_in_hierarchy()) return false;
        const NavMeshModifier* m = modifier_of(go);
        if (!m || !m->ignore_from_build) collect_colliders(*go, m ? m->area : kNavAreaWalkable, out);
        return true;
    });
    return out;
}

bool NavMeshSurface::BuildNavMesh() {
    if (!world_) world_ = &game_object()->app().service<NavMeshWorld>();
    const auto t0 = std::chrono::steady_clock::now();
    const std::vector<NavMeshBuildSource> sources = collect_sources();
    std::unique_ptr<NavMeshData> data = NavMeshBuilder::build(build_settings(), sources);
    if (!data) {
        log_warning("NavMeshSurface on '{}': no navigation mesh from {} box(es)", game_object()->name(), sources.size());
        if (world_->owner() == this) world_->clear_mesh();
        return false;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    log_info("NavMeshSurface on '{}': {} polygons in {} tiles from {} box(es), {:.0f} ms", game_object()->name(),
             data->polygon_count(), data->tile_count(), sources.size(), ms);
    world_->set_mesh(std::move(data), this);
    return true;
}

}  // namespace qn
