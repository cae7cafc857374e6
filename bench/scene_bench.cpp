// Loading a scene of 10,000 objects: parse, build, set fields (references included) and wake them.
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/scene/SceneManager.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using namespace qn;

class BenchMarker : public Component {
 public:
    // The strings here must match the keys that make_scene writes under "fields", and between them
    // they cover an int, a float, a string, a vector and an object reference.
    static void bind(Binder<BenchMarker>& b) {
        b.field("id", &BenchMarker::id)
            .field("weight", &BenchMarker::weight)
            .field("label", &BenchMarker::label)
            .field("offset", &BenchMarker::offset)
            .field("next", &BenchMarker::next);
    }
    void Awake() override { ++woken; }
    int id = 0;
    float weight = 0;
    std::string label;
    Vec3 offset{0, 0, 0};
    Ref<GameObject> next;
    static inline int woken = 0;
};

// 100 districts of 99 objects each (a street object with 98 houses below it), every object with a
// marker whose reference points at the next district: 10,000 objects in all.
std::string make_scene() {
    // Each district is 1 + 1 + 98 = 100 objects. Markers sit on the street and the houses, so a
    // load builds 99 per district, 9,900 in all.
    Json objects = Json::array();
    for (int d = 0; d < 100; ++d) {
        // The modulo closes the ring: district 99 refers back to /District0/Street. The others
        // name a street that comes later in the text, so a reference may precede its target.
        const std::string next = "/District" + std::to_string((d + 1) % 100) + "/Street";
        auto marker = [&](int id) {
            Json fields = Json::object();
            fields["id"] = id;
            fields["weight"] = id * 0.5;
            fields["label"] = std::to_string(id);
            fields["offset"] = Json::array({1, 2, 3});
            fields["next"] = Json::object();
            fields["next"]["ref"] = next;
            Json c = Json::object();
            c["type"] = "BenchMarker";
            c["fields"] = std::move(fields);
            return c;
        };
        Json houses = Json::array();
        for (int h = 0; h < 98; ++h) {
            // House names repeat in every district, so only the full path tells them apart. The
            // one-element component list uses Json::array because braces round a single Json value
            // may merely copy it.
            houses.push_back({{"name", "House" + std::to_string(h)},
                              {"layer", h % 4},
                              {"transform", {{"position", {h, 0, d}}, {"rotation", {0, h * 3, 0}}}},
                              {"components", Json::array({marker(d * 100 + h)})}});
        }
        Json street = {{"name", "Street"}, {"components", Json::array({marker(d)})}, {"children", houses}};
        objects.push_back({{"name", "District" + std::to_string(d)}, {"children", Json::array({street})}});
    }
    return Json{{"objects", objects}}.dump();
}

void BM_LoadScene10k(benchmark::State& state) {
    App app({.seed = 1, .echo_log = false});
    register_platform_classes();
    // Must precede the load, since the scene text names this component type by string.
    ClassRegistry::instance().add<BenchMarker>("BenchMarker");
    const std::string text = make_scene();
    for (auto _ : state) {
        std::string error;
        if (!SceneManager::load_scene_json_now(text, "bench.json", &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(app.object_count());
        state.PauseTiming();
        // Each load thus starts without the previous iteration's objects.
        app.destroy_all_objects();  // the old scene's teardown is not part of the load
        log_capture::clear();
        state.ResumeTiming();
    }
    // A constant that follows from the loop bounds in make_scene, not a measured count: change
    // them together.
    state.counters["objects"] = 10000;
    state.counters["json_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_LoadScene10k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
