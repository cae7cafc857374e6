// Navigation: building the city's mesh (2,000 boxes over 800 x 800 m), paths across it, sampling, and a
// frame of walking agents.
#include <benchmark/benchmark.h>

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavMesh.hpp"
#include "platform/nav/NavMeshAgent.hpp"
#include "platform/nav/NavMeshBuilder.hpp"
#include "platform/nav/NavMeshWorld.hpp"

#include <random>
#include <vector>

using namespace qn;

namespace {

// The city is centred on the origin, so x and z run from -400 to 400.
constexpr float kCitySize = 800.0f;
constexpr int kBuildings = 2000;

// A ground slab and a grid of blocks with streets between them, some turned, of many heights.
std::vector<NavMeshBuildSource> city() {
    // A fixed seed gives the same city on every run. All draws share this generator, so adding or
    // removing one changes every building after it.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> foot(6.0f, 12.0f), tall(4.0f, 40.0f), jitter(-1.5f, 1.5f), yaw(0.0f, 90.0f),
        unit(0.0f, 1.0f);
    std::vector<NavMeshBuildSource> out;
    NavMeshBuildSource ground;
    // The slab is 1 m thick and centred at -0.5, which puts its top at y = 0, where the buildings
    // and street points stand.
    ground.transform = trs({0, -0.5f, 0}, identity_quat(), Vec3(1.0f));
    ground.size = {kCitySize, 1, kCitySize};
    out.push_back(ground);
    // 45 cells of about 17.8 m a side. 2,000 buildings fill 44 rows and 20 cells of the last. An
    // unturned box reaches at most 6 + 1.5 = 7.5 m from its cell's middle, short of the 8.9 m to
    // the cell's edge, so a street stays open; larger footprints or jitter would close it.
    const int per_row = 45;
    const float pitch = kCitySize / per_row;
    for (int i = 0; i < kBuildings; ++i) {
        // Drawn first because the centre needs it: at h / 2 the box rests on the ground.
        const float h = tall(rng);
        const Vec3 centre(-kCitySize / 2 + (i % per_row + 0.5f) * pitch + jitter(rng), h / 2,
                          -kCitySize / 2 + (i / per_row + 0.5f) * pitch + jitter(rng));
        NavMeshBuildSource b;
        // About one building in five is turned. The yaw is drawn only for those.
        b.transform = trs(centre, unit(rng) < 0.2f ? euler(0, yaw(rng), 0) : identity_quat(), Vec3(1.0f));
        b.size = {foot(rng), h, foot(rng)};
        out.push_back(b);
    }
    return out;
}

// Generated on the first call and then shared, so every benchmark works on the same sources.
const std::vector<NavMeshBuildSource>& city_sources() {
    static const std::vector<NavMeshBuildSource> c = city();
    return c;
}

// Street points: the middle of the gaps between blocks.
Vec3 street_point(std::mt19937& rng) {
    // Has to match the grid in city(), or the points would fall inside buildings.
    const int per_row = 45;
    const float pitch = kCitySize / per_row;
    std::uniform_int_distribution<int> line(1, per_row - 1), cell(0, per_row - 1);
    return {-kCitySize / 2 + line(rng) * pitch, 0, -kCitySize / 2 + (cell(rng) + 0.5f) * pitch};
}

// Builds the mesh with default settings and hands it to the app's NavMeshWorld. The benchmarks
// make one before their loop, so the build is not timed.
struct CityScene {
    App app{{.seed = 1, .echo_log = false}};
    CityScene() {
        NavMeshBuildSettings s;
        app.service<NavMeshWorld>().set_mesh(NavMeshBuilder::build(s, city_sources()));
    }
};

void BM_BuildCity(benchmark::State& state) {
    log_capture::set_echo(false);
    NavMeshBuildSettings s;
    // The argument is in centimetres: 20 becomes 0.2 m. With 64 cells to a tile that is 12.8 m a
    // side, and with 128 cells 25.6 m.
    s.cell_size = static_cast<float>(state.range(1)) / 100.0f;
    s.tile_size = static_cast<int>(state.range(2));
    const auto& sources = city_sources();
    int polys = 0, tiles = 0;
    for (auto _ : state) {
        auto data = NavMeshBuilder::build(s, sources, static_cast<int>(state.range(0)));
        // A build that returns null reports 0 polygons and 0 tiles.
        polys = data ? data->polygon_count() : 0;
        tiles = data ? data->tile_count() : 0;
        benchmark::DoNotOptimize(data);
    }
    state.counters["polygons"] = polys;
    state.counters["tiles"] = tiles;
}
// Threads, cell size in cm, tile size in cells.
BENCHMARK(BM_BuildCity)
    ->Args({1, 20, 64})
    ->Args({4, 20, 64})
    ->Args({4, 20, 128})
    ->Args({4, 30, 64})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_PathAcrossCity(benchmark::State& state) {
    CityScene scene;
    std::mt19937 rng(3);
    NavMeshPath path;
    size_t corners = 0;
    for (auto _ : state) {
        const bool ok = NavMesh::CalculatePath(street_point(rng), street_point(rng), NavMesh::AllAreas, path);
        // A failed search adds no corners but still counts as an iteration, so failures pull the
        // reported average down.
        corners += ok ? path.corners.size() : 0;
        benchmark::DoNotOptimize(ok);
    }
    state.counters["corners"] = benchmark::Counter(static_cast<double>(corners), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PathAcrossCity)->Unit(benchmark::kMicrosecond);

void BM_SamplePosition(benchmark::State& state) {
    CityScene scene;
    std::mt19937 rng(5);
    // Points fall anywhere over the city and up to 40 m high, so some can be further from the mesh
    // than the search reaches. Hits and misses are timed alike.
    std::uniform_real_distribution<float> coord(-kCitySize / 2, kCitySize / 2), height(0, 40);
    NavMeshHit hit;
    for (auto _ : state) {
        // The wandering walker's reach: a hundredth of the mesh's diagonal.
        benchmark::DoNotOptimize(NavMesh::SamplePosition({coord(rng), height(rng), coord(rng)}, hit, 11.3f, 1));
    }
}
BENCHMARK(BM_SamplePosition)->Unit(benchmark::kMicrosecond);

void BM_AgentsFrame(benchmark::State& state) {
    CityScene scene;
    std::mt19937 rng(9);
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < state.range(0); ++i) {
        GameObject* go = scene.app.create_object("Walker");
        go->transform()->set_position(street_point(rng));
        agents.push_back(go->add_component<NavMeshAgent>());
    }
    // Wanderers: a new street point 40 m around on arrival, as the walkers pick theirs.
    std::uniform_real_distribution<float> near(-40, 40);
    int repaths = 0;
    // Gives a new target to agents that have no path or are within 0.5 m of its end. The offset is
    // up to 40 m on each axis, so a target can be about 57 m away, and it may fall inside a
    // building. An agent still without a path at the next frame is asked again and counted again.
    auto wander = [&] {
        for (NavMeshAgent* a : agents) {
            if (a->has_path() && a->remaining_distance() > 0.5f) continue;
            a->SetDestination(a->transform()->position() + Vec3(near(rng), 0, near(rng)));
            ++repaths;
        }
    };
    // Sends everyone off before the timing starts; the count is then cleared so that it holds only
    // the targets picked during measured frames.
    wander();
    repaths = 0;
    for (auto _ : state) {
        wander();
        scene.app.step(1.0f / 60.0f);
    }
    // Averaged over the iterations, which makes it new targets per frame. That helps to read the
    // time, since picking them is part of the measured frame.
    state.counters["repaths"] = benchmark::Counter(repaths, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AgentsFrame)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
