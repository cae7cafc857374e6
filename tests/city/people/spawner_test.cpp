// The town's walkers: handed out from the pool onto the walk points round the player, full
// characters near the player and slid along by the spawner farther off, parked once left behind,
// and a felled one let go.
#include "city/people/AICharacterControl.hpp"
#include "city/people/PeopleSpawner.hpp"
#include "city/pool/Pool.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/nav/NavMeshAgent.hpp"
#include "platform/nav/NavMeshSurface.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "player/clothing/Figure.hpp"
#include "player/head/Head_track.hpp"
#include "tests/city/people/people_fixture.hpp"

#include <ranges>
#include <string>
#include <vector>

using namespace qn;

namespace {

// A square walk of 40 m a side round the origin, on a navigation mesh, with the player at its corner.
struct TownWorld : test::PeopleWorld {
    GameObject* player = nullptr;
    PeopleSpawner* spawner = nullptr;

    explicit TownWorld(int count = 6, std::vector<std::string> kinds = {"Pedestrian_man"}) {
        GameObject* surface = app->create_object("Sidewalks");
        GameObject* floor = app->create_object("Floor", surface->transform());
        floor->transform()->set_position({0, -0.05f, 0});
        floor->add_component<BoxCollider>()->set_size({300, 0.1f, 300});
        auto* nav = surface->add_component<NavMeshSurface>();
        nav->agent_radius = 0.3f;
        nav->cell_size = 0.5f;
        nav->build_on_start = false;
        nav->BuildNavMesh();
        player = point("Player", {-20, 0, -20});
        player->set_tag("Player");
        point("Head", {-20, 1.65f, -20})->transform()->set_parent(player->transform());
        GameObject* go = app->create_object("People");
        app->begin_build();
        auto* pool = go->add_component<Pool>();
        for (const std::string& kind : kinds) {
            main_pool entry;
            entry.inspector_name = kind;
            entry.names = {kind};
            entry.template_ = Resources::load_template("Prefabs/People/" + kind);
            entry.count_in_pool = count / static_cast<int>(kinds.size());
            pool->pool.push_back(entry);
        }
        spawner = go->add_component<PeopleSpawner>();
        const Vec3 corners[4] = {{-20, 0, -20}, {20, 0, -20}, {20, 0, 20}, {-20, 0, 20}};
        for (int k = 0; k < 4; ++k) spawner->walk_points.push_back({corners[k], {(k + 1) % 4, (k + 3) % 4}});
        spawner->pool_names = kinds;
        spawner->count = count;
        spawner->min_spawn_distance = 0;
        spawner->near_radius = 15;
        app->end_build();
    }
    bool full(GameObject* go) const {
        return go->get_component<AICharacterControl>()->enabled() && go->get_component<NavMeshAgent>()->enabled() &&
               go->get_component<Animator>()->enabled() && go->get_component<Rigidbody>()->enabled();
    }
};

TEST(PeopleSpawnerTest, FillsTheWalksNearFullFarSlidAndParksTheLeftBehind) {
    TownWorld w;
    w.seconds(1);
    ASSERT_EQ(w.spawner->active_count(), 6) << "one newcomer a frame until all are out";
    EXPECT_FALSE(log_capture::contains("not close enough to the navigation mesh"));
    const Vec3 p = w.player->transform()->position();
    for (int i = 0; i < 6; ++i) {
        GameObject* go = w.spawner->pedestrian(i);
        ASSERT_TRUE(go);
        const float d = distance(go->transform()->position(), p);
        EXPECT_EQ(w.full(go), d < 15) << "pedestrian " << i << " at " << d << " m";
        // A far one's figure is posed only as the spawner moves it.
        const Figure* figure = go->get_component_in_children<Figure>();
        ASSERT_TRUE(figure);
        EXPECT_EQ(figure->posed_when_moved(), d >= 15) << "pedestrian " << i;
        EXPECT_EQ(go->get_component<Head_track>()->target.get(), w.player->transform()->find("Head"));
    }
    // Everybody keeps walking: near ones on the mesh, far ones slid along their side.
    std::vector<Vec3> before;
    for (int i = 0; i < 6; ++i) before.push_back(w.spawner->pedestrian(i)->transform()->position());
    w.seconds(4);
    for (int i = 0; i < 6; ++i) {
        GameObject* go = w.spawner->pedestrian(i);
        ASSERT_TRUE(go);
        EXPECT_GT(distance(go->transform()->position(), before[static_cast<size_t>(i)]), 1.5f) << "pedestrian " << i;
        const Vec3 q = go->transform()->position();
        EXPECT_LT(std::min(std::abs(std::abs(q.x) - 20), std::abs(std::abs(q.z) - 20)), 1.5f) << "off the walk";
    }
    // The player goes far away: all are parked back into the pool, and none comes out there.
    w.player->transform()->set_position({500, 0, 500});
    w.frames(3);
    EXPECT_EQ(w.spawner->active_count(), 0);
    int parked = 0;
    for (GameObject* o :
         w.spawner->get_component<Pool>()->pool[0].objects | std::views::transform([](auto& r) { return r.get(); }))
        parked += o && !o->active_self() && !o->get_component_in_children<Figure>(true)->posed_when_moved();
    EXPECT_EQ(parked, 6);
    // Back again: the walks fill up.
    w.player->transform()->set_position({-20, 0, -20});
    w.seconds(1);
    EXPECT_EQ(w.spawner->active_count(), 6);
}

TEST(PeopleSpawnerTest, ThePoolKeepsItsSizeAsTheKindsDrawnWander) {
    // Two kinds of three each for six walkers: a draw of a kind with none left takes the other kind,
    // so that the pool never grows (a new high of one kind would stay in the pool for good).
    TownWorld w(6, {"Pedestrian_man", "Pedestrian_woman"});
    const Pool* pool = w.spawner->get_component<Pool>();
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        w.seconds(1);
        EXPECT_EQ(w.spawner->active_count(), 6);
        for (const main_pool& entry : pool->pool) EXPECT_EQ(entry.objects.size(), 3u) << entry.inspector_name;
        w.player->transform()->set_position({500, 0, 500});
        w.frames(3);
        w.player->transform()->set_position({-20, 0, -20});
    }
}

