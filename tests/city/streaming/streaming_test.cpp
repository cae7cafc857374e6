#include "city/pool/Pool.hpp"
#include "city/register.hpp"
#include "city/streaming/map_generator.hpp"
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/scene/Resources.hpp"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace qn;

namespace {

// A 4 x 4 grid of 10 x 10 cells; each frame is 0.05 s, so a due tick runs every frame.
struct Streaming : ::testing::Test {
    App app{{.seed = 1, .echo_log = false}};
    GameObject* player = nullptr;
    map_generator* gen = nullptr;
    const Vec3 parking{0, -500, 0};

    void SetUp() override {
        register_platform_classes();
        register_city_classes();
        Resources::add_from_json("Prefabs/Map_generator/Box", Json{{"type", "Template"}, {"object", {{"name", "Box"}}}});
        Resources::add_from_json("Prefabs/Map_generator/Lamp", Json{{"type", "Template"}, {"object", {{"name", "Lamp"}}}});
        player = app.create_object("Player");
    }

    void make(bool forward = false, int lamp_count = 1) {
        GameObject* go = app.create_object("Streamer");
        app.begin_build();
        gen = go->add_component<map_generator>();
        gen->cell_count = {4, 4};
        gen->cell_size = {10, 10};
        gen->min_gen_heigh = -10;
        gen->max_gen_heigh = 100;
        gen->unused_position = parking;
        gen->pre_target = player;
        gen->isGenerate_in_forward_cells = forward;
        gen->Recreate_source();
        main_pool box;
        box.inspector_name = "Box";
        box.count_in_pool = 1;
        main_pool lamp;
        lamp.inspector_name = "Lamp";
        lamp.count_in_pool = lamp_count;
        gen->pool = {box, lamp};
        app.end_build();
    }

