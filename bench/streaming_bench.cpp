// A city frame with the streamers following a player who crosses the baked city: the time the two
// streamers take per frame, and the heap allocations they make once their pools are warm.
#include "app/register.hpp"
#include "city/streaming/map_generator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/AllocationCounter.hpp"

using namespace qn;

namespace {

// Runs a diagonal across the city and back at 6 m/s (0.1 m per 1/60 s frame), a sprinting player. Much
// faster and the one-placing-per-tick pace falls behind, so the queues (and the pools) keep growing.
constexpr float kStep = 0.1f;
constexpr float kSpan = 760;
constexpr long kLeg = static_cast<long>(kSpan / kStep);
Vec3 route(long frame) {
    long k = frame % (2 * kLeg);
    float d = static_cast<float>(k < kLeg ? k : 2 * kLeg - k) * kStep;
    return {20 + d, 0, 20 + d * 0.8f};
}

void BM_StreamerFrame(benchmark::State& state) {
    App app({.seed = 1, .echo_log = false});
    register_platform_classes();
    register_game_classes();  // the streamed templates carry components of every subsystem
    Settings::set_data_dir(QUENNEL_DATA_DIR);
    GameObject* player = app.create_object("Player");
    Template* city = Resources::load_template("Prefabs/City/Streaming");
    if (!city) {
        state.SkipWithError("the baked city is missing (run bake_city)");
        return;
    }
    GameObject* root = instantiate(city);
    std::vector<map_generator*> gens = root->get_components_in_children<map_generator>();
    for (map_generator* g : gens) {
        g->pre_target = player;
        g->set_enabled(false);  // stepped by hand below, so only their own time is measured
    }
    long frame = 0;
    auto frame_step = [&] {
        player->transform()->set_position(route(frame++));
        app.step(1.0f / 60.0f);
    };
    // Warm up: crossings there and back grow the pools and queues to what the walk needs.
    const long warm = 2 * kLeg;
    for (long i = 0; i < warm; ++i) {
        frame_step();
        for (map_generator* g : gens) g->Update();
    }
    long allocs = 0, frames = 0, allocating_frames = 0;
    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        frame_step();
        g_allocations = 0;
        auto t0 = std::chrono::steady_clock::now();
        for (map_generator* g : gens) g->Update();
        auto t1 = std::chrono::steady_clock::now();
        const long made = g_allocations;
        allocs += made;
        if (made > 0 && allocating_frames++ < 3) std::fprintf(stderr, "frame %ld allocated %ld\n", frame, made);
        ++frames;
        const double dt = std::chrono::duration<double>(t1 - t0).count();
        times.push_back(dt);
        state.SetIterationTime(dt);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_us"] = times[times.size() / 2] * 1e6;
        state.counters["p99_us"] = times[times.size() * 99 / 100] * 1e6;
    }
    state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocs) / frames : 0;
    if (allocs > 0) state.SkipWithError("a warm streamer frame allocated");
}
BENCHMARK(BM_StreamerFrame)->UseManualTime()->Iterations(15000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
