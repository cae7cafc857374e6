/*
 * Checks that a navigation mesh comes back from disk exactly as it was built, and that a file
 * which does not fit is refused with a reason. A key computed from the build settings and the
 * boxes ties a file to its input: the mesh is written under that key and has to be read with the
 * same one. The last test goes through a surface in a running App, which looks for a kept file at
 * start and builds afresh when it can't use one. That test also changes the global data folder in
 * Settings and has to put it back.
 */
#include "tests/platform/nav/test_util.hpp"

#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavMeshFile.hpp"
#include "platform/nav/NavMeshSurface.hpp"
#include "platform/physics/BoxCollider.hpp"

#include <recastnavigation/DetourNavMesh.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

using namespace qn;
using namespace qn::navtest;
namespace fs = std::filesystem;

namespace {

// Several tiles, a wall, a ramp and a pad that is not walkable: links across tiles and areas to keep.
std::vector<NavMeshBuildSource> level() {
    return {floor_box(), wall_box(),
            box({-8, 0.5f, 8}, {4, 0.2f, 8}, kNavAreaWalkable, angle_axis(12.0f, Vec3(1, 0, 0))),
            box({8, 0.05f, -8}, {3, 0.1f, 3}, kNavAreaNotWalkable), box({6, 0.3f, 6}, {4, 0.6f, 4}, 3)};
}

// Tiles are 16 cells of 0.3 m, so 4.8 m wide, and the 30 m floor needs more than six of them along
// a side. That gives many seams whose links have to survive the file.
NavMeshBuildSettings small_tiles() {
    NavMeshBuildSettings s;
    s.cell_size = 0.3f;
    s.tile_size = 16;
    return s;
}

// The process id keeps parallel runs apart, and the name keeps the tests of one run apart. The
// folder is emptied before it is made, so files left by an aborted run are not picked up.
fs::path scratch(const char* name) {
    const fs::path dir = fs::temp_directory_path() / ("qn_navfile_" + std::to_string(::getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Binary mode keeps the bytes as they are. A file that can't be opened gives an empty string, not
// an error.
std::string read_bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Truncating matters for the damage cases: a shorter content leaves no tail of the old file, and
// an empty one leaves a file of no bytes.
void write_bytes(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(NavMeshFile, TheKeptMeshAnswersAsTheBuiltOne) {
    const std::vector<NavMeshBuildSource> sources = level();
    const uint64_t key = NavMeshFile::key(small_tiles(), sources);
    // Both scenes are alive at once, so the queries below go to each scene's own world and not
    // through the static NavMesh calls.
    NavScene built, loaded;
    ASSERT_TRUE(built.build(sources, small_tiles()));
    const fs::path file = scratch("same") / "mesh.navmesh";
    std::string error;
    ASSERT_TRUE(NavMeshFile::write(file.string(), *built.world().data(), key, &error)) << error;
    std::unique_ptr<NavMeshData> data = NavMeshFile::read(file.string(), key, &error);
    ASSERT_TRUE(data) << error;
    loaded.world().set_mesh(std::move(data));

    // The same tiles in the same places: byte for byte, with the same references.
    const dtNavMesh& a = *built.world().data()->mesh();
    const dtNavMesh& b = *loaded.world().data()->mesh();
    ASSERT_GT(built.world().data()->tile_count(), 4);
    ASSERT_EQ(a.getMaxTiles(), b.getMaxTiles());
    for (int i = 0; i < a.getMaxTiles(); ++i) {
        const dtMeshTile* ta = a.getTile(i);
        const dtMeshTile* tb = b.getTile(i);
        // Detour keeps a fixed array of tile slots, and a free slot has no header. Used slots must
        // match one for one, because the slot number is part of a tile's reference.
        ASSERT_EQ(ta->header != nullptr, tb->header != nullptr) << "tile " << i;
        if (!ta->header) continue;
        EXPECT_EQ(a.getTileRef(ta), b.getTileRef(tb));
        ASSERT_EQ(ta->dataSize, tb->dataSize);
        // Detour stores the links between polygons inside this same block, so equal bytes cover
        // them too. The strings take their length from dataSize, so a zero byte does not end the
        // comparison early.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(ta->data), ta->dataSize),
                  std::string(reinterpret_cast<const char*>(tb->data), tb->dataSize));
    }
    EXPECT_EQ(built.world().data()->bounds_min(), loaded.world().data()->bounds_min());
    EXPECT_EQ(built.world().data()->bounds_max(), loaded.world().data()->bounds_max());
    EXPECT_EQ(built.world().data()->settings().tile_size, loaded.world().data()->settings().tile_size);

    // And the queries say the same, polygon for polygon.
    const Vec3 points[] = {{-12, 0, -12}, {-8, 0, 0}, {0, 0, 8}, {-8, 1, 8}, {8, 0.1f, -8}, {6, 0.6f, 6}, {12, 0, 12}};
    for (Vec3 p : points) {
        NavPoint pa, pb;
        const Vec3 ext = built.world().placement_extents(0.5f, 2.0f);
        ASSERT_EQ(built.world().nearest_point(p, ext, kNavAllAreas, pa),
                  loaded.world().nearest_point(p, ext, kNavAllAreas, pb));
        EXPECT_EQ(pa.poly, pb.poly);
        EXPECT_EQ(pa.position, pb.position);
        for (Vec3 q : points) {
            NavMeshPath pathA, pathB;
            EXPECT_EQ(built.world().calculate_path(p, q, kNavAllAreas, pathA),
                      loaded.world().calculate_path(p, q, kNavAllAreas, pathB));
            EXPECT_EQ(pathA.corners, pathB.corners);
        }
    }
    fs::remove_all(file.parent_path());
}

TEST(NavMeshFile, TheKeyFollowsEveryInput) {
    const NavMeshBuildSettings s = small_tiles();
    const std::vector<NavMeshBuildSource> base = level();
    const uint64_t key = NavMeshFile::key(s, base);
    // The second call of level() makes a separate vector, so the key has to come from the values
    // and not from where they lie in memory.
    EXPECT_EQ(NavMeshFile::key(s, level()), key);
    auto moved = base;
    // A shift of 0.0001 must already give another key, so that a nearly equal level does not pass
    // for this one.
    moved[1].transform[3].x += 1e-4f;
    auto resized = base;
    resized[2].size.z += 1e-4f;
    auto other_area = base;
    other_area[4].area = 2;
    auto reordered = base;
    // The same boxes in another order count as another input.
    std::swap(reordered[0], reordered[1]);
    auto fewer = base;
    fewer.pop_back();
    NavMeshBuildSettings radius = s;
    radius.agent_radius += 0.01f;
    for (const auto& changed : {moved, resized, other_area, reordered, fewer})
        EXPECT_NE(NavMeshFile::key(s, changed), key);
    EXPECT_NE(NavMeshFile::key(radius, base), key);
}

TEST(NavMeshFile, RefusesAnotherKeyAndDamagedFiles) {
    const std::vector<NavMeshBuildSource> sources = level();
    const uint64_t key = NavMeshFile::key(small_tiles(), sources);
    NavScene built;
    ASSERT_TRUE(built.build(sources, small_tiles()));
    const fs::path dir = scratch("damaged");
    const fs::path file = dir / "mesh.navmesh";
    ASSERT_TRUE(NavMeshFile::write(file.string(), *built.world().data(), key, nullptr));
    const std::string good = read_bytes(file);
    std::string error;
    EXPECT_FALSE(NavMeshFile::read(file.string(), key + 1, &error));
    EXPECT_NE(error.find("made for key"), std::string::npos) << error;

    struct Damage {
        const char* what;
        std::string bytes;
        const char* said;
    };
    std::string flipped = good;
    // Flips one bit in the middle and keeps the length, so the size of the file can't give the
    // damage away.
    flipped[flipped.size() / 2] ^= 0x10;
    const Damage cases[] = {
        {"a flipped bit", flipped, "checksum"},
        {"cut short", good.substr(0, good.size() - 100), "checksum"},
        {"empty", "", "not a navigation mesh file"},
        {"another file", std::string(200, 'x'), "not a navigation mesh file"},
    };
    for (const Damage& d : cases) {
        write_bytes(file, d.bytes);
        // Without this the text of the case before could satisfy the check on the message.
        error.clear();
        EXPECT_FALSE(NavMeshFile::read(file.string(), key, &error)) << d.what;
        EXPECT_NE(error.find(d.said), std::string::npos) << d.what << ": " << error;
    }
    EXPECT_FALSE(NavMeshFile::read((dir / "none.navmesh").string(), key, &error));
    EXPECT_EQ(error, "no file");
    EXPECT_FALSE(NavMeshFile::read(dir.string(), key, &error)) << "a folder";
    fs::remove_all(dir);
}

// The surface takes a kept mesh of its own boxes, and builds when there is none, when it is damaged
// or when the boxes changed; it is told in the log each time.
TEST(NavMeshFile, TheSurfaceTakesItsKeptMeshOrBuilds) {
    const fs::path data = scratch("data");
    Settings::set_data_dir(data.string());
    // Builds the same small level in a given App, with the wall's x as the one thing that varies.
    // The log is cleared just before the step, so the checks see what the surface says as it
    // starts and nothing from earlier.
    auto start_level = [](App& app, float wall_x) {
        GameObject* level = app.create_object("Level");
        auto* surface = level->add_component<NavMeshSurface>();
        GameObject* floor = app.create_object("Floor", level->transform());
        floor->transform()->set_position({0, -0.5f, 0});
        floor->add_component<BoxCollider>()->set_size({30, 1, 30});
        GameObject* wall = app.create_object("Wall", level->transform());
        wall->transform()->set_position({wall_x, 1.5f, 0});
        wall->add_component<BoxCollider>()->set_size({1, 3, 12});
        log_capture::clear();
        app.step();
        return surface;
    };
    std::string kept_path;
    {
        App app({.seed = 1, .echo_log = false});
        NavMeshSurface* surface = start_level(app, 0);
        EXPECT_TRUE(log_capture::contains("NavMeshSurface on 'Level': no kept mesh for these boxes")) << "none yet";
        ASSERT_TRUE(app.service<NavMeshWorld>().has_mesh());
        ASSERT_TRUE(surface->bake());
        // Works out the path from the surface's own settings and boxes, so the check fails if
        // bake() used another key.
        kept_path = NavMeshFile::path_for(NavMeshFile::key(surface->build_settings(), surface->collect_sources()));
        EXPECT_TRUE(fs::is_regular_file(kept_path));
    }
    {
        App app({.seed = 1, .echo_log = false});
        NavMeshSurface* surface = start_level(app, 0);
        EXPECT_TRUE(log_capture::contains("as kept in " + kept_path));
        EXPECT_EQ(app.service<NavMeshWorld>().owner(), surface);
        NavMeshPath path;
        EXPECT_TRUE(NavMesh::CalculatePath({-8, 0, 0}, {8, 0, 0}, NavMesh::AllAreas, path));
        EXPECT_GT(path.corners.size(), 2u) << "around the wall";
    }
    {
        App app({.seed = 1, .echo_log = false});
        // The wall goes from x = 0 to x = 2, which changes the key. The file from the first block
        // is still on disk and intact, but it belongs to other boxes.
        start_level(app, 2);
        EXPECT_TRUE(log_capture::contains("no kept mesh for these boxes")) << "the wall moved";
        EXPECT_TRUE(app.service<NavMeshWorld>().has_mesh());
    }
    std::string bytes = read_bytes(kept_path);
    // The boxes are those of the first block again, so the key leads to this file, and its content
    // has to show that it can't be used.
    bytes[bytes.size() / 3] ^= 1;
    write_bytes(kept_path, bytes);
    {
        App app({.seed = 1, .echo_log = false});
        start_level(app, 0);
        EXPECT_TRUE(log_capture::contains("is not used (damaged")) << "a damaged file is said and built past";
        EXPECT_TRUE(app.service<NavMeshWorld>().has_mesh());
    }
    // The data folder is shared by the whole process; tests that run later must not keep pointing
    // at the folder removed next.
    Settings::reset();
    fs::remove_all(data);
}
