// The traffic system's own share of a frame: 40 drivers on the baked city's lanes following them, keeping
// their distance and watching the lights, with the car physics taken out (each car is moved along its
// heading by what its driver asks for). One fixed step of the drivers, and, for scale, the same cars
// as real traffic cars on wheels in the city's physics.
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/register.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/traffic/LaneNavigation.hpp"
#include "platform/traffic/TrafficDriver.hpp"
#include "platform/traffic/TrafficNetwork.hpp"
#include "player/register.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace qn;

namespace {

constexpr int kCars = 40;

struct Traffic {
    std::unique_ptr<App> app;
    TrafficNetwork* net = nullptr;
    std::vector<GameObject*> cars;
    std::vector<float> speeds = std::vector<float>(kCars, 0);

    explicit Traffic(bool physics) {
        app = std::make_unique<App>(AppOptions{.seed = 1, .echo_log = false});
        register_platform_classes();
        register_player_classes();
        GameObject* roads = instantiate(Resources::load_template("Prefabs/City/Traffic"));
        net = roads->get_component<TrafficNetwork>();
        if (physics) {
            GameObject* ground = app->create_object("Ground");
            ground->transform()->set_position({400, -0.5f, 400});
            ground->add_component<BoxCollider>()->set_size({820, 1, 820});
        }
        // Cars spread over the lanes round the middle of the city, a waypoint apart at least.
        const int n = static_cast<int>(net->waypoints.size());
        for (int k = 0; k < kCars; ++k) {
            const int w = (n / 2 + k * 37) % n;
            const TrafficWaypoint& wp = net->waypoints[w];
            Vec3 dir = net->waypoints[wp.next[0]].position - wp.position;
            const Quat rot = look_rotation(glm::normalize(Vec3(dir.x, 0, dir.z)));
            GameObject* car = nullptr;
            if (physics) {
                car = instantiate(Resources::load_template("Prefabs/Traffic/Traffic_car_1"), wp.position + Vec3(0, 0.3f, 0), rot);
            } else {
                car = app->create_object("Car");
                car->transform()->set_position(wp.position);
                car->transform()->set_rotation(rot);
                car->add_component<LaneNavigation>();
                auto* d = car->add_component<TrafficDriver>();
                Transform* t = car->transform();
                float* v = &speeds[k];
                d->set_speed_query([v](float& s) { s = *v; });
                d->set_steering_callback([t, v](float steer, float brake, float throttle, bool) {
                    *v = std::max(0.0f, *v + (throttle * 3 - brake * 6) * 0.02f);
                    t->set_rotation(t->rotation() * euler(0, steer * 2, 0));
                    t->set_position(t->position() + t->forward() * (*v * 0.02f));
                });
            }
            car->get_component<LaneNavigation>()->place_at(w);
            cars.push_back(car);
        }
        for (int i = 0; i < 200; ++i) app->step(0.02f);  // on their way
    }
};

void BM_TrafficDriversStep(benchmark::State& state) {
    Traffic t(false);
    for (auto _ : state) t.app->step(0.02f);
    state.counters["cars"] = kCars;
}
BENCHMARK(BM_TrafficDriversStep)->Unit(benchmark::kMicrosecond);

void BM_TrafficCarsOnWheelsStep(benchmark::State& state) {
    Traffic t(true);
    for (auto _ : state) t.app->step(0.02f);
    state.counters["cars"] = kCars;
}
BENCHMARK(BM_TrafficCarsOnWheelsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
