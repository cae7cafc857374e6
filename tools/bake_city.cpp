// Lays out the baked city and writes it as scene data: the templates of the streamed object types under
// Prefabs/Map_generator/ and one template holding the two streamers (static objects and parked cars)
// with their baked cells. It places hand-made samples the way a designer would and runs the streamer's
// own bake command on them, so the data is exactly what the game reads back.
//
//   bake_city DATA_DIR      writes into DATA_DIR/Resources/Prefabs/... and the top-down map picture
//                           DATA_DIR/Resources/Textures/City_map.png that the minimap and big map show
//
// The layout is deterministic: the same program always writes the same bytes.
#include "city/register.hpp"
#include "city/streaming/map_generator.hpp"
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"

#include <nlohmann/json.hpp>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>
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

// A part of an object's look: a primitive mesh placed, sized and coloured by a material of its own.
Json model(const char* name, const char* mesh, Vec3 position, Vec3 scale, const std::string& material) {
    return Json{{"name", name},
                {"transform", {{"position", vec(position)}, {"scale", vec(scale)}}},
                {"components", Json::array({Json{{"type", "MeshRenderer"},
                                                 {"fields", {{"mesh", mesh}, {"materials", Json::array({Json{{"asset", "Materials/City/" + material}}})}}}}})}};
}

// Boxes the size of the collider, but for trees (a trunk and a crown) and lamps (a post).
Json models_of(const TypeShape& t) {
    const std::string name = t.name;
    const float h = t.size.y;
    if (name == "Tree")
        return Json::array({model("Trunk", "Cylinder", {0, h * 0.25f, 0}, {0.3f, h * 0.25f, 0.3f}, "Tree_trunk"),
                            model("Crown", "Sphere", {0, h * 0.7f, 0}, {2.5f, h * 0.5f, 2.5f}, "Tree_crown")});
    if (name == "Lamp")
        return Json::array({model("Post", "Cylinder", {0, h / 2, 0}, {t.size.x, h / 2, t.size.z}, "Lamp"),
                            model("Head", "Box", {0, h + 0.1f, 0}, {0.7f, 0.2f, 0.7f}, "Lamp"),
                            model("Bulb", "Sphere", {0, round2(h - 0.15f), 0}, {0.45f, 0.3f, 0.45f}, "Lamp_bulb")});
    if (name.rfind("Parked_car", 0) == 0) {
        // A body that dents (its blend shapes) under a cabin.
        Json body = model("Body", "Box", {0, round2(h * 0.28f), 0}, {t.size.x, round2(h * 0.5f), t.size.z}, name);
        body["components"][0]["type"] = "SkinnedMeshRenderer";
        body["components"][0]["fields"]["mesh"] = "Car_body";
        body["components"][0]["fields"]["blendShapeNames"] =
            Json::array({"Front", "Front_crumple", "Left", "Right", "Rear", "Rear_crumple"});
        return Json::array({body, model("Cabin", "Box", {0, round2(h * 0.75f), round2(-t.size.z * 0.05f)},
                                        {round2(t.size.x * 0.9f), round2(h * 0.45f), round2(t.size.z * 0.5f)}, name)});
    }
    return Json::array({model("Model", "Box", {0, round2(h / 2), 0}, t.size, name)});
}

