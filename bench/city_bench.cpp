// The city scene as the game runs it, with the player moved along fixed routes at running and driving
// pace for five game minutes: the whole frame's time (median, p99, worst; wall clock, and this thread's
// CPU time, which leaves out the moments a busy machine gives to other processes), the streamers' own
// share, how long their queues grow, and how many streamed objects stand in cells outside the window
// after one minute and after five. Then the heap: a warm city frame, walking and at driving pace, must
// not allocate (the benchmark fails if one does). The save is a new game's, so the traffic a new game
// spawns drives through every frame.
#include "app/register.hpp"
#include "city/streaming/map_generator.hpp"
#include "core/launch/Main_Menu.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/scene/SceneManager.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
constexpr long kFiveMinutes = 5 * 60 * 60;

enum class Route { Streets, Diagonal, Border };

// Street centre lines of the baked city run every 80 m (x or z = 90, 170, ... 730); the square of
// streets spans 90..650 (560 m a side). The diagonal crosses the blocks corner to corner and back; the
// border walk follows the line between two columns of cells with a body's few centimetres of jitter.
Vec3 route_at(Route r, float d, long frame) {
    constexpr float lo = 90, hi = 650, side = hi - lo;
    switch (r) {
        case Route::Streets: {
            const float s = std::fmod(d, 4 * side);
            if (s < side) return {lo + s, 0.05f, lo};
            if (s < 2 * side) return {hi, 0.05f, lo + s - side};
            if (s < 3 * side) return {hi - (s - 2 * side), 0.05f, hi};
            return {lo, 0.05f, hi - (s - 3 * side)};
        }
        case Route::Diagonal: {
            const float len = side * std::sqrt(2.0f);
            float s = std::fmod(d, 2 * len);
            if (s > len) s = 2 * len - s;
            const float k = s / std::sqrt(2.0f);
            return {lo + k, 0.05f, lo + k};
        }
        case Route::Border: {
            float s = std::fmod(d, 2 * side);
            if (s > side) s = 2 * side - s;
            const float jitter = (frame / 3) % 2 ? 0.03f : -0.03f;
            return {400 + jitter, 0.05f, lo + s};
        }
    }
    return {};
}

// This thread's CPU time: a frame's own cost, without the time the machine gave to other processes.
const char* route_name(Route r) { return r == Route::Streets ? "streets" : r == Route::Diagonal ? "diagonal" : "border"; }

struct City {
    App app{{.seed = 1, .echo_log = false}};
    GameObject* player = nullptr;
    std::vector<map_generator*> gens;
    std::string error;
    long frame = 0;

    City() {
        register_platform_classes();
        register_game_classes();
        Settings::set_data_dir(QUENNEL_DATA_DIR);
        // A new game's save, as the menu writes it: the traffic runs at its first-start density.
        Main_Menu::write_first_start_defaults();
        if (!SceneManager::load_scene_file_now(std::string(QUENNEL_DATA_DIR) + "/scenes/QuennelTouch.json", &error)) return;
        player = app.find("/Player");
        if (!player) error = "the city scene has no /Player";
        for (Transform* root : app.roots())
            for (map_generator* g : root->game_object()->get_components_in_children<map_generator>()) gens.push_back(g);
        if (gens.empty()) error = "the city scene has no streamer";
        for (map_generator* g : gens) g->set_enabled(false);
    }

    // One frame; the streamers' own share is timed apart, so they are stepped by hand after the frame.
    double step(Route r, float speed) {
        player->transform()->set_position(route_at(r, speed * kFrame * static_cast<float>(frame), frame));
        ++frame;
        app.step(kFrame);
        const auto t0 = std::chrono::steady_clock::now();
        for (map_generator* g : gens) g->Update();
        const double streamers = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        log_capture::clear();
        return streamers;
    }

    // Streamed objects standing for records of cells outside the current window, not counting those
    // waiting in the parking queue.
    long outside_window() const {
        long n = 0;
        for (const map_generator* g : gens) {
            const std::vector<int>& w = g->window();
            for (size_t c = 0; c < g->map_source.size(); ++c) {
                if (std::find(w.begin(), w.end(), static_cast<int>(c)) != w.end()) continue;
                for (const Temp_map_source& s : g->map_source[c].source)
                    for (const Temp_Transform& t : s.target_transform) n += t.isLoaded && !t.queued_park;
            }
        }
        return n;
    }
    size_t placings() const {
        size_t n = 0;
        for (const map_generator* g : gens) n = std::max(n, g->queued_placings());
        return n;
    }
    // Traffic cars driving in the city now.
    long traffic_cars() const {
        const ClassInfo* driver = ClassRegistry::instance().find("TrafficDriver");
        long n = 0;
        app.visit_objects([&](const GameObject* go) {
            if (!go->active_in_hierarchy()) return false;
            n += driver && go->get_component(*driver) != nullptr;
            return true;
        });
        return n;
    }
    size_t parkings() const {
        size_t n = 0;
        for (const map_generator* g : gens) n = std::max(n, g->queued_parkings());
        return n;
    }
};