TEST(PeopleSpawnerTest, AFelledPedestrianIsLetGoAndReplaced) {
    TownWorld w(2);
    w.spawner->near_radius = 100;
    w.seconds(1);
    int near = -1;
    for (int i = 0; i < 2; ++i)
        if (w.full(w.spawner->pedestrian(i))) near = i;
    ASSERT_GE(near, 0);
    GameObject* felled = w.spawner->pedestrian(near);
    felled->get_component<AICharacterControl>()->fell();
    w.frames(3);
    EXPECT_NE(w.spawner->pedestrian(near), felled);
    EXPECT_TRUE(felled->active_self()) << "the body lies where it fell";
    w.seconds(11);
    EXPECT_EQ(w.spawner->active_count(), 2) << "the pool makes a new one for the one destroyed";
}

TEST(PeopleSpawnerTest, APedestrianWaitsForACarInItsWayInsteadOfShovingIt) {
    TownWorld w(1);
    w.spawner->near_radius = 100;
    w.seconds(1);
    GameObject* go = w.spawner->pedestrian(0);
    ASSERT_TRUE(go);
    Transform* t = go->transform();
    // A parked car across its way, a step ahead.
    GameObject* car = w.point("Car", t->position() + t->forward() * 1.6f + Vec3{0, 0.8f, 0});
    car->transform()->set_rotation(t->rotation());
    car->set_tag("Vehicle");
    car->add_component<BoxCollider>()->set_size({4.5f, 1.4f, 2});
    car->add_component<Rigidbody>()->set_mass(1200);
    const Vec3 car_at = car->transform()->position();
    w.seconds(2);
    EXPECT_FALSE(go->get_component<AICharacterControl>()->enabled()) << "waits";
    const Vec3 moved = car->transform()->position() - car_at;
    EXPECT_LT(std::hypot(moved.x, moved.z), 0.05f) << "the car is not shoved along";
    destroy(car);
    w.seconds(1);
    EXPECT_TRUE(go->get_component<AICharacterControl>()->enabled()) << "walks on once the way is clear";
}

TEST(PeopleSpawnerTest, BrokenWalkDataIsReportedNotFollowed) {
    TownWorld w(2);
    w.spawner->walk_points[0].next = {7};
    w.spawner->walk_points[1].next = {7};
    w.spawner->walk_points[2].next = {7};
    w.spawner->walk_points[3].next = {7};
    w.seconds(1);
    EXPECT_EQ(w.spawner->active_count(), 0);
    EXPECT_TRUE(log_capture::contains("which is not a walk point"));
}

}  // namespace