Json template_of(const TypeShape& t, int layer) {
    Json components = Json::array({Json{{"type", "BoxCollider"},
                                        {"fields", {{"center", vec({0, round2(t.size.y / 2), 0})}, {"size", vec(t.size)}}}}});
    Json children = models_of(t);
    if (std::string(t.name).rfind("Parked_car", 0) == 0)
        components.push_back(Json{{"type", "Deformation"},
                                  {"fields",
                                   {{"type", 0},
                                    {"deform_skin", {{"ref", "./Body"}, {"component", "SkinnedMeshRenderer"}}},
                                    {"deformation_value", 25}}}});
    if (std::string(t.name) == "Lamp") {
        // The lamp's light comes on after dark, by the world clock.
        components.push_back(Json{{"type", "Enabler_lights"}, {"fields", {{"disable_object", {{"ref", "./Night_light"}}}}}});
        children.push_back(Json{
            {"name", "Night_light"},
            {"active", false},
            {"transform", {{"position", vec({0, round2(t.size.y - 0.2f), 0})}}},
            {"components",
             Json::array({Json{
                 {"type", "Light"},
                 {"fields",
                  {{"type", 2}, {"color", Json::array({1, 0.85, 0.6, 1})}, {"intensity", 1.2}, {"range", 12}}}}})},
            // The bulb glows while the light is on.
            {"children", Json::array({model("Glow", "Sphere", {0, 0.05f, 0}, {0.5f, 0.34f, 0.5f}, "Lamp_glow")})}});
    }
    return Json{{"type", "Template"},
                {"object", {{"name", t.name}, {"layer", layer}, {"components", std::move(components)}, {"children", std::move(children)}}}};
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
            const bool row = j % 4 == 0, column = i % 4 == 0;
            if (row && column) {
                // A crossing: only a lamp at each corner, the roadway clear.
                statics.place(app, "Lamp", x0 + 1, z0 + 1, 0);
                statics.place(app, "Lamp", x0 + 19, z0 + 1, 0);
                statics.place(app, "Lamp", x0 + 1, z0 + 19, 180);
                statics.place(app, "Lamp", x0 + 19, z0 + 19, 180);
            } else if (row || column) {
                // A street: lamps and trees along both kerbs, benches, parked cars. Along a column the
                // same street turned a quarter, so that the roadway down its middle stays clear.
                auto put = [&](const char* type, float u, float v, float yaw) {
                    if (row)
                        statics.place(app, type, x0 + u, z0 + v, yaw);
                    else
                        statics.place(app, type, x0 + v, z0 + u, yaw + 90);
                };
                for (int k = 0; k < 2; ++k) {
                    put("Lamp", 2 + k * 16, 1, 0);
                    put("Lamp", 2 + k * 16, 19, 180);
                    put("Tree", at(4, 16), 1.5f, 0);
                    put("Tree", at(4, 16), 18.5f, 0);
                    put("Bench", 6 + k * 8, 0.6f, 0);
                }
                const int parked = 1 + rng.below(2);
                for (int k = 0; k < parked; ++k) {
                    const char* type = rng.below(2) ? "Parked_car_1" : "Parked_car_2";
                    if (row)
                        cars.place(app, type, x0 + 5 + k * 9, z0 + 4, 90);
                    else
                        cars.place(app, type, x0 + 4, z0 + 5 + k * 9, 0);
                }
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

// The map picture: 2 m a pixel over the whole city, north (+z) up. Streets, yards, the buildings'
// footprints and the yards' trees, in the colours the maps use.
constexpr int kMapPixels = 400;
constexpr float kMetresPerPixel = kCells * kCellSize / kMapPixels;

struct Rgb {
    uint8_t r, g, b;
};

std::vector<uint8_t> map_picture(const Layer& statics) {
    std::vector<uint8_t> px(static_cast<size_t>(kMapPixels) * kMapPixels * 3);
    // Row 0 of the file is the top of the picture: the city's far (+z) edge.
    auto fill = [&](float x0, float z0, float x1, float z1, Rgb c) {
        const int a = std::max(0, static_cast<int>(std::floor(x0 / kMetresPerPixel)));
        const int b = std::min(kMapPixels, static_cast<int>(std::ceil(x1 / kMetresPerPixel)));
        const int lo = std::max(0, static_cast<int>(std::floor(z0 / kMetresPerPixel)));
        const int hi = std::min(kMapPixels, static_cast<int>(std::ceil(z1 / kMetresPerPixel)));
        for (int zi = lo; zi < hi; ++zi)
            for (int xi = a; xi < b; ++xi) {
                uint8_t* p = &px[(static_cast<size_t>(kMapPixels - 1 - zi) * kMapPixels + xi) * 3];
                p[0] = c.r;
                p[1] = c.g;
                p[2] = c.b;
            }
    };
    for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
            const bool street = j % 4 == 0 || i % 4 == 0;
            fill(i * kCellSize, j * kCellSize, (i + 1) * kCellSize, (j + 1) * kCellSize,
                 street ? Rgb{88, 90, 98} : Rgb{196, 192, 176});
        }
    const std::map<std::string, Rgb> colours{{"House_1", {214, 150, 112}}, {"House_2", {200, 128, 96}},
                                             {"Tower_1", {136, 150, 178}}, {"Shop_1", {228, 200, 96}},
                                             {"Tree", {76, 140, 76}}};
    for (const TypeShape& t : kStatic) {
        auto colour = colours.find(t.name);
        auto father = statics.fathers.find(t.name);
        if (colour == colours.end() || father == statics.fathers.end()) continue;
        // Trees show as a crown, not their trunk.
        const Vec3 size = std::string(t.name) == "Tree" ? Vec3{3, 0, 3} : t.size;
        for (Transform* c : father->second->transform()->children()) {
            const Vec3 p = c->position();
            const int quarter = static_cast<int>(std::lround(c->euler_angles_world().y / 90)) % 2;
            const float hx = (quarter ? size.z : size.x) / 2, hz = (quarter ? size.x : size.z) / 2;
            fill(p.x - hx, p.z - hz, p.x + hx, p.z + hz, colour->second);
        }
    }
    return px;
}

bool write_png(const std::filesystem::path& p, const std::vector<uint8_t>& rgb) {
    std::filesystem::create_directories(p.parent_path());
    std::vector<uint8_t> bytes;
    auto sink = [](void* ctx, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(ctx);
        const auto* d = static_cast<const uint8_t*>(data);
        out->insert(out->end(), d, d + size);
    };
    if (!stbi_write_png_to_func(sink, &bytes, kMapPixels, kMapPixels, 3, rgb.data(), kMapPixels * 3)) return false;
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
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

// The traffic's roads: a crossing in every street crossing, two lanes (driving on the right) on every
// street between two crossings, a waypoint every 10 m, and through each crossing the straight way and
// the turns onto the streets that go on from there. The last waypoint before a crossing is its stop line.
constexpr int kBlock = 4;                        // cells from one street to the next
constexpr int kCrossings = (kCells - 1) / kBlock + 1;
constexpr float kLaneOffset = 2.5f;              // from the street's middle
constexpr float kTrafficSpeed = 50;              // km/h
constexpr float kGreen = 12, kYellow = 3;

struct Lanes {
    std::vector<Json> waypoints;
    std::vector<std::vector<int>> next;
    int add(float x, float z, int crossing = -1, int axis = 0) {
        Json w{{"position", vec({x, 0, z})}};
        if (kTrafficSpeed != 50) w["speed_limit"] = kTrafficSpeed;
        if (crossing >= 0) {
            w["stop_crossing"] = crossing;
            if (axis) w["stop_axis"] = axis;
        }
        waypoints.push_back(std::move(w));
        next.emplace_back();
        return static_cast<int>(waypoints.size()) - 1;
    }
};

float centre(int a) { return a * kBlock * kCellSize + kCellSize / 2; }

Json traffic_json() {
    Lanes l;
    // A lane between two crossings: its first and last waypoint, by road and direction.
    struct Seg {
        int first = -1, last = -1;
    };
    // dir 0 +x, 1 -x, 2 +z, 3 -z; segment from crossing (a, b) to its neighbour in that direction.
    std::map<std::tuple<int, int, int>, Seg> segs;
    const int dx[] = {1, -1, 0, 0}, dz[] = {0, 0, 1, -1};
    auto crossing_id = [](int a, int b) { return b * kCrossings + a; };
    for (int b = 0; b < kCrossings; ++b)
        for (int a = 0; a < kCrossings; ++a)
            for (int d = 0; d < 4; ++d) {
                const int na = a + dx[d], nb = b + dz[d];
                if (na < 0 || nb < 0 || na >= kCrossings || nb >= kCrossings) continue;
                // Lateral offset to the right of the direction of travel (+x's right is -z).
                const float off_x = d == 2 ? kLaneOffset : d == 3 ? -kLaneOffset : 0;
                const float off_z = d == 0 ? -kLaneOffset : d == 1 ? kLaneOffset : 0;
                Seg seg;
                // From just past this crossing's cell to just short of the next one's.
                const float from = (dx[d] + dz[d] > 0) ? 15 : -15, to = (dx[d] + dz[d] > 0) ? 65 : -65;
                int prev = -1;
                for (float t = from; std::abs(t) <= std::abs(to) + 0.01f; t += (to > 0 ? 10 : -10)) {
                    const float x = centre(a) + (dx[d] ? t : off_x), z = centre(b) + (dz[d] ? t : off_z);
                    const bool stop = std::abs(t) > std::abs(to) - 0.01f;
                    const int w = l.add(x, z, stop ? crossing_id(na, nb) : -1, dz[d] ? 1 : 0);
                    if (prev >= 0) l.next[prev].push_back(w);
                    if (seg.first < 0) seg.first = w;
                    seg.last = prev = w;
                }
                segs[{a, b, d}] = seg;
            }
    // Through each crossing: straight on, or a turn by the point where the two lanes cross.
    const int right_of[] = {3, 2, 0, 1}, left_of[] = {2, 3, 1, 0};
    for (auto& [key, in] : segs) {
        const auto [a, b, d] = key;
        const int ca = a + dx[d], cb = b + dz[d];  // the crossing this lane arrives at
        auto out = [&](int nd) -> const Seg* {
            auto it = segs.find({ca, cb, nd});
            return it == segs.end() ? nullptr : &it->second;
        };
        if (const Seg* s = out(d)) l.next[in.last].push_back(s->first);
        for (int nd : {right_of[d], left_of[d]}) {
            const Seg* s = out(nd);
            if (!s) continue;
            // Where the incoming lane meets the outgoing one.
            const Json& p_in = l.waypoints[in.last]["position"];
            const Json& p_out = l.waypoints[s->first]["position"];
            const float x = dx[d] ? p_out[0].get<float>() : p_in[0].get<float>();
            const float z = dz[d] ? p_out[2].get<float>() : p_in[2].get<float>();
            const int corner = l.add(x, z);
            l.next[in.last].push_back(corner);
            l.next[corner].push_back(s->first);
        }
    }
    Json wps = Json::array();
    for (size_t i = 0; i < l.waypoints.size(); ++i) {
        Json w = l.waypoints[i];
        w["next"] = l.next[i];
        wps.push_back(std::move(w));
    }
    Json crossings = Json::array(), lights = Json::array();
    for (int b = 0; b < kCrossings; ++b)
        for (int a = 0; a < kCrossings; ++a) {
            const float x = centre(a), z = centre(b);
            // Neighbouring crossings change a few seconds apart, as a city's lights do.
            const float phase = static_cast<float>((a * 7 + b * 11) % 30);
            Json c{{"position", vec({x, 0, z})}};
            if (phase != 0) c["phase"] = phase;
            crossings.push_back(std::move(c));
            for (int axis = 0; axis < 2; ++axis) {
                const Vec3 at = axis == 0 ? Vec3(x - 11, 0, z - 11) : Vec3(x + 11, 0, z - 11);
                Json fields{{"crossing", crossing_id(a, b)}};
                if (axis) fields["axis"] = axis;
                lights.push_back({{"name", "Light_" + std::to_string(a) + "_" + std::to_string(b) + (axis ? "_z" : "_x")},
                                  {"transform", {{"position", vec(at)}}},
                                  {"components", Json::array({Json{{"type", "TrafficLight"}, {"fields", std::move(fields)}}})}});
            }
        }
    return Json{{"type", "Template"},
                {"object",
                 {{"name", "Traffic_network"},
                  {"components",
                   Json::array({Json{{"type", "TrafficNetwork"},
                                     {"fields",
                                      {{"green_time", num(kGreen)},
                                       {"yellow_time", num(kYellow)},
                                       {"crossings", std::move(crossings)},
                                       {"waypoints", std::move(wps)}}}}})},
                  {"children", std::move(lights)}}}};
}

// The people of the town: the sidewalk round every block, 2.4 m out from its edge (between the kerb's
// trees and the parked cars), and the crossings that join one block's corners to the next, as thin
// slabs level with the ground for the navigation mesh, and as corners with their links for the
// walkers; their spawner and its pool ride along.
constexpr float kWalkOut = 2.4f;    // from a block's edge into the street
constexpr float kWalkWidth = 1.6f;  // of a sidewalk slab
constexpr int kPeople = 40;

Json slab(const std::string& name, Vec3 centre, Vec3 size) {
    return Json{{"name", name},
                {"tag", "Asphalt"},
                {"transform", {{"position", vec(centre)}}},
                {"components", Json::array({Json{{"type", "BoxCollider"}, {"fields", {{"size", vec(size)}}}}})}};
}

Json people_json() {
    constexpr int blocks = kCrossings - 1;
    auto lo = [](int a) { return a * kBlock * kCellSize + kCellSize - kWalkOut; };
    auto hi = [](int a) { return (a + 1) * kBlock * kCellSize + kWalkOut; };
    // Corner k of block (a, b): 0 (lo, lo), 1 (hi, lo), 2 (hi, hi), 3 (lo, hi).
    auto corner = [](int a, int b, int k) { return (b * blocks + a) * 4 + k; };
    std::vector<Vec3> points(static_cast<size_t>(blocks * blocks * 4));
    std::vector<std::vector<int>> next(points.size());
    Json slabs = Json::array();
    const float y = -0.05f, thick = 0.1f;
    for (int b = 0; b < blocks; ++b)
        for (int a = 0; a < blocks; ++a) {
            const float x0 = lo(a), x1 = hi(a), z0 = lo(b), z1 = hi(b);
            const Vec3 c[4] = {{x0, 0, z0}, {x1, 0, z0}, {x1, 0, z1}, {x0, 0, z1}};
            for (int k = 0; k < 4; ++k) {
                points[static_cast<size_t>(corner(a, b, k))] = c[k];
                next[static_cast<size_t>(corner(a, b, k))].push_back(corner(a, b, (k + 1) % 4));
                next[static_cast<size_t>(corner(a, b, k))].push_back(corner(a, b, (k + 3) % 4));
            }
            const std::string id = std::to_string(a) + "_" + std::to_string(b);
            const float len_x = x1 - x0 + kWalkWidth, len_z = z1 - z0 + kWalkWidth;
            slabs.push_back(slab("Walk_" + id + "_s", {(x0 + x1) / 2, y, z0}, {len_x, thick, kWalkWidth}));
            slabs.push_back(slab("Walk_" + id + "_n", {(x0 + x1) / 2, y, z1}, {len_x, thick, kWalkWidth}));
            slabs.push_back(slab("Walk_" + id + "_w", {x0, y, (z0 + z1) / 2}, {kWalkWidth, thick, len_z}));
            slabs.push_back(slab("Walk_" + id + "_e", {x1, y, (z0 + z1) / 2}, {kWalkWidth, thick, len_z}));
        }
    auto link = [&](int p, int q, const std::string& name) {
        next[static_cast<size_t>(p)].push_back(q);
        next[static_cast<size_t>(q)].push_back(p);
        const Vec3 a = points[static_cast<size_t>(p)], b = points[static_cast<size_t>(q)];
        const bool along_x = std::abs(b.x - a.x) > std::abs(b.z - a.z);
        const float len = std::abs(along_x ? b.x - a.x : b.z - a.z);
        slabs.push_back(slab(name, {(a.x + b.x) / 2, y, (a.z + b.z) / 2},
                             along_x ? Vec3{len, thick, kWalkWidth} : Vec3{kWalkWidth, thick, len}));
    };
    for (int b = 0; b < blocks; ++b)
        for (int a = 0; a < blocks; ++a) {
            const std::string id = std::to_string(a) + "_" + std::to_string(b);
            if (a + 1 < blocks) {
                link(corner(a, b, 1), corner(a + 1, b, 0), "Cross_" + id + "_es");
                link(corner(a, b, 2), corner(a + 1, b, 3), "Cross_" + id + "_en");
            }
            if (b + 1 < blocks) {
                link(corner(a, b, 3), corner(a, b + 1, 0), "Cross_" + id + "_nw");
                link(corner(a, b, 2), corner(a, b + 1, 1), "Cross_" + id + "_ne");
            }
        }
    Json walk = Json::array();
    for (size_t i = 0; i < points.size(); ++i) walk.push_back({{"position", vec(points[i])}, {"next", next[i]}});
    Json pool = Json::array();
    for (const char* kind : {"Pedestrian_man", "Pedestrian_woman"})
        pool.push_back({{"inspector_name", kind},
                        {"names", Json::array({kind})},
                        {"template", {{"asset", std::string("Prefabs/People/") + kind}}},
                        {"count_in_pool", kPeople / 2}});
    return Json{
        {"type", "Template"},
        {"object",
         {{"name", "People"},
          {"components", Json::array({Json{{"type", "Pool"}, {"fields", {{"pool", std::move(pool)}}}},
                                      Json{{"type", "PeopleSpawner"},
                                           {"fields",
                                            {{"walk_points", std::move(walk)},
                                             {"pool_names", Json::array({"Pedestrian_man", "Pedestrian_woman"})},
                                             {"count", kPeople}}}}})},
          {"children",
           Json::array(
               {Json{{"name", "Sidewalks"},
                     {"components",
                      Json::array({Json{
                          {"type", "NavMeshSurface"},
                          {"fields",
                           {{"agentRadius", 0.3}, {"agentHeight", 1.8}, {"cellSize", 0.3}, {"cellHeight", 0.1}}}}})},
                     {"children", std::move(slabs)}}})}}}};
}

// The city's edge: the scene's ground reaches 10 m past the last cells, and a wall too high to jump
// stands 5 m out on every side. Below the world a watched body comes back at the nearest street (the
// scene names the bodies).
Json edge_json() {
    constexpr float side = kCells * kCellSize;
    constexpr float out = 5, thick = 1, high = 6;
    constexpr float length = side + 2 * out + thick;
    struct Wall {
        const char* name;
        Vec3 at, size;
    };
    const Wall walls[] = {
        {"Wall_south", {side / 2, high / 2, -out}, {length, high, thick}},
        {"Wall_north", {side / 2, high / 2, side + out}, {length, high, thick}},
        {"Wall_west", {-out, high / 2, side / 2}, {thick, high, length}},
        {"Wall_east", {side + out, high / 2, side / 2}, {thick, high, length}},
    };
    Json children = Json::array();
    for (const Wall& w : walls)
        children.push_back(
            Json{{"name", w.name},
                 {"transform", {{"position", vec(w.at)}}},
                 {"components", Json::array({Json{{"type", "BoxCollider"}, {"fields", {{"size", vec(w.size)}}}}})},
                 {"children", Json::array({model("Model", "Box", {0, 0, 0}, w.size, "Fence")})}});
    return Json{{"name", "Edge"},
                {"components", Json::array({Json{{"type", "WorldEdge"},
                                                 {"fields",
                                                  {{"lowest_y", -20},
                                                   {"street_first", num(centre(0))},
                                                   {"street_spacing", num(centre(1) - centre(0))},
                                                   {"street_count", kCrossings}}}}})},
                {"children", std::move(children)}};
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
    // Drawn from the samples before the streamers' bake takes them away.
    const std::vector<uint8_t> picture = map_picture(statics);
    map_generator* st = bake(app, "City_static", statics);
    map_generator* pc = bake(app, "City_cars", cars);

    const auto prefabs = data / "Resources" / "Prefabs";
    bool ok = true;
    for (const TypeShape& t : kStatic) ok &= write(prefabs / "Map_generator" / (std::string(t.name) + ".json"), template_of(t, 0));
    for (const TypeShape& t : kCars) ok &= write(prefabs / "Map_generator" / (std::string(t.name) + ".json"), template_of(t, 0));
    Json city{
        {"type", "Template"},
        {"object",
         {{"name", "City"},
          {"children", Json::array({streamer_json(st, "City_static"), streamer_json(pc, "City_cars"), edge_json()})}}}};
    ok &= write(prefabs / "City" / "Streaming.json", city);
    const Json traffic = traffic_json();
    ok &= write(prefabs / "City" / "Traffic.json", traffic);
    ok &= write(prefabs / "City" / "People.json", people_json());
    ok &= write_png(data / "Resources" / "Textures" / "City_map.png", picture);

    size_t n_static = 0, n_cars = 0;
    for (auto& c : st->map_source)
        for (auto& s : c.source) n_static += s.target_transform.size();
    for (auto& c : pc->map_source)
        for (auto& s : c.source) n_cars += s.target_transform.size();
    std::printf("baked %d x %d cells: %zu static objects, %zu parked cars, %zu traffic waypoints\n", kCells, kCells, n_static,
                n_cars, traffic["object"]["components"][0]["fields"]["waypoints"].size());
    return ok ? 0 : 1;
}
