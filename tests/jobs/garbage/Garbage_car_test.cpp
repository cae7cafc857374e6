// The garbage round from the game's own job template: the clock and pay by level, the containers
// and the sale, the paid end with its progress code, the end with nothing earned, and the guards
// (a skip after the briefing, a table without enough free points, the truck lost mid-round, a shift
// left in the middle, and pay that must come once).
#include "city/pool/Pool.hpp"
#include "core/maps/Radar_target.hpp"
#include "jobs/garbage/Garbage_car.hpp"
#include "jobs/loader/Load_Garbage_mission.hpp"
#include "jobs/register.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/vehicles/VehicleInputHub.hpp"
#include "player/cameras/VehicleCamera.hpp"
#include "tests/missions/mission_world.hpp"

namespace qn::test {
namespace {

// Hears the job reports that reach the main camera.
class Report_probe : public Component {
 public:
    static void bind(Binder<Report_probe>& b) {
        b.op("Take_message_phone_work", &Report_probe::Take_message_phone_work);
    }
    std::vector<std::string> codes;
    void Take_message_phone_work(std::string code) { codes.push_back(std::move(code)); }
};

// Brings the player to a loaded garbage job: the level goes into the prefs, the cameras and an
// arrow pool onto the main camera, and a loader zone creates the job from its template. After
// construction the job is still in its briefing, which started() skips.
struct GarbageWorld {
    MissionWorld w;
    VehicleCamera* vehicle_cam = nullptr;
    Report_probe* reports = nullptr;
    Load_Garbage_mission* loader = nullptr;

