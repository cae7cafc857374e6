// The physics of a city: 2,000 static building boxes on a ground slab, 200 loose bodies kept awake on a
// square, and 30 cars on wheels driving in circles. One fixed step, and 1,000 raycasts against it; a
// raycast after a few bodies moved; heap allocations of a warm step.
#include "AllocationCounter.hpp"
#include "platform/engine/App.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/physics/SphereCollider.hpp"
#include "platform/physics/WheelCollider.hpp"

#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

using namespace qn;

namespace {

struct City {
    std::unique_ptr<App> app;
    std::vector<Rigidbody*> loose;
    std::vector<WheelCollider*> wheels;
    std::mt19937 rng{3};

    float u(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }

    City() {
        app = std::make_unique<App>(AppOptions{.seed = 1, .echo_log = false});
        GameObject* ground = app->create_object("Ground");
        ground->transform()->set_position({0, -0.5f, 0});
        ground->add_component<BoxCollider>()->set_size({700, 1, 700});
        // 46 x 46 blocks every 14 m, leaving a square of 8 x 8 blocks free in the middle.
        int buildings = 0;
        for (int i = 0; i < 46 && buildings < 2000; ++i) {
            for (int j = 0; j < 46 && buildings < 2000; ++j) {
                if (i >= 19 && i < 27 && j >= 19 && j < 27) continue;
                const float h = u(5, 30);
                GameObject* b = app->create_object("Building");
                b->transform()->set_position({(i - 23) * 14.0f, h / 2, (j - 23) * 14.0f});
                b->add_component<BoxCollider>()->set_size({9, h, 9});
                ++buildings;
            }
        }
        for (int k = 0; k < 200; ++k) {
            GameObject* go = app->create_object("Loose");
            go->transform()->set_position({u(-50, 50), u(0.5f, 3), u(-50, 50)});
            if (k % 2) go->add_component<BoxCollider>()->set_size({0.6f, 0.6f, 0.6f});
            else go->add_component<SphereCollider>()->set_radius(0.3f);
            loose.push_back(go->add_component<Rigidbody>());
        }
        for (int k = 0; k < 30; ++k) {
            GameObject* car = app->create_object("Car");
            car->transform()->set_position({(k % 6 - 2.5f) * 16, 1, (k / 6 - 2) * 16});
            car->add_component<BoxCollider>()->set_size({2, 0.5f, 4});
            auto* rb = car->add_component<Rigidbody>();
            rb->set_mass(1000);
            rb->set_drag(0.3f);
            const Vec3 corners[] = {{-0.9f, 0, 1.4f}, {0.9f, 0, 1.4f}, {-0.9f, 0, -1.4f}, {0.9f, 0, -1.4f}};
            for (int w = 0; w < 4; ++w) {
                GameObject* wo = app->create_object("Wheel", car->transform());
                wo->transform()->set_local_position(corners[w]);
                auto* wc = wo->add_component<WheelCollider>();
                wc->set_radius(0.35f);
                wc->set_motor_torque(150);
                if (w < 2) wc->set_steer_angle(25);
                wheels.push_back(wc);
            }
        }
        for (int i = 0; i < 100; ++i) step();  // everything lands and the cars get going
    }
    void step() {
        for (Rigidbody* b : loose) b->WakeUp();
        app->step(0.02f);
    }
};

// Bullet's own allocations go through its allocator, not operator new: counted apart.
std::atomic<long> g_bullet_allocations{0};
void* counted_bt_alloc(size_t n) {
    g_bullet_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n);
}
void counted_bt_free(void* p) { std::free(p); }

void BM_PhysicsStepCity(benchmark::State& state) {
    btAlignedAllocSetCustom(counted_bt_alloc, counted_bt_free);
    City city;
    for (auto _ : state) city.step();
    // The physics step alone (the frame around it is the engine's): a warm one allocates nothing of
    // its own; Bullet allocates for pairs of bodies that begin to touch.
    PhysicsWorld& world = city.app->service<PhysicsWorld>();
    const long before = g_allocations.load();
    const long bullet_before = g_bullet_allocations.load();
    for (int i = 0; i < 50; ++i) {
        for (Rigidbody* b : city.loose) b->WakeUp();
        world.fixed_step(0.02f);
    }
    state.counters["allocs_per_step"] = static_cast<double>(g_allocations.load() - before) / 50;
    state.counters["bullet_allocs_per_step"] = static_cast<double>(g_bullet_allocations.load() - bullet_before) / 50;
    state.counters["bodies"] = static_cast<double>(city.app->service<PhysicsWorld>().body_count());
    state.counters["colliders"] = static_cast<double>(city.app->service<PhysicsWorld>().collider_count());
}
BENCHMARK(BM_PhysicsStepCity)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void raycasts(benchmark::State& state, bool auto_sync) {
    City city;
    Physics::set_auto_sync_transforms(auto_sync);
    Physics::SyncTransforms();
    struct Ray {
        Vec3 origin, dir;
        float length;
    };
    std::vector<Ray> rays;
    for (int i = 0; i < 1000; ++i) {
        const Vec3 o{city.u(-320, 320), city.u(1, 40), city.u(-320, 320)};
        // Half straight down (ground checks), half level along the streets (sight lines).
        const Vec3 d = i % 2 ? Vec3(0, -1, 0) : normalized(Vec3(city.u(-1, 1), city.u(-0.1f, 0.1f), city.u(-1, 1)));
        rays.push_back({o, d, i % 2 ? 50.0f : 100.0f});
    }
    int hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        for (const Ray& r : rays) hits += Physics::Raycast(r.origin, r.dir, hit, r.length);
    }
    benchmark::DoNotOptimize(hits);
    state.counters["hits_per_1000"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}

// 1,000 raycasts with nothing moved between them: what a sync that knows nothing moved costs.
void BM_Raycast1000(benchmark::State& state) { raycasts(state, false); }
BENCHMARK(BM_Raycast1000)->Unit(benchmark::kMillisecond);

// The same with every query first comparing all transforms (the engine cannot yet say that none moved).
void BM_Raycast1000AutoSync(benchmark::State& state) { raycasts(state, true); }
BENCHMARK(BM_Raycast1000AutoSync)->Unit(benchmark::kMillisecond);

// One raycast after 10 bodies were moved by hand, among the 2,000 static colliders: what the sync
// before a query costs when a few things moved. The moves alone (no raycast) for reference.
void moves_then_raycast(benchmark::State& state, bool cast) {
    City city;
    Physics::SyncTransforms();
    std::vector<Transform*> moved;
    std::vector<Vec3> home;
    for (size_t k = 0; k < 10; ++k) {
        moved.push_back(city.loose[k * 20]->transform());
        home.push_back(moved.back()->position());
    }
    const Vec3 origin{3, 20, 3};
    const Vec3 down{0, -1, 0};
    int hits = 0;
    float lift = 0;
    for (auto _ : state) {
        lift = lift == 0 ? 0.01f : 0;
        for (size_t k = 0; k < moved.size(); ++k) moved[k]->set_position(home[k] + Vec3(0, lift, 0));
        RaycastHit hit;
        if (cast) hits += Physics::Raycast(origin, down, hit, 50);
    }
    benchmark::DoNotOptimize(hits);
}
void BM_RaycastAfter10Moves(benchmark::State& state) { moves_then_raycast(state, true); }
BENCHMARK(BM_RaycastAfter10Moves)->Unit(benchmark::kMicrosecond);
void BM_10MovesAlone(benchmark::State& state) { moves_then_raycast(state, false); }
BENCHMARK(BM_10MovesAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
