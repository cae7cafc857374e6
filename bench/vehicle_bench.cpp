// One physics step of the driving city: 40 traffic cars on wheels following the baked lanes, 4 of the
// player's cars driven by the player's inputs (turning circles on the streets), among every static collider the baked city
// holds (buildings, lamps, trees, benches, fences) on the ground slab.
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/input/Input.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/register.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/traffic/LaneNavigation.hpp"
#include "platform/traffic/TrafficNetwork.hpp"
#include "platform/vehicles/CarController.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"
#include "player/register.hpp"
#include "player/vehicles/DashboardInputs.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace qn;

namespace {

constexpr int kTrafficCars = 40;
constexpr int kPlayerCars = 4;

// A file that can't be opened reads as empty input, which the parser rejects by throwing, so
// missing city data stops the run instead of giving an empty city.
nlohmann::json read_json(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// Expects an array of at least three numbers in x, y, z order; the length isn't checked.
Vec3 vec3(const nlohmann::json& j) { return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()}; }

// The constructor builds the whole scene in order: app and classes, ground, static colliders,
// traffic, player's cars, then a warm-up. The benchmark afterwards only steps the app and reads
// the counts and cars kept here.
struct DrivingCity {
    std::unique_ptr<App> app;
    int statics = 0;
    std::vector<CarController*> player_cars;

    DrivingCity() {
        app = std::make_unique<App>(AppOptions{.seed = 1, .echo_log = false});
        register_platform_classes();
        register_player_classes();
        GameObject* cam = app->create_object("Main Camera");
        cam->set_tag("MainCamera");
        cam->add_component<VehicleInputHub>();
        GameObject* ground = app->create_object("Ground");
        // The slab is 1 high and centred at y = -0.5, so its top lies at y = 0; in x and z it runs
        // from -10 to 810.
        ground->transform()->set_position({400, -0.5f, 400});
        ground->add_component<BoxCollider>()->set_size({820, 1, 820});
        add_city_statics();

        GameObject* roads = instantiate(Resources::load_template("Prefabs/City/Traffic"));
        auto* net = roads->get_component<TrafficNetwork>();
        const int n = static_cast<int>(net->waypoints.size());
        for (int k = 0; k < kTrafficCars; ++k) {
            // Steps of 37 from the middle of the list spread the cars out, wrapping at the end:
            // with n = 1000, k = 13 gives 981 and k = 14 gives 18. The network must have
            // waypoints, as n = 0 would break the modulo.
            const int w = (n / 2 + k * 37) % n;
            const TrafficWaypoint& wp = net->waypoints[w];
            // The car faces its first following waypoint. Height is dropped so it starts level,
            // which needs the two points to differ in x or z, since a zero vector can't be
            // normalized.
            const Vec3 dir = net->waypoints[wp.next[0]].position - wp.position;
            const Quat rot = look_rotation(glm::normalize(Vec3(dir.x, 0, dir.z)));
            const char* path = k % 2 ? "Prefabs/Traffic/Traffic_car_2" : "Prefabs/Traffic/Traffic_car_1";
            GameObject* car = instantiate(Resources::load_template(path), wp.position + Vec3(0, 0.3f, 0), rot);
            // The same index that set the body's position, so navigation starts from where the car
            // stands.
            car->get_component<LaneNavigation>()->place_at(w);
        }
        // The player's cars turn tight circles on streets of their own, away from the traffic.
        DashboardInputs::fuel_current = 1;
        for (int k = 0; k < kPlayerCars; ++k) {
            // Before wrapping, the indices are 101, 712, 1323 and 1934. Unlike the traffic, these
            // cars all start with the identity rotation, whatever the lane's direction.
            const TrafficWaypoint& wp = net->waypoints[(k * 611 + 101) % n];
            GameObject* car = instantiate(Resources::load_template("Prefabs/Vehicles/Player_cars/Car_player"),
                                          wp.position + Vec3(0, 0.45f, 0), Quat(1, 0, 0, 0));
            auto* cc = car->get_component<CarController>();
            cc->canControl = true;
            player_cars.push_back(cc);
        }
        // Set once and held: nothing later in this benchmark changes the axes, so the cars keep
        // turning through the 5 s warm-up (250 steps of 0.02 s) and the measured steps.
        InputDriver::set_axis("Vertical", 0.3f);
        InputDriver::set_axis("Horizontal", 1);
        for (int i = 0; i < 250; ++i) app->step(0.02f);  // on their way
    }

    // Every static object the baked city places, as its template's box collider.
    void add_city_statics() {
        const std::string data = QUENNEL_DATA_DIR;
        const nlohmann::json city = read_json(data + "/Resources/Prefabs/City/Streaming.json");
        std::map<std::string, std::pair<Vec3, Vec3>> boxes;  // centre, size
        for (const auto& layer : city["object"]["children"]) {
            if (layer["name"] != "City_static") continue;
            const auto& f = layer["components"][0]["fields"];
            for (const auto& cell : f["map_source"]) {
                // The JSON is const, where indexing a missing key is undefined, so optional keys
                // such as this one and the rotation are tested first.
                if (!cell.contains("source")) continue;
                for (const auto& src : cell["source"]) {
                    const std::string type = src["target_name"];
                    auto it = boxes.find(type);
                    if (it == boxes.end()) {
                        // Read only at a type's first appearance; later placements reuse the
                        // cached box. The collider must be the template's first component.
                        const nlohmann::json t = read_json(data + "/Resources/Prefabs/Map_generator/" + type + ".json");
                        const auto& box = t["object"]["components"][0]["fields"];
                        it = boxes.emplace(type, std::make_pair(vec3(box["center"]), vec3(box["size"]))).first;
                    }
                    for (const auto& at : src["target_transform"]) {
                        GameObject* go = app->create_object(type);
                        go->transform()->set_position(vec3(at["position"]));
                        if (at.contains("rotation")) go->transform()->set_rotation(euler(vec3(at["rotation"])));
                        auto* c = go->add_component<BoxCollider>();
                        c->set_center(it->second.first);
                        c->set_size(it->second.second);
                        ++statics;
                    }
                }
            }
        }
    }
};

// The city is built and warmed up before the loop, so neither counts towards the measured time.
// The library may call this function several times while it settles the iteration count, each time
// with a fresh city.
void BM_DrivingCityPhysicsStep(benchmark::State& state) {
    DrivingCity city;
    PhysicsWorld& world = city.app->service<PhysicsWorld>();
    std::vector<double> ms;
    for (auto _ : state) {
        // A separate clock around each step, because the library's own timing gives no median
        // within a run.
        const auto t0 = std::chrono::steady_clock::now();
        city.app->step(0.02f);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    // For an even count this takes the upper of the two middle values: with 4 samples, ms[2].
    state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
    state.counters["traffic_cars"] = kTrafficCars;
    state.counters["player_cars"] = kPlayerCars;
    state.counters["static_colliders"] = city.statics;
    state.counters["bodies"] = static_cast<double>(world.body_count());
    // Averages the cars' speeds as they stand after the last step, not over the run; it shows
    // whether they were really driving.
    float kmh = 0;
    for (CarController* cc : city.player_cars) kmh += cc->speed;
    state.counters["player_kmh_mean"] = kmh / kPlayerCars;
}
// A longer minimum time gives the median more steps to draw on.
BENCHMARK(BM_DrivingCityPhysicsStep)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
