#pragma once
// Builds the scene's navigation mesh from the geometry under its object: the solid box colliders of
// objects without a moving rigid body, shaped by NavMeshModifiers. It builds once, synchronously, in
// its Start (when the scene has finished loading), or when BuildNavMesh is called; the mesh it built
// goes when it is destroyed.
#include "platform/engine/Component.hpp"
#include "platform/nav/NavMeshBuildSettings.hpp"

#include <vector>

namespace qn {

class NavMeshWorld;

class NavMeshSurface : public Component {
 public:
    static void bind(Binder<NavMeshSurface>& b);

    float agent_radius = 0.5f;
    float agent_height = 2.0f;
    float max_slope = 45.0f;
    float step_height = 0.4f;
    float cell_size = 0.2f;
    float cell_height = 0.1f;
    int tile_size = 64;
    bool build_on_start = true;

    // Builds and installs the scene's mesh; false (and a log line) when nothing walkable came out.
    bool BuildNavMesh();
    std::vector<NavMeshBuildSource> collect_sources() const;
    NavMeshBuildSettings build_settings() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

 private:
    NavMeshWorld* world_ = nullptr;
};

}  // namespace qn
