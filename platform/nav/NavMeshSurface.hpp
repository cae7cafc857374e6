#pragma once
// Builds the scene's navigation mesh from the geometry under its object: the solid box colliders of
// objects without a moving rigid body, shaped by NavMeshModifiers. It builds once, synchronously, in
// its Start (when the scene has finished loading), or when BuildNavMesh is called; the mesh it built
// goes when it is destroyed. In Start a mesh kept in the data folder for exactly these boxes and
// settings (NavMeshFile; the build writes the city's) is taken instead of building.
#include "platform/engine/Component.hpp"
#include "platform/nav/NavMeshBuildSettings.hpp"

#include <cstdint>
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
    // Off, Start always builds (to make the kept mesh afresh).
    bool use_kept_mesh = true;

    // Builds and installs the scene's mesh; false (and a log line) when nothing walkable came out.
    bool BuildNavMesh();
    std::vector<NavMeshBuildSource> collect_sources() const;
    NavMeshBuildSettings build_settings() const;
    // Keeps the mesh this surface installed in the data folder, under the key of what it was built from.
    bool bake();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

 private:
    bool build(const std::vector<NavMeshBuildSource>& sources, uint64_t key);

    NavMeshWorld* world_ = nullptr;
    uint64_t key_ = 0;
};

}  // namespace qn
