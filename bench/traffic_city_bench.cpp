// The whole city frame with traffic, as the headless game runs it (no culling, the streamers and the
// spawner at work): the player moved along a street square or a cell border at 30 m/s, or standing,
// with the options' number of traffic cars. Per frame this thread's CPU time (it leaves out the
// moments a busy machine gives to other processes): median, p99 and the worst after the first second;
// heap calls per warm frame; the cost of one far (lane-driven) car; the city's load and first frame.
#include "app/register.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/register.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/traffic/TrafficDriver.hpp"
#include "platform/traffic/TrafficSpawner.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <time.h>

#include "bench/AllocationCounter.hpp"
#include "bench/BenchClock.hpp"

using namespace qn;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

enum class Route { Square, Border, Standing };

// Street centre lines run every 80 m (90, 170, ... 730): the square of streets spans 90..650; the
// border walk follows the line between two columns of cells with a few centimetres of jitter.
Vec3 route_at(Route r, float d, long frame) {
    constexpr float lo = 90, hi = 650, side = hi - lo;
    switch (r) {
        case Route::Square: {
            const float s = std::fmod(d, 4 * side);
            if (s < side) return {lo + s, 0.05f, lo};
            if (s < 2 * side) return {hi, 0.05f, lo + s - side};
            if (s < 3 * side) return {hi - (s - 2 * side), 0.05f, hi};
            return {lo, 0.05f, hi - (s - 3 * side)};
        }
        case Route::Border: {
            float s = std::fmod(d, 2 * side);
            if (s > side) s = 2 * side - s;
            return {400 + ((frame / 3) % 2 ? 0.03f : -0.03f), 0.05f, lo + s};
        }
        case Route::Standing: return {410, 0.05f, 410};
    }
    return {};
}

const char* route_name(Route r) {
    return r == Route::Square ? "square" : r == Route::Border ? "cell border" : "standing";
}

struct TrafficCity {
    App app{{.seed = 1, .echo_log = false}};
    GameObject* player = nullptr;
    TrafficSpawner* spawner = nullptr;
    std::string error;
    long frame = 0;
    double load_seconds = 0;

    explicit TrafficCity(int cars) {
        register_platform_classes();
        register_game_classes();
        Settings::set_data_dir(QUENNEL_DATA_DIR);
        app.service<RenderSystem>().set_tracks_visibility(false);
        // The options' traffic, which the city applies when it starts.
        Prefs::set_int("option_traf_dencity", cars);
        const double t0 = bench::thread_seconds();
        const bool loaded =
            SceneManager::load_scene_file_now(std::string(QUENNEL_DATA_DIR) + "/scenes/QuennelTouch.json", &error);
        load_seconds = bench::thread_seconds() - t0;
        if (!loaded) return;
        player = app.find("/Player");
        if (!player) error = "the city scene has no /Player";
        for (Transform* root : app.roots())
            if (!spawner) spawner = root->game_object()->get_component_in_children<TrafficSpawner>(true);
        if (!spawner) error = "the city scene has no traffic spawner";
    }

    double step(Route r, float speed) {
        player->transform()->set_position(route_at(r, speed * kFrame * static_cast<float>(frame), frame));
        ++frame;
        const double t0 = bench::thread_seconds();
        app.step(kFrame);
        const double t = bench::thread_seconds() - t0;
        log_capture::clear();
        return t;
    }

    // Every driver the spawner made, parked ones too.
    std::vector<TrafficDriver*> drivers() const {
        std::vector<TrafficDriver*> out;
        for (Transform* root : app.roots())
            for (TrafficDriver* d : root->game_object()->get_components_in_children<TrafficDriver>(true))
                out.push_back(d);
        return out;
    }
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

// Ten game seconds for the spawner to bring its cars in, then `minutes` of frames measured.
void run_case(benchmark::State& state, Route route, int cars, float speed, double minutes, bool all_far) {
    for (auto _ : state) {
        TrafficCity city(cars);
        if (!city.error.empty()) {
            state.SkipWithError(city.error.c_str());
            return;
        }
        for (int i = 0; i < 600; ++i) city.step(route, speed);
        if (all_far)
            for (TrafficDriver* d : city.drivers()) d->physics_distance = -1000;
        for (int i = 0; i < 60; ++i) city.step(route, speed);
        const long n = static_cast<long>(minutes * 60 * 60);
        std::vector<double> times;
        times.reserve(static_cast<size_t>(n));
        long allocating = 0, allocations = 0;
        for (long i = 0; i < n; ++i) {
            const long before = g_allocations.load();
            times.push_back(city.step(route, speed));
            const long made = g_allocations.load() - before;
            allocating += made > 0;
            allocations += made;
        }
        long kinematic = 0;
        for (TrafficDriver* d : city.drivers()) kinematic += d->game_object()->active_in_hierarchy() && d->kinematic;
        const double worst = *std::max_element(times.begin() + std::min<long>(60, n), times.end());
        state.SetIterationTime(percentile(times, 0.5));
        state.counters["median_us"] = percentile(times, 0.5) * 1e6;
        state.counters["p90_us"] = percentile(times, 0.90) * 1e6;
        state.counters["p99_us"] = percentile(times, 0.99) * 1e6;
        state.counters["worst_after_1s_us"] = worst * 1e6;
        state.counters["cars"] = city.spawner->active_count();
        state.counters["far_cars"] = static_cast<double>(kinematic);
        state.counters["allocating_frames"] = static_cast<double>(allocating);
        state.counters["allocations"] = static_cast<double>(allocations);
    }
}

void BM_TrafficCityDrive(benchmark::State& state) {
    const Route route = static_cast<Route>(state.range(0));
    const int cars = static_cast<int>(state.range(1));
    state.SetLabel(std::string(route_name(route)) + " at 30 m/s, " + std::to_string(cars) + " cars");
    run_case(state, route, cars, 30, 5, false);
}
BENCHMARK(BM_TrafficCityDrive)
    ->Args({static_cast<long>(Route::Square), 40})
    ->Args({static_cast<long>(Route::Border), 40})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_TrafficCityStanding(benchmark::State& state) {
    const int cars = static_cast<int>(state.range(0));
    const bool all_far = state.range(1) != 0;
    state.SetLabel(std::to_string(cars) + " cars" + (all_far ? ", every one lane-driven" : ""));
    run_case(state, Route::Standing, cars, 0, 1, all_far);
}
BENCHMARK(BM_TrafficCityStanding)
    ->Args({0, 0})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The city's load and its first frame (with the opening's start work), and the heap calls of that frame.
void BM_CityLoadAndFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        TrafficCity city(13);
        if (!city.error.empty()) {
            state.SkipWithError(city.error.c_str());
            return;
        }
        const long before = g_allocations.load();
        const double first = city.step(Route::Standing, 0);
        state.SetIterationTime(city.load_seconds);
        state.counters["load_ms"] = city.load_seconds * 1e3;
        state.counters["first_frame_us"] = first * 1e6;
        state.counters["first_frame_allocations"] = static_cast<double>(g_allocations.load() - before);
    }
}
BENCHMARK(BM_CityLoadAndFirstFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
