// The engine core's two hot paths: a message by name to an object of eight components (against a
// lookup of the name in a std::map per component), and one frame over 10,000 idle components, which
// must not touch the heap once warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "platform/engine/App.hpp"

#include "bench/AllocationCounter.hpp"

namespace {

using namespace qn;

// Names the game's components bind; the fifth component answers "Load_Mission".
constexpr int kComponents = 8;
constexpr int kAnswering = 4;
// Row N belongs to BnComp<N> and, in the map version, to comps[N]. Column 0 is bound to the
// handler that counts, and the other three columns to empty ones.
const char* const kOps[kComponents][4] = {
    {"Take_Message", "Button_phone", "Steps", "Finish"},
    {"Add_Radar_Target", "Hide_Radar_Target", "Unhide_Radar_Target", "Remove_Radar_Target"},
    {"Take_message_phone_work", "Button_message", "Skip_talk", "Initialization"},
    {"Not_enough_player_money", "Look_camera_forward", "Button_look_camera_forward", "Enable_Warps"},
    {"Load_Mission", "Congratulation", "Button_ok_cong", "Reload_lvl"},
    {"Take_Loader", "Start_mission", "SetBuild_Info", "Take_arrest"},
    {"Active_Mission", "Button_Down", "Arm_Flex", "Work_dress"},
    {"Take_message_police", "Take_message_police_target", "transform_object", "PowerOn"},
};
// Must stay a column 0 name that occurs once in kOps. It stands in row 4, so one send runs one
// counting handler, whether it goes through the components or the maps.
const char* const kSent = "Load_Mission";

// Raised by BnComp::a and by the map handlers alike, and not set back between benchmarks, so it is
// a running total for the whole process.
long g_answers = 0;

// Each N makes a distinct class, so one object carries eight component types, each binding its own
// four names, instead of eight copies of one type.
template <int N>
struct BnComp : Component {
    // Pairs the names of row N with a, b, c and d in column order. The table and this chain have
    // to keep the same order, or the sent name would reach an empty handler.
    static void bind(Binder<BnComp>& b) {
        b.op(kOps[N][0], &BnComp::a).op(kOps[N][1], &BnComp::b).op(kOps[N][2], &BnComp::c).op(kOps[N][3], &BnComp::d);
    }
    void a() { ++g_answers; }
    void b() {}
    void c() {}
    void d() {}
};

// The sequence argument is there only so that N... can be deduced. The comma fold then adds
// BnComp<0> to BnComp<7> in that order.
template <int... N>
GameObject* make_target(App& app, std::integer_sequence<int, N...>) {
    GameObject* go = app.create_object("Main Camera");
    (go->add_component<BnComp<N>>(), ...);
    return go;
}

// The alternative the interned ids replace: each component keeps its operations in a map by name.
struct MapComponent {
    std::map<std::string, std::function<void()>> ops;
};
std::vector<MapComponent> make_map_target() {
    std::vector<MapComponent> comps(kComponents);
    // Mirrors the binding in BnComp: column 0 counts, the rest do nothing. Both lambdas are
    // wrapped in std::function because two different lambda types would give the conditional no
    // common type.
    for (int i = 0; i < kComponents; ++i)
        for (int k = 0; k < 4; ++k)
            comps[static_cast<size_t>(i)].ops[kOps[i][k]] = k == 0 ? std::function<void()>([] { ++g_answers; })
                                                                   : std::function<void()>([] {});
    return comps;
}
// Asks every component and does not stop at the first hit. For kSent that is eight lookups and one
// call, so it returns 1.
int map_send(std::vector<MapComponent>& comps, const std::string& name) {
    int received = 0;
    for (MapComponent& c : comps) {
        // find leaves the map unchanged on a miss. Operator [] would insert an empty function
        // there, and calling that throws.
        auto it = c.ops.find(name);
        if (it != c.ops.end()) {
            it->second();
            ++received;
        }
    }
    return received;
}

// The order of the members matters: target is made inside app, so app has to be declared, and
// therefore constructed, first.
struct MessageFixture {
    App app{AppOptions{.seed = 1, .echo_log = false}};
    GameObject* target = make_target(app, std::make_integer_sequence<int, kComponents>{});
};

// Passes the name as text on every send, so whatever the text overload does to resolve it is part
// of the measured time.
void BM_SendMessageByName(benchmark::State& state) {
    MessageFixture fx;
    const std::string_view name = kSent;
    for (auto _ : state) benchmark::DoNotOptimize(fx.target->send_message(name));
    if (g_answers == 0) state.SkipWithError("nobody answered");
}
BENCHMARK(BM_SendMessageByName)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SendMessageInterned(benchmark::State& state) {
    MessageFixture fx;
    // Built once before the loop, so the timing covers the send alone and not the making of the
    // MessageName.
    const MessageName name(kSent);
    for (auto _ : state) benchmark::DoNotOptimize(fx.target->send_message(name));
}
BENCHMARK(BM_SendMessageInterned)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_SendThroughMapsPerComponent(benchmark::State& state) {
    std::vector<MapComponent> comps = make_map_target();
    // The map is keyed by std::string. Holding the key as one here keeps the loop from building a
    // temporary string for each lookup.
    const std::string name = kSent;
    for (auto _ : state) benchmark::DoNotOptimize(map_send(comps, name));
}
BENCHMARK(BM_SendThroughMapsPerComponent)->Repetitions(9)->ReportAggregatesOnly(true);

// The three side by side, batch after batch, so that the speed-ups compare like with like on a busy
// machine: counters give the median nanoseconds per send of each and the speed-ups over the maps.
void BM_SendSideBySide(benchmark::State& state) {
    MessageFixture fx;
    std::vector<MapComponent> comps = make_map_target();
    const std::string_view by_name = kSent;
    const MessageName interned(kSent);
    const std::string map_key = kSent;
    // One pair of clock reads is spread over 2,000 sends, so the cost of reading the clock hardly
    // shows in the figure per send.
    constexpr int kBatch = 2000;
    std::vector<double> t_name, t_interned, t_map;
    // Returns the mean nanoseconds per send of one batch. The sender is a template parameter, so
    // no std::function call is added to what is timed.
    auto time_batch = [](auto&& send) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(send());
        return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / kBatch;
    };
    for (auto _ : state) {
        t_name.push_back(time_batch([&] { return fx.target->send_message(by_name); }));
        t_interned.push_back(time_batch([&] { return fx.target->send_message(interned); }));
        t_map.push_back(time_batch([&] { return map_send(comps, map_key); }));
    }
    // Takes a copy because nth_element reorders its input. With 300 samples it returns the one at
    // sorted index 150, the upper of the two middle ones; with no samples it returns 0.
    auto median = [](std::vector<double> v) {
        if (v.empty()) return 0.0;
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double name_ns = median(t_name), interned_ns = median(t_interned), map_ns = median(t_map);
    state.counters["by_name_ns"] = name_ns;
    state.counters["interned_ns"] = interned_ns;
    state.counters["map_ns"] = map_ns;
    // Map time over send time, so above 1 means faster than the maps: 200 ns against 50 ns gives
    // 4. A zero median reports 0 instead of dividing by it.
    state.counters["speedup_by_name"] = name_ns > 0 ? map_ns / name_ns : 0;
    state.counters["speedup_interned"] = interned_ns > 0 ? map_ns / interned_ns : 0;
}
// Each iteration times one batch of each kind, so 300 iterations give every median 300 samples.
// The benchmark's own time column covers all three batches together; the counters hold the
// separate figures.
BENCHMARK(BM_SendSideBySide)->Iterations(300);

// --- one frame over idle components ------------------------------------------------------------

struct BnIdle : Component {
    void Update() override {}
};

void BM_FrameOverIdleComponents(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    App app(AppOptions{.seed = 1, .echo_log = false});
    for (int i = 0; i < n; ++i) app.create_object("Idle")->add_component<BnIdle>();
    app.run_frames(3);  // starts done, lists settled
    long allocations = 0;
    for (auto _ : state) {
        // Read right before and after the step, so allocations made elsewhere, such as in the
        // setup, stay out of the sum.
        const long before = g_allocations.load(std::memory_order_relaxed);
        app.step(1.0f / 60.0f);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = frames > 0 ? static_cast<double>(allocations) / frames : 0;
    // A rate inverted is time per item: frames times n component updates, divided into the elapsed
    // time. A 50 us frame over 10,000 components shows as 5 ns.
    state.counters["per_component"] =
        benchmark::Counter(frames * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Tests the sum and not the average, so a single allocation in any measured frame fails the
    // run.
    if (allocations > 0) state.SkipWithError("a warm frame allocated on the heap");
}
BENCHMARK(BM_FrameOverIdleComponents)->Arg(10000)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
