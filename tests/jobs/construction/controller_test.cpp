// The construction controller: the morning window and the other gates of a request, work mode, the
// pay by level, the shift index, the clock at noon, damaged saves; and the co-workers' codes.
#include "core/aims/Objectives_manager.hpp"
#include "city/interiors/Warp_Room.hpp"
#include "city/people/AICharacterControl.hpp"
#include "core/needs/Needs.hpp"
#include "jobs/construction/Build_info.hpp"
#include "jobs/construction/Builder_AI.hpp"
#include "tests/jobs/construction/site_fixture.hpp"
#include "tests/missions/mission_world.hpp"

#include <nlohmann/json.hpp>

namespace qn::test {
namespace {

// The shift template's side: keeps the controller it is handed and what it is told.
class Shift_probe : public Component {
 public:
    static void bind(Binder<Shift_probe>& b) {
        b.op("SetBuild_Info", &Shift_probe::SetBuild_Info);
        b.op("Take_Message", &Shift_probe::Take_Message);
    }
    Ref<Build_info> info;
    std::vector<std::string> heard;
    void SetBuild_Info(Component* c) { info = dynamic_cast<Build_info*>(c); }
    void Take_Message(const std::string& t) { heard.push_back(t); }
};

// One site, ready after construction: a building with a single element, a gate, a marker and the
// controller wired to them, plus three shift templates that each carry a probe.
struct ControllerWorld {
    MissionWorld w;
    Build_info* info = nullptr;
    Build_Home* home = nullptr;
    Objectives_manager* aims = nullptr;
    GameObject* door = nullptr;
    GameObject* marker = nullptr;

