// Ten cops chasing the player in the city scene with the traffic on, as the game runs it: the player
// walks round a block on its sidewalk a little faster than the cops, who follow on the navigation mesh
// and take turns at the queue. The police's share of the frame is the difference between blocks of
// frames with the cops out and the same walk with them put away (median and p90 of this thread's CPU
// time, blocks interleaved so that both see the same traffic); the target is 30 us. Each block with the
// cops starts with them 4 to 22 m behind the player, within their detection range. Heap calls of the
// frames with cops are counted, and how many cops really chase: within range, walking, with a path on
// the mesh. Under callgrind, frame_with_cops and frame_without_cops split the instruction counts.
#include "app/register.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavMeshAgent.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/register.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/scene/SceneManager.hpp"
#include "stealing/police/Police_Movement_AI.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <time.h>

#include "bench/AllocationCounter.hpp"
#include "bench/BenchClock.hpp"

using namespace qn;

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kWalk = 4.2f;  // m/s: the cops walk 3.6
constexpr int kCops = 10;
constexpr int kTraffic = 40;
constexpr float kLap = 4 * 64.8f;  // the walk round the block

struct Chase {
    App app{{.seed = 1, .echo_log = false}};
    GameObject* player = nullptr;
    std::vector<GameObject*> cops;
    std::string error;
    long frame = 0;

    Chase() {
        register_platform_classes();
        register_game_classes();
        Settings::set_data_dir(QUENNEL_DATA_DIR);
        app.service<RenderSystem>().set_tracks_visibility(false);
        Prefs::set_int("option_traf_dencity", kTraffic);
        if (!SceneManager::load_scene_file_now(std::string(QUENNEL_DATA_DIR) + "/scenes/QuennelTouch.json", &error))
            return;
        player = app.find("/Player");
        if (!player) {
            error = "the city scene has no /Player";
            return;
        }
        bench::close_doors(app);
        Template* cop = Resources::load_template("Prefabs/Police/Cop");
        if (!cop) {
            error = "no cop template";
            return;
        }
        for (int i = 0; i < kCops; ++i) {
            GameObject* c = instantiate(cop, behind(i), identity_quat());
            c->send_message("Take_target_ticket", Arg(player->transform()));
            c->get_component<Police_Movement_AI>()->isMove = true;
            cops.push_back(c);
        }
    }
    // Cop i's place on the walk behind the player: 4 to 22 m, so that all stay within their detection
    // range (30 m) for a block while the player, a little faster, keeps out of their reach.
    Vec3 behind(int i) const {
        return bench::walk_round_block(kLap + kWalk * kFrame * static_cast<float>(frame) - 4 -
                                       2 * static_cast<float>(i));
    }
    // Put away, the player walks on without them: they come back behind the player, chasing.
    void show_cops(bool on) {
        for (int i = 0; i < kCops; ++i) {
            GameObject* c = cops[static_cast<size_t>(i)];
            if (on) {
                const Vec3 at = behind(i), ahead = behind(i - 1);
                c->transform()->set_position_and_rotation(at, look_rotation(Vec3(ahead.x - at.x, 0, ahead.z - at.z)));
            }
            c->set_active(on);
        }
    }
    enum class Frames { warming_up, with_cops, without_cops };
    double step(Frames kind) {
        // Carried along the walk: without this the body would gather speed falling, frame after frame.
        player->transform()->set_position(bench::walk_round_block(kWalk * kFrame * static_cast<float>(frame++)));
        if (Rigidbody* rb = player->get_component<Rigidbody>()) rb->set_velocity({0, 0, 0});
        const double c0 = bench::thread_seconds();
        if (kind == Frames::warming_up) frame_warming_up(app);
        else if (kind == Frames::with_cops) frame_with_cops(app);
        else frame_without_cops(app);
        const double t = bench::thread_seconds() - c0;
        log_capture::clear();
        return t;
    }
    // Not inlined nor folded into one: a profile tells the three kinds of frames apart by these names.
    [[gnu::noinline, gnu::no_icf]] static void frame_warming_up(App& a) { a.step(kFrame); }
    [[gnu::noinline, gnu::no_icf]] static void frame_with_cops(App& a) { a.step(kFrame); }
    [[gnu::noinline, gnu::no_icf]] static void frame_without_cops(App& a) { a.step(kFrame); }
    // Cops near enough to chase (the cop's detection range), walking, and following a path on the mesh.
    int chasing() const {
        int n = 0;
        const Vec3 p = player->transform()->position();
        for (GameObject* c : cops) {
            const Police_Movement_AI* ai = c->get_component<Police_Movement_AI>();
            const NavMeshAgent* agent = c->get_component<NavMeshAgent>();
            if (ai && agent && ai->isMove && agent->has_path() &&
                sqr_distance(c->transform()->position(), p) < ai->detect_distance)
                ++n;
        }
        return n;
    }
};

double at(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

void BM_PoliceChase(benchmark::State& state) {
    constexpr int kBlocks = 24;
    constexpr int kBlockFrames = 300;
    for (auto _ : state) {
        Chase c;
        if (!c.error.empty()) {
            state.SkipWithError(c.error.c_str());
            return;
        }
        // Ten seconds for the traffic to come in and the cops to set off.
        for (int i = 0; i < 600; ++i) c.step(Chase::Frames::warming_up);
        std::vector<double> with, without;
        long allocations = 0, allocating = 0, chasing_frames = 0;
        for (int b = 0; b < kBlocks; ++b) {
            const bool on = b % 2 == 0;
            c.show_cops(on);
            const Chase::Frames kind = on ? Chase::Frames::with_cops : Chase::Frames::without_cops;
            for (int i = 0; i < 30; ++i) c.step(kind);  // the switch itself is not measured
            for (int i = 0; i < kBlockFrames; ++i) {
                const long before = g_allocations.load();
                const double t = c.step(kind);
                (on ? with : without).push_back(t);
                if (on) {
                    const long made = g_allocations.load() - before;
                    allocations += made;
                    allocating += made > 0;
                    chasing_frames += c.chasing();
                }
            }
        }
        int chasing = 0;
        for (GameObject* cop : c.cops)
            if (Police_Movement_AI* ai = cop->get_component<Police_Movement_AI>(); ai && ai->isMove) ++chasing;
        const double share = at(with, 0.5) - at(without, 0.5);
        state.SetIterationTime(share > 0 ? share : 1e-9);
        state.counters["police_median_us"] = share * 1e6;
        state.counters["police_p90_us"] = (at(with, 0.9) - at(without, 0.9)) * 1e6;
        state.counters["police_p99_us"] = (at(with, 0.99) - at(without, 0.99)) * 1e6;
        state.counters["frame_median_us"] = at(with, 0.5) * 1e6;
        state.counters["frame_p99_us"] = at(with, 0.99) * 1e6;
        state.counters["frame_without_median_us"] = at(without, 0.5) * 1e6;
        state.counters["cops_walking"] = chasing;
        state.counters["cops_chasing_mean"] = static_cast<double>(chasing_frames) / static_cast<double>(with.size());
        state.counters["allocating_frames"] = static_cast<double>(allocating);
        state.counters["allocations"] = static_cast<double>(allocations);
    }
}
BENCHMARK(BM_PoliceChase)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
