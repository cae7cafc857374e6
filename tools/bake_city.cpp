// Lays out the baked city and writes it as scene data: the templates of the streamed object types under
// Prefabs/Map_generator/ and one template holding the two streamers (static objects and parked cars)
// with their baked cells. It places hand-made samples the way a designer would and runs the streamer's
// own bake command on them, so the data is exactly what the game reads back.
//
//   bake_city DATA_DIR      writes into DATA_DIR/Resources/Prefabs/...
//
// The layout is deterministic: the same program always writes the same bytes.
#include "city/map_generator.hpp"
#include "city/register.hpp"
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"

#include <nlohmann/json.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace qn;

namespace {

constexpr int kCells = 40;
constexpr float kCellSize = 20;

struct TypeShape {
    const char* name;
    Vec3 size;
};

const TypeShape kStatic[] = {
    {"House_1", {10, 8, 10}}, {"House_2", {14, 12, 10}}, {"Tower_1", {12, 40, 12}}, {"Shop_1", {16, 6, 12}},
    {"Tree", {1, 6, 1}},      {"Lamp", {0.3f, 5, 0.3f}}, {"Fence", {4, 1.2f, 0.2f}}, {"Bench", {2, 0.8f, 0.6f}},
};
const TypeShape kCars[] = {{"Parked_car_1", {2, 1.5f, 4.5f}}, {"Parked_car_2", {2.1f, 1.7f, 5}}};

// A small fixed generator, independent of the game's random source.
struct Lcg {
    uint32_t s;
    uint32_t next() { return s = s * 1664525u + 1013904223u; }
    float unit() { return static_cast<float>(next() >> 8) / 16777216.0f; }
    int below(int n) { return static_cast<int>(next() >> 8) % n; }
};

float round2(float v) { return std::round(v * 100.0f) / 100.0f; }
// A float as the double its shortest text names, so the file says 0.6 rather than 0.6000000238418579.
double num(float v) { return std::strtod(to_text(v).c_str(), nullptr); }
Json vec(Vec3 v) { return Json::array({num(v.x), num(v.y), num(v.z)}); }

Json template_of(const TypeShape& t, int layer) {
    return Json{{"type", "Template"},
                {"object",
                 {{"name", t.name},
                  {"layer", layer},
                  {"components",
                   Json::array({Json{{"type", "BoxCollider"},
                                     {"fields", {{"center", vec({0, round2(t.size.y / 2), 0})}, {"size", vec(t.size)}}}}})}}}};
}

struct Layer {
    std::map<std::string, GameObject*> fathers;
    GameObject* father(App& app, const std::string& type) {
        auto it = fathers.find(type);
        if (it != fathers.end()) return it->second;
        GameObject* f = app.create_object("Father_" + type);
        fathers.emplace(type, f);
        return f;
    }
    void place(App& app, const std::string& type, float x, float z, float yaw) {
        GameObject* go = app.create_object(type, father(app, type)->transform());
        go->transform()->set_position({round2(x), 0, round2(z)});
        go->transform()->set_rotation(euler(0, yaw, 0));
    }
};

void lay_out(App& app, Layer& statics, Layer& cars) {
    Lcg rng{20261227u};
    for (int j = 0; j < kCells; ++j) {
        for (int i = 0; i < kCells; ++i) {
            const float x0 = i * kCellSize, z0 = j * kCellSize;
            auto at = [&](float lo, float hi) { return lo + (hi - lo) * rng.unit(); };
            if (i % 4 == 0 || j % 4 == 0) {
                // A street: lamps and trees along both kerbs, benches, parked cars.
                for (int k = 0; k < 2; ++k) {
                    statics.place(app, "Lamp", x0 + 2 + k * 16, z0 + 1, 0);
                    statics.place(app, "Lamp", x0 + 2 + k * 16, z0 + 19, 180);
                    statics.place(app, "Tree", x0 + at(4, 16), z0 + 1.5f, 0);
                    statics.place(app, "Tree", x0 + at(4, 16), z0 + 18.5f, 0);
                    statics.place(app, "Bench", x0 + 6 + k * 8, z0 + 0.6f, 0);
                }
                const int parked = 1 + rng.below(2);
                for (int k = 0; k < parked; ++k)
                    cars.place(app, rng.below(2) ? "Parked_car_1" : "Parked_car_2", x0 + 5 + k * 9, z0 + 4, 90);
            } else {
                // A block: two buildings, a fence round the plot, trees and benches in the yard.
                const char* kinds[] = {"House_1", "House_2", "Tower_1", "Shop_1"};
                statics.place(app, kinds[rng.below(4)], x0 + 6, z0 + 7, 90.0f * rng.below(4));
                statics.place(app, kinds[rng.below(4)], x0 + 14, z0 + 13, 90.0f * rng.below(4));
                for (int k = 0; k < 4; ++k) {
                    statics.place(app, "Fence", x0 + 2 + k * 4.5f, z0 + 0.3f, 0);
                    statics.place(app, "Fence", x0 + 2 + k * 4.5f, z0 + 19.7f, 0);
                }
                for (int k = 0; k < 3; ++k) statics.place(app, "Tree", x0 + at(1, 19), z0 + at(1, 19), 0);
                statics.place(app, "Bench", x0 + at(3, 17), z0 + 10, 90);
                statics.place(app, "Bench", x0 + 10, z0 + at(3, 17), 0);
            }
        }
    }
}

map_generator* bake(App& app, const char* name, Layer& layer) {
    GameObject* go = app.create_object(name);
    app.begin_build();
    auto* gen = go->add_component<map_generator>();
    gen->cell_count = {kCells, kCells};
    gen->cell_size = {kCellSize, kCellSize};
    for (auto& [type, father] : layer.fathers) gen->map_cell_obj.push_back({type, father});
    app.end_build();
    gen->Recreate_source();
    gen->Generate_sources();
    gen->map_cell_obj.clear();  // the samples were destroyed by the bake
    return gen;
}

// The streamer's fields as the game loads them, leaving out what is at its default in every record.
Json streamer_json(const map_generator* gen, const char* name) {
    Json cells = Json::array();
    for (const Temp_map_sell_source& cell : gen->map_source) {
        Json types = Json::array();
        for (const Temp_map_source& src : cell.source) {
            Json recs = Json::array();
            for (const Temp_Transform& t : src.target_transform) {
                Vec3 e = euler_angles(t.rotation);
                Json r{{"position", vec(t.position)}};
                if (std::abs(e.y) > 1e-3f) r["rotation"] = vec({0, std::round(e.y), 0});
                recs.push_back(std::move(r));
            }
            types.push_back({{"target_name", src.target_name}, {"target_transform", std::move(recs)}});
        }
        cells.push_back(types.empty() ? Json::object() : Json{{"source", std::move(types)}});
    }
    Json pool = Json::array();
    for (const main_pool& e : gen->pool) pool.push_back({{"inspector_name", e.inspector_name}, {"count_in_pool", e.count_in_pool}});
    return Json{{"name", name},
                {"components",
                 Json::array({Json{{"type", "map_generator"},
                                   {"fields",
                                    {{"cell_count", {kCells, kCells}},
                                     {"cell_size", {num(kCellSize), num(kCellSize)}},
                                     {"min_gen_heigh", -20},
                                     {"max_gen_heigh", 200},
                                     {"unused_position", {0, -2000, 0}},
                                     {"intermediate_time", 0.03},
                                     {"pool", std::move(pool)},
                                     {"map_source", std::move(cells)}}}}})}};
}

bool write(const std::filesystem::path& p, const Json& j) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << j.dump() << "\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bake_city DATA_DIR\n");
        return 2;
    }
    const std::filesystem::path data = argv[1];
    App app({.seed = 1, .echo_log = false});
    register_platform_classes();
    register_city_classes();

    Layer statics, cars;
    lay_out(app, statics, cars);
    map_generator* st = bake(app, "City_static", statics);
    map_generator* pc = bake(app, "City_cars", cars);

    const auto prefabs = data / "Resources" / "Prefabs";
    bool ok = true;
    for (const TypeShape& t : kStatic) ok &= write(prefabs / "Map_generator" / (std::string(t.name) + ".json"), template_of(t, 0));
    for (const TypeShape& t : kCars) ok &= write(prefabs / "Map_generator" / (std::string(t.name) + ".json"), template_of(t, 0));
    Json city{{"type", "Template"},
              {"object", {{"name", "City"}, {"children", Json::array({streamer_json(st, "City_static"), streamer_json(pc, "City_cars")})}}}};
    ok &= write(prefabs / "City" / "Streaming.json", city);

    size_t n_static = 0, n_cars = 0;
    for (auto& c : st->map_source)
        for (auto& s : c.source) n_static += s.target_transform.size();
    for (auto& c : pc->map_source)
        for (auto& s : c.source) n_cars += s.target_transform.size();
    std::printf("baked %d x %d cells: %zu static objects, %zu parked cars\n", kCells, kCells, n_static, n_cars);
    return ok ? 0 : 1;
}