void BM_CityDrive(benchmark::State& state) {
    const Route route = static_cast<Route>(state.range(0));
    const float speed = static_cast<float>(state.range(1));
    state.SetLabel(std::string(route_name(route)) + " at " + std::to_string(state.range(1)) + " m/s");
    for (auto _ : state) {
        City city;
        if (!city.error.empty()) {
            state.SkipWithError(city.error.c_str());
            return;
        }
        std::vector<double> times, cpu_times, streamer_times;
        times.reserve(kFiveMinutes);
        cpu_times.reserve(kFiveMinutes);
        streamer_times.reserve(kFiveMinutes);
        size_t max_load = 0, max_unload = 0;
        long outside_first_minute = 0;
        for (long i = 0; i < kFiveMinutes; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = bench::thread_seconds();
            streamer_times.push_back(city.step(route, speed));
            cpu_times.push_back(bench::thread_seconds() - c0);
            times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
            max_load = std::max(max_load, city.placings());
            max_unload = std::max(max_unload, city.parkings());
            if (i == 60 * 60) outside_first_minute = city.outside_window();
        }
        const long outside_end = city.outside_window();
        std::vector<double> sorted = times;
        std::sort(sorted.begin(), sorted.end());
        double total = 0;
        for (double t : times) total += t;
        state.SetIterationTime(total);
        state.counters["median_us"] = sorted[sorted.size() / 2] * 1e6;
        state.counters["p90_us"] = sorted[sorted.size() * 90 / 100] * 1e6;
        state.counters["p99_us"] = sorted[sorted.size() * 99 / 100] * 1e6;
        state.counters["worst_us"] = sorted.back() * 1e6;
        std::sort(cpu_times.begin(), cpu_times.end());
        state.counters["cpu_median_us"] = cpu_times[cpu_times.size() / 2] * 1e6;
        state.counters["cpu_p99_us"] = cpu_times[cpu_times.size() * 99 / 100] * 1e6;
        state.counters["cpu_worst_us"] = cpu_times.back() * 1e6;
        std::sort(streamer_times.begin(), streamer_times.end());
        state.counters["streamers_median_us"] = streamer_times[streamer_times.size() / 2] * 1e6;
        state.counters["streamers_p99_us"] = streamer_times[streamer_times.size() * 99 / 100] * 1e6;
        state.counters["streamers_worst_us"] = streamer_times.back() * 1e6;
        state.counters["max_placing_queue"] = static_cast<double>(max_load);
        state.counters["max_parking_queue"] = static_cast<double>(max_unload);
        state.counters["outside_1min"] = static_cast<double>(outside_first_minute);
        state.counters["outside_5min"] = static_cast<double>(outside_end);
    }
}

BENCHMARK(BM_CityDrive)
    ->ArgsProduct({{static_cast<long>(Route::Streets), static_cast<long>(Route::Diagonal), static_cast<long>(Route::Border)},
                   {6, 15, 30}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Two laps of the route warm the pools and buffers; the third is measured frame by frame.
void BM_CityFrameAllocations(benchmark::State& state) {
    const Route route = static_cast<Route>(state.range(0));
    const float speed = static_cast<float>(state.range(1));
    state.SetLabel(std::string(route_name(route)) + " at " + std::to_string(state.range(1)) + " m/s");
    for (auto _ : state) {
        City city;
        if (!city.error.empty()) {
            state.SkipWithError(city.error.c_str());
            return;
        }
        const long lap = static_cast<long>(4 * 560 / (speed * kFrame));
        for (long i = 0; i < 2 * lap; ++i) city.step(route, speed);
        long allocating = 0, total = 0;
        for (long i = 0; i < lap; ++i) {
            const long before = g_allocations.load();
            city.step(route, speed);
            const long made = g_allocations.load() - before;
            if (made > 0 && allocating++ < 5) std::fprintf(stderr, "frame %ld allocated %ld\n", city.frame, made);
            total += made;
        }
        const long cars = city.traffic_cars();
        state.counters["traffic_cars"] = static_cast<double>(cars);
        if (cars == 0) state.SkipWithError("the city ran with no traffic");
        state.counters["frames"] = static_cast<double>(lap);
        state.counters["allocating_frames"] = static_cast<double>(allocating);
        state.counters["allocations"] = static_cast<double>(total);
        // The counters of a failed benchmark are not reported: the figures go into the message.
        const std::string why = "a warm city frame allocated: " + std::to_string(total) + " heap calls in " +
                                std::to_string(allocating) + " of " + std::to_string(lap) + " frames";
        if (allocating > 0) state.SkipWithError(why.c_str());
    }
}
BENCHMARK(BM_CityFrameAllocations)
    ->Args({static_cast<long>(Route::Streets), 2})
    ->Args({static_cast<long>(Route::Streets), 30})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
