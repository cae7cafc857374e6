#pragma once
// Small scenes for the navigation tests: boxes built straight into the scene's mesh.
#include "platform/engine/App.hpp"
#include "platform/nav/NavMeshAgent.hpp"
#include "platform/nav/NavMeshBuilder.hpp"
#include "platform/nav/NavMeshWorld.hpp"

#include <cmath>
#include <vector>

namespace qn::navtest {

inline NavMeshBuildSource box(Vec3 centre, Vec3 size, int area = kNavAreaWalkable, Quat rotation = Quat(1, 0, 0, 0)) {
    NavMeshBuildSource s;
    s.transform = trs(centre, rotation, Vec3(1.0f));
    s.size = size;
    s.area = area;
    return s;
}

// A 30 x 30 floor whose top is at y = 0.
inline NavMeshBuildSource floor_box() { return box({0, -0.5f, 0}, {30, 1, 30}); }
// A wall across x = 0, from z = -6 to 6, 3 high.
inline NavMeshBuildSource wall_box() { return box({0, 1.5f, 0}, {1, 3, 12}); }

// Across the ground: the mesh lies within half a voxel of the geometry's height.
inline float flat_distance(Vec3 a, Vec3 b) { return distance(Vec2(a.x, a.z), Vec2(b.x, b.z)); }

inline bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

struct NavScene {
    App app{{.seed = 1, .echo_log = false}};

    NavMeshWorld& world() { return app.service<NavMeshWorld>(); }
    bool build(const std::vector<NavMeshBuildSource>& boxes, NavMeshBuildSettings s = {}) {
        auto data = NavMeshBuilder::build(s, boxes, 1);
        if (!data) return false;
        world().set_mesh(std::move(data));
        return true;
    }
    NavMeshAgent* agent(Vec3 at, const char* name = "Walker") {
        GameObject* go = app.create_object(name);
        go->transform()->set_position(at);
        return go->add_component<NavMeshAgent>();
    }
    // Steps 1/60 s frames until `done` or `seconds` of game time passed; true when done.
    template <class F>
    bool run_until(F&& done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            app.step(1.0f / 60.0f);
        }
        return done();
    }
};

}  // namespace qn::navtest