    // One object of `type` in the middle of each listed cell.
    void put(std::initializer_list<int> cells, const char* type = "Box") {
        for (int c : cells) {
            auto& cell = gen->map_source[static_cast<size_t>(c)];
            Temp_Transform t;
            t.position = {(c % 4) * 10 + 5.0f, 0, (c / 4) * 10 + 5.0f};
            cell.source.push_back({type, {t}});
        }
    }
    void at(float x, float z, float y = 0) { player->transform()->set_position({x, y, z}); }
    void frames(int n) { app.run_frames(n, 0.05f); }
    Temp_Transform& rec(int cell, size_t type = 0) {
        return gen->map_source[static_cast<size_t>(cell)].source[type].target_transform[0];
    }
    // Objects of the streamer's pool standing away from the parking position.
    int placed() {
        int n = 0;
        for (auto& e : gen->pool)
            for (auto& o : e.objects)
                if (o && sqr_magnitude(o->transform()->position() - parking) > 1e-6f) ++n;
        return n;
    }
    // Ticks wait until release(): the next due tick sets the long interval.
    void hold() {
        gen->intermediate_time = 10;
        frames(1);
    }
    void release() {
        gen->intermediate_time = 0.03f;
        app.run_game_seconds(10.2f, 0.05f);
    }
    void wait_for_target() {
        while (!gen->followed()) frames(1);
    }
};

TEST_F(Streaming, StartingInCellZeroPlacesNothingUntilTheCellChanges) {
    make();
    put({0, 1, 4, 5});
    at(5, 5);
    frames(60);
    EXPECT_EQ(placed(), 0);
    at(15, 5);  // cell 1: its window holds cells 0, 1, 2, 4, 5, 6 (and -4..-2, which are no cells)
    frames(10);
    EXPECT_EQ(placed(), 4);
}

TEST_F(Streaming, NothingIsPlacedInTheFirstSecond) {
    make();
    put({5});
    at(15, 15);
    frames(19);  // 0.95 s
    EXPECT_EQ(gen->followed(), nullptr);
    EXPECT_EQ(placed(), 0);
    frames(2);
    EXPECT_EQ(gen->followed(), player);
    frames(2);
    EXPECT_EQ(placed(), 1);
}

TEST_F(Streaming, WindowCellsByPosition) {
    struct Case {
        float x, z;
        int cell;
        std::vector<int> window;
    } cases[] = {
        {15, 15, 5, {8, 9, 10, 4, 5, 6, 0, 1, 2}},
        // At the -x side, id - 1 is the last cell of the row below.
        {5, 15, 4, {7, 8, 9, 3, 4, 5, -1, 0, 1}},
        // At the +x side, id + 1 is the first cell of the row above.
        {35, 15, 7, {10, 11, 12, 6, 7, 8, 2, 3, 4}},
        // Negative positions are cut toward zero: cell 0 reaches from -10 to +10.
        {-5, 15, 4, {7, 8, 9, 3, 4, 5, -1, 0, 1}},
        {-9.9f, -9.9f, 0, {3, 4, 5, -1, 0, 1, -5, -4, -3}},
    };
    for (const Case& c : cases) {
        make();
        at(15, 25);  // leave cell 0 first so every case is a change
        wait_for_target();
        frames(1);
        at(c.x, c.z);
        frames(1);
        EXPECT_EQ(gen->current_cell(), c.cell) << c.x << "," << c.z;
        EXPECT_EQ(gen->window(), c.window) << c.x << "," << c.z;
        app.destroy_immediate(gen->game_object());
    }
}

TEST_F(Streaming, HeightBandEndsCountAsInside) {
    make();
    put({5});
    wait_for_target();
    struct Case {
        float y;
        bool streams;
    } cases[] = {{-10, true}, {100, true}, {-10.01f, false}, {100.5f, false}};
    for (const Case& c : cases) {
        at(25, 25, c.y);
        frames(1);
        const int before = gen->current_cell();
        at(15, 15, c.y);
        frames(1);
        EXPECT_EQ(gen->current_cell() != before, c.streams) << c.y;
    }
}

TEST_F(Streaming, RestingOutsideTheBandKeepsQueuesAndTicksAtOnceOnReturn) {
    make();
    put({5, 6});
    at(15, 5);
    wait_for_target();
    frames(1);  // window of cell 1 queued: 5 and 6; one placed
    EXPECT_EQ(placed(), 1);
    at(15, 1005, 1000);  // an interior above the city
    frames(10);
    EXPECT_EQ(placed(), 1);
    EXPECT_EQ(gen->queued_placings(), 1u);
    at(15, 5);
    frames(1);
    EXPECT_EQ(placed(), 2);
}

TEST_F(Streaming, DeletePendingRecordCostsOneTickAndParkingAndPlacingShareATick) {
    make();
    put({5});
    at(15, 15);
    wait_for_target();
    frames(2);
    ASSERT_EQ(placed(), 1);
    gen->HideAll(false);
    EXPECT_EQ(placed(), 0);
    EXPECT_TRUE(rec(5).isDelete);
    gen->HideAll(true);
    frames(1);  // window queued again; the head record is delete-pending: the tick only clears it
    EXPECT_EQ(placed(), 0);
    EXPECT_FALSE(rec(5).isDelete);
    frames(1);
    EXPECT_EQ(placed(), 1);
}

// Cases that once grew the queues without end or left objects standing in cells already left. Each
// drives the player, lets the queues run dry, then walks to cell 10 and looks at what stands where.
TEST_F(Streaming, QueuesStayBoundedAndNothingStaysBehind) {
    struct Case {
        const char* name;
        std::function<void(Streaming&)> drive;
        size_t max_queue;  // the records the window can hold in the cells driven through
    } cases[] = {
        {"cell-border jitter: the window flips every frame",
         [](Streaming& t) {
             for (int i = 0; i < 400; ++i) {
                 t.at(i % 2 ? 20.01f : 19.99f, 15);
                 t.frames(1);
             }
         },
         12 * 8},
        {"a cell left while its records wait",
         [](Streaming& t) {
             t.at(15, 5);
             t.hold();
             t.at(15, 35);
             t.frames(1);
             t.release();
         },
         16 * 8},
        {"records whose cell, type or object has gone are dropped",
         [](Streaming& t) {
             t.gen->load_go.push_back({99, 0, 0});
             t.gen->load_go.push_back({5, 7, 0});
             t.gen->unload_go.push_back({-3, 0, 0});
             t.gen->unload_go.push_back({5, 0, 9});
             t.at(15, 35);
             t.frames(3);
         },
         16 * 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make();
        for (int k = 0; k < 8; ++k) put({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
        at(25, 25);  // cell 10: leave cell 0 so the window starts at once
        wait_for_target();
        frames(20);
        size_t longest = 0;
        app.run_frames(1, 0.05f);
        auto watch = [&] { longest = std::max({longest, gen->queued_placings(), gen->queued_parkings()}); };
        watch();
        c.drive(*this);
        watch();
        EXPECT_LE(longest, c.max_queue);
        frames(60);  // the queues run dry where the drive ended
        EXPECT_EQ(gen->queued_placings() + gen->queued_parkings(), 0u);
        at(25, 25);
        frames(60);
        EXPECT_EQ(gen->queued_placings() + gen->queued_parkings(), 0u);
        // Nothing stands outside the window of cell 10 (cells 5-7, 9-11, 13-15), and every object
        // that stands has its record.
        int loaded = 0;
        for (int cell = 0; cell < 16; ++cell) {
            for (const Temp_map_source& type : gen->map_source[static_cast<size_t>(cell)].source) {
                loaded += type.target_transform[0].isLoaded;
                if (cell % 4 == 0 || cell < 4) {
                    EXPECT_FALSE(type.target_transform[0].isLoaded) << "cell " << cell;
                }
            }
        }
        EXPECT_EQ(placed(), loaded);
        for (auto& e : gen->pool)
            for (auto& o : e.objects)
                if (o) app.destroy_immediate(o.get());
        app.destroy_immediate(gen->game_object());
    }
}

TEST_F(Streaming, LongQueuesAreWorkedOffFasterShortOnesOnePerTick) {
    make();
    for (int k = 0; k < 48; ++k) put({6});
    put({9, 10});
    at(15, 5);  // cell 1: cells 4, 5, 6 enter with 48 records in cell 6
    wait_for_target();
    frames(30);  // one placing per tick would have placed 30 of them
    EXPECT_EQ(placed(), 48);
    at(15, 15);  // cell 5: cells 8, 9, 10 enter with one record each
    frames(1);
    EXPECT_EQ(placed(), 49);
    frames(1);
    EXPECT_EQ(placed(), 50);
}

// What a tick works off is a count of records, never a time: the same backlog places the same number on
// any machine, under the sanitizers as in a release build.
TEST_F(Streaming, ATickWorksOffAShareOfTheBacklogByCountAlone) {
    struct Case {
        int records;
        std::vector<int> placed;  // after each of the first ticks
    } cases[] = {
        {3, {1, 2, 3}},
        {48, {7, 13, 18}},    // 1 + 48/8, then 1 + 41/8, ...
        {400, {32, 64, 96}},  // at most 32 a tick
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        make();
        for (int k = 0; k < c.records; ++k) put({6});
        at(15, 5);  // cell 1: cell 6 enters
        wait_for_target();
        for (int expected : c.placed) {
            frames(1);
            EXPECT_EQ(placed(), expected);
        }
        for (auto& e : gen->pool)
            for (auto& o : e.objects)
                if (o) app.destroy_immediate(o.get());
        app.destroy_immediate(gen->game_object());
    }
}

TEST_F(Streaming, ReenteringBeforeParkingKeepsTheObjectPlaced) {
    make();
    put({1});
    at(15, 5);
    wait_for_target();
    frames(1);
    ASSERT_EQ(placed(), 1);
    hold();
    at(15, 35);  // cell 1 leaves: its object waits for parking
    frames(1);
    at(15, 5);  // and comes back before that
    frames(1);
    EXPECT_EQ(placed(), 1);
    release();
    EXPECT_EQ(placed(), 1);
    EXPECT_TRUE(gen->map_source[1].isLoad);
    EXPECT_TRUE(rec(1).isLoaded);
    EXPECT_FALSE(rec(1).queued_park);
    at(15, 35);  // leaving for good still parks it
    frames(20);
    EXPECT_EQ(placed(), 0);
}

// Back and forth over the border between cells 5 and 6, staying a few frames on each side while the
// ticks lag behind: whenever the queues have run dry, every record of every cell in the window stands
// where it belongs, and nothing stands outside it.
TEST_F(Streaming, BorderWalksLeaveEveryObjectOfTheWindowPlaced) {
    make();
    for (int k = 0; k < 3; ++k) put({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
    at(15, 15);
    wait_for_target();
    frames(40);
    gen->intermediate_time = 0.12f;  // a tick every third frame: records wait while the window flips
    auto check = [&](int round) {
        const std::vector<int>& w = gen->window();
        for (int cell = 0; cell < 16; ++cell) {
            const bool inside = std::find(w.begin(), w.end(), cell) != w.end();
            for (const Temp_map_source& type : gen->map_source[static_cast<size_t>(cell)].source) {
                const Temp_Transform& t = type.target_transform[0];
                EXPECT_EQ(t.isLoaded, inside) << "round " << round << ", cell " << cell;
                if (inside) {
                    ASSERT_TRUE(t.go) << "round " << round << ", cell " << cell;
                    EXPECT_LT(sqr_magnitude(t.go->transform()->position() - t.position), 1e-6f)
                        << "round " << round << ", cell " << cell;
                }
            }
        }
    };
    const int dwell[] = {1, 2, 3, 1, 4, 2, 1, 5, 3, 1};
    for (int round = 0; round < 40; ++round) {
        for (int i = 0; i <= round % 7; ++i) {
            at(i % 2 ? 19.9f : 20.1f, 15);
            frames(dwell[(round + i) % 10]);
        }
        frames(150);  // a delete-pending record costs a tick of its own
        ASSERT_EQ(gen->queued_placings(), 0u) << "round " << round;
        ASSERT_EQ(gen->queued_parkings(), 0u) << "round " << round;
        check(round);
    }
}

TEST_F(Streaming, RecordQueuedTwiceLeavesNoStrayObject) {
    make();
    put({1, 2});
    at(15, 5);
    wait_for_target();
    gen->intermediate_time = 10;
    frames(1);  // cells 1 and 2 queued; the one due tick places cell 1's object
    ASSERT_EQ(placed(), 1);
    at(15, 35);  // leave: cell 2's record, still waiting, becomes delete-pending
    frames(1);
    at(15, 5);  // come back: cell 2's record is queued a second time
    frames(1);
    release();
    EXPECT_EQ(placed(), 2);  // both cells are in the window again
    EXPECT_TRUE(rec(1).isLoaded);
    EXPECT_TRUE(rec(2).isLoaded);
    at(15, 35);  // leave for good: nothing may stay behind
    frames(20);
    EXPECT_EQ(placed(), 0);
}

TEST_F(Streaming, ParkingLeavesASharedObjectThatNowStandsForAnotherRecord) {
    make(false, 0);
    put({5, 6}, "Lamp");
    at(15, 15);
    wait_for_target();
    frames(5);
    GameObject* lamp = rec(6).go.get();
    ASSERT_NE(lamp, nullptr);
    at(35, 15);  // cell 7: cell 5 leaves, cell 6 stays
    frames(5);
    EXPECT_FALSE(rec(5).isLoaded);
    EXPECT_TRUE(rec(6).isLoaded);
    EXPECT_NEAR(lamp->transform()->position().x, 25, 1e-4);
}

TEST_F(Streaming, ForwardModeAfterASwitchWaitsForTheFacingCellToChange) {
    make(true);
    put({5, 9});
    at(15, 15);
    wait_for_target();
    frames(7);  // a change of cell reaches the window a frame late
    EXPECT_EQ(gen->facing_sector(), 0);
    EXPECT_EQ(placed(), 2);
    gen->HideAll(false);
    EXPECT_EQ(placed(), 0);
    gen->HideAll(true);
    frames(10);
    EXPECT_EQ(placed(), 0);
    player->transform()->set_rotation(euler(0, 90, 0));  // face +x: a new facing cell
    frames(10);
    EXPECT_EQ(gen->facing_sector(), 2);
    EXPECT_EQ(placed(), 2);
}

TEST_F(Streaming, SharedEntryServesEveryPlacingWithOneObject) {
    make(false, 0);
    put({5, 6}, "Lamp");
    at(15, 15);
    wait_for_target();
    frames(5);
    GameObject* a = rec(5).go.get();
    GameObject* b = rec(6).go.get();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(gen->pool[1].objects.size(), 1u);
    EXPECT_NEAR(a->transform()->position().x, 25, 1e-4);  // only the last placement shows
}

TEST_F(Streaming, UnknownTypeLogsThePoolMessageAndTheQueueMovesOn) {
    make();
    put({5}, "Tree");
    put({6});
    at(15, 15);
    wait_for_target();
    log_capture::clear();
    frames(4);
    EXPECT_TRUE(log_capture::contains("Please enter pool for this object 'Tree' in Streamer/Pool scr/pool"));
    EXPECT_EQ(placed(), 1);
}

// --- the shared pool -----------------------------------------------------------------------------

struct SharedPool : ::testing::Test {
    App app{{.seed = 1, .echo_log = false}};
    Pool* pool = nullptr;

    void SetUp() override {
        register_platform_classes();
        register_city_classes();
        Resources::add_from_json("Prefabs/Test/Pizza", Json{{"type", "Template"}, {"object", {{"name", "Pizza"}}}});
    }
    void make(int count, std::vector<std::string> names = {"Pizza", "Box"}) {
        GameObject* go = app.create_object("Main Camera");
        app.begin_build();
        pool = go->add_component<Pool>();
        main_pool e;
        e.names = std::move(names);
        e.template_ = Resources::load_template("Prefabs/Test/Pizza");
        e.count_in_pool = count;
        pool->pool = {e};
        app.end_build();
    }
};

TEST_F(SharedPool, HandsOutFreeObjectsGrowsWhenFullAndRemakesDestroyedOnes) {
    make(2);
    ASSERT_EQ(pool->pool[0].objects.size(), 2u);
    for (auto& o : pool->pool[0].objects) EXPECT_FALSE(o->active_self());
    GameObject* a = pool->Instantiate_obj("Box");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->active_self());
    a->transform()->set_position({3, 4, 5});
    a->transform()->set_rotation(euler(0, 45, 0));
    a->set_active(false);
    GameObject* again = pool->Instantiate_obj("Pizza");
    EXPECT_EQ(again, a);
    EXPECT_NEAR(magnitude(again->transform()->position()), 0, 1e-5);
    EXPECT_NEAR(again->transform()->euler_angles_world().y, 45, 1e-3);  // the rotation stays
    GameObject* b = pool->Instantiate_obj("Pizza");
    GameObject* c = pool->Instantiate_obj("Pizza");  // both in use: one more
    EXPECT_NE(b, a);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(pool->pool[0].objects.size(), 3u);
    b->set_active(false);
    app.destroy_immediate(b);
    GameObject* d = pool->Instantiate_obj("Pizza");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(pool->pool[0].objects[1].get(), d);  // remade in the same slot
}

TEST_F(SharedPool, GrowthTakesAnObjectMadeInAnEarlierFrame) {
    make(1);
    GameObject* a = pool->Instantiate_obj("Pizza");
    app.step();  // the entry has nothing free: a spare is made now
    const size_t objects = app.object_count();
    GameObject* b = pool->Instantiate_obj("Pizza");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(app.object_count(), objects);  // nothing was built by the request
    EXPECT_TRUE(b->active_self());
    EXPECT_NEAR(magnitude(b->transform()->position()), 0, 1e-5);
    EXPECT_EQ(pool->pool[0].objects.size(), 2u);
}

TEST_F(SharedPool, CountZeroSharesOneObjectAsItWasLeft) {
    make(0);
    GameObject* a = pool->Instantiate_obj("Pizza");
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->active_self());  // neither activated nor moved
    a->transform()->set_position({1, 2, 3});
    EXPECT_EQ(pool->Instantiate_obj("Pizza"), a);
    EXPECT_NEAR(a->transform()->position().y, 2, 1e-5);
}

TEST_F(SharedPool, UnknownNameLogsOncePerRequest) {
    make(1);
    log_capture::clear();
    EXPECT_EQ(pool->Instantiate_obj("Arrow"), nullptr);
    EXPECT_EQ(pool->Instantiate_obj("Arrow"), nullptr);
    EXPECT_EQ(log_capture::count("Please enter pool for this object 'Arrow' in Main Camera/Pool scr/pool"), 2);
}

TEST_F(SharedPool, LaterEntryWhoseFirstNameMatchesWins) {
    GameObject* go = app.create_object("Main Camera");
    app.begin_build();
    pool = go->add_component<Pool>();
    main_pool a, b, c;
    a.names = {"X", "Pizza"};
    b.names = {"Y", "Pizza"};  // only its first name counts once an entry was chosen
    c.names = {"Pizza"};
    for (main_pool* e : {&a, &b, &c}) {
        e->template_ = Resources::load_template("Prefabs/Test/Pizza");
        e->count_in_pool = 1;
    }
    pool->pool = {a, b, c};
    app.end_build();
    GameObject* got = pool->Instantiate_obj("Pizza");
    EXPECT_EQ(got, pool->pool[2].objects[0].get());
}

}  // namespace
