// The people of the town in the city scene as the headless game runs it: the player walks the streets with
// 100 pedestrians kept round them, and the same walk with none. What the people cost a frame is the
// difference (median and p99 of this thread's CPU time); then the heap: a warm frame with 100 people
// must not allocate (the benchmark fails if one does).
#include "app/register.hpp"
#include "city/people/PeopleSpawner.hpp"
#include "core/hub/UI_element.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/register.hpp"
#include "platform/scene/SceneManager.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <time.h>

#include "bench/AllocationCounter.hpp"
#include "bench/BenchClock.hpp"

using namespace qn;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kWalk = 2.0f;  // m/s along the pavement

struct Town {
    App app{{.seed = 1, .echo_log = false}};
    GameObject* player = nullptr;
    PeopleSpawner* people = nullptr;
    std::string error;
    long frame = 0;

    explicit Town(int count) {
        register_platform_classes();
        register_game_classes();
        Settings::set_data_dir(QUENNEL_DATA_DIR);
        // As the headless game runs: no renderer's visibility is worked out.
        app.service<RenderSystem>().set_tracks_visibility(false);
        if (!SceneManager::load_scene_file_now(std::string(QUENNEL_DATA_DIR) + "/scenes/QuennelTouch.json", &error))
            return;
        player = app.find("/Player");
        people = app.find_object_of_type<PeopleSpawner>();
        if (!player || !people) {
            error = "the city scene has no /Player or no PeopleSpawner";
            return;
        }
        people->count = count;
        bench::close_doors(app);
        // The house ads' moments (a panel built every few minutes) belong to the city, measured by
        // city_bench; here they are put off past the walk.
        if (UI_element* hub = app.find_object_of_type<UI_element>())
            for (const char* name : {"timeBeforAds", "timerAds"})
                if (const FieldInfo* f = hub->class_info()->find_field(name)) f->set(hub, Json(1e9f), nullptr);
    }
    void step() {
        player->transform()->set_position(bench::walk_round_block(kWalk * kFrame * static_cast<float>(frame++)));
        app.step(kFrame);
        log_capture::clear();
    }
};

// The frames' CPU times after a minute of warming up (pools grown, everyone out).
std::vector<double> walk(int count, long frames, int& near, int& active) {
    Town t(count);
    std::vector<double> times;
    if (!t.error.empty()) return times;
    for (long i = 0; i < 60 * 60; ++i) t.step();
    times.reserve(static_cast<size_t>(frames));
    long near_sum = 0;
    for (long i = 0; i < frames; ++i) {
        const double c0 = bench::thread_seconds();
        t.step();
        times.push_back(bench::thread_seconds() - c0);
        near_sum += t.people->near_count();
    }
    near = static_cast<int>(near_sum / frames);
    active = t.people->active_count();
    std::sort(times.begin(), times.end());
    return times;
}

void BM_PeopleFrame(benchmark::State& state) {
    const long frames = 60 * 60;
    for (auto _ : state) {
        int near = 0, active = 0, n0 = 0, a0 = 0;
        const std::vector<double> with = walk(100, frames, near, active);
        const std::vector<double> without = walk(0, frames, n0, a0);
        if (with.empty() || without.empty()) {
            state.SkipWithError("the city scene did not load");
            return;
        }
        auto at = [](const std::vector<double>& v, double q) { return v[static_cast<size_t>(q * (v.size() - 1))]; };
        state.SetIterationTime(at(with, 0.5) * static_cast<double>(frames));
        state.counters["people"] = active;
        state.counters["near_average"] = near;
        state.counters["median_us"] = (at(with, 0.5) - at(without, 0.5)) * 1e6;
        state.counters["p90_us"] = (at(with, 0.9) - at(without, 0.9)) * 1e6;
        state.counters["p99_us"] = (at(with, 0.99) - at(without, 0.99)) * 1e6;
        state.counters["frame_median_us"] = at(with, 0.5) * 1e6;
        state.counters["frame_p99_us"] = at(with, 0.99) * 1e6;
        state.counters["empty_median_us"] = at(without, 0.5) * 1e6;
    }
}
BENCHMARK(BM_PeopleFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PeopleFrameAllocations(benchmark::State& state) {
    for (auto _ : state) {
        Town t(100);
        if (!t.error.empty()) {
            state.SkipWithError(t.error.c_str());
            return;
        }
        const long lap = static_cast<long>(4 * 64.8f / (kWalk * kFrame));
        for (long i = 0; i < 2 * lap; ++i) t.step();
        long allocating = 0, total = 0;
        for (long i = 0; i < lap; ++i) {
            const long before = g_allocations.load();
            t.step();
            const long made = g_allocations.load() - before;
            if (made > 0 && allocating++ < 5) std::fprintf(stderr, "frame %ld allocated %ld\n", t.frame, made);
            total += made;
        }
        state.counters["frames"] = static_cast<double>(lap);
        state.counters["allocating_frames"] = static_cast<double>(allocating);
        state.counters["allocations"] = static_cast<double>(total);
        // The counters of a failed benchmark are not reported: the figures go into the message.
        const std::string why = "a warm frame with people allocated: " + std::to_string(total) + " heap calls in " +
                                std::to_string(allocating) + " of " + std::to_string(lap) + " frames";
        if (allocating > 0) state.SkipWithError(why.c_str());
    }
}
BENCHMARK(BM_PeopleFrameAllocations)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