    // Both arguments go into the saved prefs before any site object exists, so the controller
    // finds them as it would in a loaded game. Shift 2 with last_state 4 counts as a finished
    // building.
    explicit ControllerWorld(int shift = 0, int last_state = 0) {
        register_jobs_classes();
        ClassRegistry::instance().add<Shift_probe>("Shift_probe");
        for (const char* n : {"Shift_a", "Shift_b", "Shift_c"})
            Resources::add_from_json(
                std::string("Prefabs/Building/Missions/") + n,
                Json{{"type", "Template"},
                     {"object", {{"name", n}, {"components", Json::array({{{"type", "Shift_probe"}}})}}}});
        Prefs::set_int("Build_mission", shift);
        Prefs::set_int("build_element00", last_state);
        aims = w.cam->add_component<Objectives_manager>();
        aims->message_manager.test_message_text = {"hungry", "tired"};
        w.hub->scr_Objectives_manager = aims;
        // The needs are static and outlive a world. The low-needs test leaves them at 0.1, so each
        // new world sets them back to 1.
        Needs::amount_energy = 1;
        Needs::amount_hungry = 1;
        w.app.begin_build();
        GameObject* site = w.app.create_object("Site");
        GameObject* h = w.app.create_object("Building", site->transform());
        home = h->add_component<Build_Home>();
        GameObject* e = w.app.create_object("Element", h->transform());
        e->add_component<MeshRenderer>();
        home->scr_Build_Element.emplace_back(e->add_component<Build_Element>());
        door = w.app.create_object("Gate", site->transform());
        auto* warp = door->add_component<Warp_Room>();
        warp->player = w.player;
        marker = w.app.create_object("Marker", site->transform());
        marker->transform()->set_position({0, 0, 0});
        info = site->add_component<Build_info>();
        info->Mission_names = {"Shift_a", "Shift_b", "Shift_c"};
        info->scr_Build_Home = home;
        info->scr_Warp_Room = warp;
        info->mission_pointer = marker->transform();
        info->message_manager.test_message_text = {"hours", "finished", "demands"};
        w.app.end_build();
        w.app.step();
    }
    Shift_probe* shift() const { return info->mission_obj ? info->mission_obj->get_component<Shift_probe>() : nullptr; }
    // The world clock is static and has to be set first, because the controller judges the message
    // by the time it finds then.
    void request(int hour, int minute) {
        UI_element::Set_World_Time(hour, minute);
        info->Take_Messages("Start_mission");
    }
};

// The window includes 7:00 and excludes 11:00, with a case on both sides of each bound. A refusal
// must leave the hub, the gate and the time speed as they were.
TEST(Build_info, ARequestStartsAShiftOnlyInTheMorningWindow) {
    struct Case {
        const char* name;
        int hour, minute;
        bool starts;
    } cases[] = {
        {"6:59 is too early", 6, 59, false},
        {"7:00 opens the window", 7, 0, true},
        {"10:59 is still in it", 10, 59, true},
        {"11:00 is too late", 11, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerWorld cw;
        cw.w.hub->speed_time = 1;
        cw.request(c.hour, c.minute);
        EXPECT_EQ(cw.w.hub->isMission, c.starts);
        EXPECT_EQ(cw.door->active_self(), !c.starts);
        EXPECT_FLOAT_EQ(cw.w.hub->speed_time, c.starts ? 0.5f : 1.0f);
        EXPECT_EQ(cw.w.player->get_component<IK_Manager>()->mission, c.starts);
        // The shift object exists even after a refusal, since it is made ahead of the request. The
        // cases differ in whether it was told anything.
        ASSERT_TRUE(cw.shift());
        EXPECT_EQ(cw.shift()->info.get(), cw.info) << "handed over at creation";
        EXPECT_EQ(cw.shift()->heard.size(), c.starts ? 1u : 0u);
        if (!c.starts) {
            EXPECT_EQ(cw.w.message_text()->text, "hours");
        }
    }
}

TEST(Build_info, RefusesAFinishedBuildingAndLowNeeds) {
    {
        // 8:00 is inside the window, so the hour can't be the cause of this refusal or of the next
        // one.
        ControllerWorld cw(2, 4);
        cw.request(8, 0);
        EXPECT_FALSE(cw.w.hub->isMission);
        EXPECT_EQ(cw.w.message_text()->text, "finished");
    }
    {
        ControllerWorld cw;
        Needs::amount_energy = 0.1f;
        Needs::amount_hungry = 0.1f;
        cw.request(8, 0);
        EXPECT_FALSE(cw.w.hub->isMission);
        EXPECT_TRUE(cw.shift()->heard.empty());
    }
}

// Finish closes a shift in several places at once. The shift index stops at the last entry, 2
// staying 2. The clock is moved forward but not back: 10:40 becomes 11:59, while 12:10 is already
// later and stays.
TEST(Build_info, FinishPaysByLevelMovesTheShiftOnAndTheClockToNoon) {
    struct Case {
        const char* name;
        int level;
        int shift, shift_after;
        int end_hour, end_minute;
        int hour_after, minute_after;
        int pay;
    } cases[] = {
        {"level 0, first shift, at 10:40", 0, 0, 1, 10, 40, 11, 59, 120},
        {"level 5, second shift, at 12:10", 5, 1, 2, 12, 10, 12, 10, 250},
        {"the daily shift repeats", 1, 2, 2, 9, 0, 11, 59, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerWorld cw(c.shift);
        Prefs::set_int("Builderlvl", c.level);
        Prefs::set_int("player_money", 30);
        cw.w.hub->speed_time = 1;
        cw.request(8, 0);
        ASSERT_TRUE(cw.w.hub->isMission);
        // The end time is set after the start, because a request at 12:10 would be refused.
        UI_element::Set_World_Time(c.end_hour, c.end_minute);
        // 100 is the base pay. At level 0 it becomes 120, so the player's 30 grows to 150; at
        // level 5 it becomes 250.
        cw.info->Finish(100);
        EXPECT_EQ(Prefs::get_int("player_money"), 30 + c.pay);
        EXPECT_EQ(Prefs::get_int("Build_mission"), c.shift_after);
        EXPECT_EQ(Prefs::get_string("id_complete_aim"), "0103");
        EXPECT_FALSE(cw.w.hub->isMission);
        EXPECT_FLOAT_EQ(cw.w.hub->speed_time, 1);
        EXPECT_TRUE(cw.door->active_self());
        EXPECT_EQ(UI_element::time_world_h, c.hour_after);
        EXPECT_EQ(UI_element::time_world_m, c.minute_after);
        EXPECT_EQ(cw.info->mission_obj.get(), nullptr);
    }
}

TEST(Build_info, PayTable) {
    // Levels 0 to 3 add fixed amounts: 20, 50, 100 and 120. The other values fit 120 plus 6 per
    // level: level 4 gives 100 + 120 + 24 = 244, level -1 gives 100 + 120 - 6 = 214, and the level
    // 5 used above gives 250.
    const int expected[][2] = {{0, 120}, {1, 150}, {2, 200}, {3, 220}, {4, 244}, {-1, 214}};
    for (const auto& e : expected) EXPECT_EQ(Build_info::pay_for(100, e[0]), e[1]) << "level " << e[0];
}

TEST(Build_info, SavedShiftOutsideTheNamesIsLoggedAndKeptInRange) {
    // An index below the list goes to the first shift and one past its end to the last, so a
    // damaged save still names an existing shift.
    for (const auto& [saved, kept] : {std::pair{-2, 0}, std::pair{7, 2}}) {
        ControllerWorld cw(saved);
        EXPECT_EQ(cw.info->cur_mission, kept);
        EXPECT_TRUE(log_capture::contains("is not one of the 3 shifts"));
    }
}

TEST(Build_info, TheMarkerRearmsOnceThePlayerIsAway) {
    ControllerWorld cw;
    cw.marker->set_active(false);
    cw.w.player->transform()->set_position({2, 0, 0});
    cw.w.app.step();
    EXPECT_FALSE(cw.marker->active_self());
    cw.w.player->transform()->set_position({3.5f, 0, 0});
    cw.w.app.step();
    EXPECT_TRUE(cw.marker->active_self());
}

// In 01201 the leading 01 is the worker, the third character the point and the last one the take
// flag. 01271 reads the same, so the fourth character has no effect there. A part that isn't a
// number counts as 0: 0120x loses its take flag and x1201 goes to worker 0. The two-character code
// is refused.
TEST(Builder_AI, ReadsCodesFromTheirEnds) {
    struct Case {
        const char* code;
        bool read;
        int worker, point;
        bool take;
    } cases[] = {
        {"01201", true, 1, 2, true},  {"00300", true, 0, 3, false}, {"01271", true, 1, 2, true},
        {"0120x", true, 1, 2, false}, {"x1201", true, 0, 2, true},  {"12", false, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Builder_AI::Code got;
        EXPECT_EQ(Builder_AI::read_code(c.code, got), c.read);
        if (!c.read) continue;
        EXPECT_EQ(got.worker, c.worker);
        EXPECT_EQ(got.point, c.point);
        EXPECT_EQ(got.take, c.take);
    }
}

TEST(Builder_AI, SendsACoWorkerToItsPointAndIgnoresCodesForNoOne) {
    SiteWorld w;
    w.app.begin_build();
    GameObject* worker = w.child("Worker", nullptr);
    auto* walker = worker->add_component<AICharacterControl>();
    walker->isSimple_waypoint = true;
    GameObject* ai = w.child("Coworkers", nullptr);
    auto* b = ai->add_component<Builder_AI>();
    b->AI.resize(1);
    b->AI[0].scr_AICharacterControl = walker;
    for (int i = 0; i < 2; ++i) b->AI[0].move_points.emplace_back(w.child("Point", nullptr, false));
    w.app.end_build();
    w.app.step();
    EXPECT_EQ(walker->target.get(), b->AI[0].move_points[0]->transform()) << "the first co-worker sets off at once";
    EXPECT_TRUE(b->AI[0].move_points[0]->active_self());
    b->Take_Message("00100");
    EXPECT_EQ(walker->target.get(), b->AI[0].move_points[1]->transform());
    // There is one co-worker with two points: 03100 asks for worker 3 and 00500 for point 5 of
    // worker 0. Both are logged, and the target from 00100 stays.
    b->Take_Message("03100");
    b->Take_Message("00500");
    EXPECT_EQ(walker->target.get(), b->AI[0].move_points[1]->transform());
    EXPECT_EQ(log_capture::count("names no co-worker"), 2);
}

}  // namespace
}  // namespace qn::test