    explicit GarbageWorld(int level = 0, float experience = 1) {
        register_jobs_classes();
        ClassRegistry::instance().add<Report_probe>("Report_probe");
        log_capture::clear();
        Prefs::set_int("Garbagerlvl", level);
        Prefs::set_float("Garbagerexp", experience);
        // The money checks build on these 100, so 157 means that 57 were paid.
        Prefs::set_int("player_money", 100);
        vehicle_cam = w.cam->add_component<VehicleCamera>();
        vehicle_cam->set_enabled(false);
        w.cam->add_component<VehicleInputHub>();
        auto* pool = w.cam->add_component<Pool>();
        main_pool arrows;
        arrows.inspector_name = "Arrow";
        arrows.names = {"Arrow"};
        arrows.template_ = Resources::load_template("Prefabs/UI/Arrow");
        arrows.count_in_pool = 1;
        pool->pool.push_back(arrows);
        pool->initialize();
        reports = w.cam->add_component<Report_probe>();
        GameObject* zone = w.app.create_object("Garbage_start");
        loader = zone->add_component<Load_Garbage_mission>();
        loader->name_mission_prefab = "Garbage_mission";
        loader->name_missionlvl = "Garbagerlvl";
        w.app.step(1.0f / 60);
        loader->Load_mission(0);
        w.app.step(1.0f / 60);
    }
    // Looked up through the loader on each call, because a restart replaces the job and an old
    // pointer would be stale.
    Garbage_car* job() const {
        GameObject* j = loader->temp_mission.get();
        return j ? j->get_component<Garbage_car>() : nullptr;
    }
    // Past the briefing, with the clock running and the first set drawn.
    Garbage_car* started() {
        Garbage_car* g = job();
        // Without a job the log lines become test failures, so the cause shows in the output; the
        // null goes back to the caller, which stops at its ASSERT_TRUE.
        if (g) g->Skip_talk();
        else
            for (const LogLine& l : log_capture::lines()) ADD_FAILURE() << l.text;
        return g;
    }
    // Being in the truck means vehicle camera on and orbit camera off; both change together so
    // that they don't contradict each other.
    void sit(bool seated) {
        vehicle_cam->set_enabled(seated);
        w.orbit->set_enabled(!seated);
    }
    int active_points(Garbage_car* g) const {
        int n = 0;
        for (const Garbage_work_point& p : g->garbage_work_point)
            n += p.parking_place && p.parking_place->active_self();
        return n;
    }
    int jobs() const {
        int n = 0;
        w.app.visit_objects([&](const GameObject* go) {
            // An object marked for destruction may still be visited, so it is left out; otherwise
            // a finished job could still count.
            n += go->name() == "Garbage_mission(Clone)" && !go->is_destroying();
            return true;
        });
        return n;
    }
};

// Times fall with the level: the clock is 190 - 4 * level, a container adds 50 - 2 * level and a
// sale 90 - 4 * level, so level 3 gives 178, 44 and 78. The pay rises instead, from 230 at level 0
// to 310 at level 5.
TEST(GarbageJob, TheClockAndThePayFollowTheLevel) {
    struct Case {
        int level;
        float clock, per_container, per_sale;
        int full_load;
    } cases[] = {{0, 190, 50, 90, 230}, {1, 186, 48, 86, 245}, {3, 178, 44, 78, 275}, {5, 170, 40, 70, 310}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        GarbageWorld fx(c.level);
        Garbage_car* g = fx.started();
        ASSERT_TRUE(g);
        EXPECT_EQ(g->cur_step, 0);
        EXPECT_EQ(g->addMoney, c.full_load);
        EXPECT_FLOAT_EQ(g->time_manager.time_count, c.clock);
        EXPECT_EQ(fx.active_points(g), 4);
        EXPECT_TRUE(g->car);

        // A container emptied into the truck: a quarter of a load and time on the clock.
        for (int i = 0; i < static_cast<int>(g->garbage_work_point.size()); ++i)
            if (g->garbage_work_point[static_cast<size_t>(i)].parking_place->active_self()) g->cur_id_point = i;
        const float before = g->time_manager.time_count;
        // Steps(4) empties a container, which takes game time, and 1.1 seconds see it through. At
        // level 0 the clock goes to 190 + 50 - 1.1 = 238.9.
        g->Steps(4);
        fx.w.seconds(1.1f);
        EXPECT_EQ(g->cur_step, 0);
        EXPECT_FLOAT_EQ(g->load(), 0.25f);
        EXPECT_NEAR(g->time_manager.time_count, before + c.per_container - 1.1f, 0.1f);

        // Three more, then the sale at the dump: the full load's pay, time and a new set.
        for (int i = 0; i < 3; ++i) {
            g->Steps(4);
            fx.w.seconds(1.1f);
        }
        EXPECT_FLOAT_EQ(g->load(), 1);
        fx.sit(true);
        fx.w.app.step(1.0f / 60);
        EXPECT_EQ(g->cur_step, 5) << "a full truck goes to the dump";
        const float at_dump = g->time_manager.time_count;
        // Steps(6) sells the load: money grows by the pay for its fill, the load drops to 0 and
        // four new points are drawn.
        g->Steps(6);
        fx.w.seconds(0.6f);
        EXPECT_EQ(g->money, c.full_load);
        EXPECT_FLOAT_EQ(g->load(), 0);
        EXPECT_NEAR(g->time_manager.time_count, at_dump + c.per_sale - 0.6f, 0.1f);
        EXPECT_EQ(fx.active_points(g), 4) << "a new set of four";
    }
}

// The last two digits of the code grow with the earnings: 10 for 100, 24 for 300 and 50 for 1000.
// The 57 of the clock-out test also gives 10. Comparing with a one-element list catches a report
// that is sent twice.
TEST(GarbageJob, APaidEndReportsTheEarningsOnceAndReArmsTheLoader) {
    struct Case {
        int money;
        const char* code;
    } cases[] = {{100, "01010"}, {300, "01024"}, {1000, "01050"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        GarbageWorld fx;
        Garbage_car* g = fx.started();
        ASSERT_TRUE(g);
        g->money = c.money;
        g->Steps(9);
        fx.w.app.step(1.0f / 60);
        EXPECT_EQ(Prefs::get_int("player_money"), 100 + c.money);
        EXPECT_EQ(Prefs::get_string("id_complete_aim"), "0102");
        EXPECT_EQ(fx.reports->codes, std::vector<std::string>{c.code});
        EXPECT_EQ(fx.jobs(), 0);
        EXPECT_TRUE(fx.loader->game_object()->active_self());
        EXPECT_FALSE(fx.w.hub->isMission);
    }
}

// With a load in the truck the end of time is no failure: step 7 takes the containers away and
// leaves the dump, the sale there moves on to 8, and the pay comes when the player gets out. A
// quarter of 230 is 57.5, paid as 57.
TEST(GarbageJob, TheClockOutWithAQuarterLoadSendsTheTruckToTheDumpAndPaysThere) {
    GarbageWorld fx;
    Garbage_car* g = fx.started();
    ASSERT_TRUE(g);
    g->Steps(4);
    fx.w.seconds(1.1f);
    ASSERT_FLOAT_EQ(g->load(), 0.25f);
    fx.sit(true);
    // Less than one frame of 1/60, about 0.017, so the next step runs the clock out.
    g->time_manager.time_count = 0.01f;
    fx.w.app.step(1.0f / 60);
    EXPECT_EQ(g->cur_step, 7);
    EXPECT_TRUE(g->isTimeGone);
    EXPECT_EQ(fx.active_points(g), 0);
    EXPECT_TRUE(g->radar_target_parking->is_registered());
    g->Steps(6);
    fx.w.seconds(0.6f);
    EXPECT_EQ(g->money, 57) << "the whole part of a quarter of 230";
    EXPECT_EQ(g->cur_step, 8);
    fx.sit(false);
    fx.w.seconds(0.1f);
    EXPECT_EQ(Prefs::get_int("player_money"), 157);
    EXPECT_EQ(fx.reports->codes, std::vector<std::string>{"01010"});
    EXPECT_EQ(fx.jobs(), 0);
}

// With no money and no load the shift ends at kDeadStep with the failure panel. Button 0 closes
// the job and shows the loader again; button 1 loads a new job while the loader stays hidden and
// the mission flag stays set.
TEST(GarbageJob, NothingEarnedEndsOnTheFailurePanelAndQuitOrRestart) {
    for (int button : {0, 1}) {
        SCOPED_TRACE(button == 0 ? "quit" : "restart");
        GarbageWorld fx;
        Garbage_car* g = fx.started();
        ASSERT_TRUE(g);
        // A Ref turns null once its object is destroyed, which the check after the click relies
        // on; a plain pointer couldn't tell.
        Ref<GameObject> first_truck = g->car;
        g->time_manager.time_count = 0.01f;
        fx.w.seconds(2);
        EXPECT_EQ(g->cur_step, Garbage_car::kDeadStep);
        EXPECT_TRUE(g->anim_Exam_failed->game_object()->active_self());
        GameObject* old_job = g->game_object();
        g->Button_click(button);
        fx.w.seconds(0.2f);
        EXPECT_EQ(Prefs::get_int("player_money"), 100);
        EXPECT_TRUE(fx.reports->codes.empty());
        EXPECT_FALSE(first_truck) << "the old truck goes with its shift";
        if (button == 0) {
            EXPECT_EQ(fx.jobs(), 0);
            EXPECT_TRUE(fx.loader->game_object()->active_self());
            EXPECT_FALSE(fx.w.hub->isMission);
        } else {
            EXPECT_EQ(fx.jobs(), 1);
            EXPECT_NE(fx.loader->temp_mission.get(), old_job);
            EXPECT_FALSE(fx.loader->game_object()->active_self());
            ASSERT_TRUE(fx.job());
            EXPECT_TRUE(fx.job()->car);
            EXPECT_TRUE(fx.w.hub->isMission);
        }
    }
}

TEST(GarbageJob, GuardsKeepTheShiftSound) {
    {
        SCOPED_TRACE("a skip after the briefing does not start the shift again");
        GarbageWorld fx;
        Garbage_car* g = fx.started();
        ASSERT_TRUE(g);
        // A value the start of a shift doesn't set at this level: starting again would put 190
        // back.
        g->time_manager.time_count = 100;
        g->Skip_talk();
        EXPECT_EQ(g->addMoney, 230);
        EXPECT_FLOAT_EQ(g->time_manager.time_count, 100);
        EXPECT_EQ(fx.active_points(g), 4);
    }
    {
        SCOPED_TRACE("a table without enough free points stops drawing");
        GarbageWorld fx;
        Garbage_car* g = fx.started();
        ASSERT_TRUE(g);
        // Four points are already in use, so a request for as many as the table has can't be met;
        // the draw has to give up instead of looping on.
        g->GeneratePoints(static_cast<int>(g->garbage_work_point.size()));
        EXPECT_TRUE(log_capture::contains("Infinity loop"));
        EXPECT_EQ(fx.active_points(g), static_cast<int>(g->garbage_work_point.size()));
    }
    {
        SCOPED_TRACE("the clock running out while a container is emptied keeps the failure");
        GarbageWorld fx;
        Garbage_car* g = fx.started();
        ASSERT_TRUE(g);
        g->Steps(4);
        // The container is only partly emptied when the clock ends; the wait after it runs past
        // the moment the load would have counted.
        fx.w.seconds(0.6f);
        g->time_manager.time_count = 0.01f;
        fx.w.seconds(1);
        EXPECT_EQ(g->cur_step, Garbage_car::kDeadStep);
        EXPECT_FLOAT_EQ(g->load(), 0);
    }
    {
        SCOPED_TRACE("the truck lost mid-round: the sold loads are paid, the shift ends");
        GarbageWorld fx;
        Garbage_car* g = fx.started();
        ASSERT_TRUE(g);
        g->money = 230;
        fx.w.app.destroy(g->car.get());
        fx.w.seconds(0.1f);
        EXPECT_TRUE(log_capture::contains("the truck is gone"));
        EXPECT_EQ(Prefs::get_int("player_money"), 330);
        EXPECT_EQ(fx.jobs(), 0);
        EXPECT_TRUE(fx.loader->game_object()->active_self());
    }
    {
        SCOPED_TRACE("a shift left in the middle keeps its earnings, once");
        GarbageWorld fx;
        Garbage_car* g = fx.started();
        ASSERT_TRUE(g);
        g->money = 57;
        // The job is switched off and then destroyed, two endings in a row. The 57 must be paid
        // once across both: 157, not 214.
        g->game_object()->set_active(false);
        fx.w.app.destroy(g->game_object());
        fx.w.seconds(0.1f);
        EXPECT_EQ(Prefs::get_int("player_money"), 157);
    }
}

}  // namespace
}  // namespace qn::test
