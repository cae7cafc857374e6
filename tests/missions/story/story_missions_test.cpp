/*
 * Starts two story missions in a world with a school door and checks their first frame: the step
 * they choose, the clock, the door and the player's place. The talk lines are numbered, so the
 * text on screen tells which index a mission asked for. The lines are filled in after the
 * component is added and before the frame that starts it. Skips and elapsed time then drive the
 * briefing forward.
 */
#include "core/maps/Radar_target.hpp"
#include "missions/story/Mission_0.hpp"
#include "missions/story/Mission_1.hpp"
#include "platform/prefs/Prefs.hpp"
#include "tests/missions/mission_world.hpp"

namespace qn::test {
namespace {

// The story steps' side of the city: the school's door in entry 3 of the doors, and the texts.
struct StepWorld {
    MissionWorld w;
    GameObject* school_door = nullptr;

    StepWorld() {
        // Index 3 has to exist before the door can be stored there; entries 0 to 2 get no door.
        w.hub->warps.resize(4);
        school_door = w.app.create_object("School_door");
        school_door->transform()->set_position({30, 0, 40});
        w.hub->warps[3] = school_door->add_component<Radar_target>();
    }
    static void texts(Mission_Message& m, int n) {
        for (int i = 0; i < n; ++i) {
            Message_source line;
            line.test_message_text = "line " + std::to_string(i);
            m.message_sources.push_back(line);
        }
    }
};

TEST(StoryMission0, SkippingTheBriefingReachesTheTaxiStep) {
    StepWorld s;
    auto* m = s.w.app.create_object("Mission_0")->add_component<Mission_0>();
    StepWorld::texts(m->message_manager, 11);
    s.w.app.step(1.0f / 60);
    EXPECT_EQ(m->cur_step, 0);
    EXPECT_EQ(s.w.talking_text()->text, "line 0");
    EXPECT_FLOAT_EQ(UI_element::time_world_h, 11);  // 10:59, rolled over in the first frame
    EXPECT_FALSE(s.school_door->active_self());     // all doors off for the step
    for (int i = 0; i < 4; ++i) {
        m->Skip_talk();
        EXPECT_EQ(s.w.talking_text()->text, "line " + std::to_string(i + 1));
    }
    m->Skip_talk();
    s.w.app.step(1.0f / 60);
    EXPECT_EQ(m->cur_step, 1);
    EXPECT_EQ(s.w.message_text()->text, "line 5");
    // Without the briefing lines in between, each line waits its 6 s.
    StepWorld t;
    auto* slow = t.w.app.create_object("Mission_0")->add_component<Mission_0>();
    StepWorld::texts(slow->message_manager, 11);
    // Past the first wait of 6 s and short of the second at 12 s, so exactly one line has been
    // passed.
    t.w.seconds(6.5f);
    EXPECT_EQ(t.w.talking_text()->text, "line 1");
    EXPECT_EQ(slow->cur_step, 0);
}

TEST(StoryMission1, LaunchChoice) {
    struct Case {
        const char* name;
        float created_after;
        int licence;
        int step;
        bool at_school_door;
        const char* panel;
    } cases[] = {
        {"handed over later: no licence check", 3, 0, -1, false, ""},
        {"at launch with licence A held", 0, 3, -1, true, ""},
        {"at launch without the licence: the detour", 0, 1, -2, false, "line 11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StepWorld s;
        Prefs::set_int("DrLicence0", c.licence);
        // A wait of 0 runs no frame, so the mission is created at launch. After 3 s it counts as
        // handed over later.
        s.w.seconds(c.created_after);
        // A known time before the mission starts: 8 afterwards means the clock was left alone, 17
        // means the mission set it.
        UI_element::time_world_h = 8;
        UI_element::time_world_m = 0;
        auto* m = s.w.app.create_object("Mission_1")->add_component<Mission_1>();
        StepWorld::texts(m->message_manager, 14);
        s.w.app.step(1.0f / 60);
        EXPECT_EQ(m->cur_step, c.step);
        // At launch 16:59, rolled over in the first frame; a later hand-over leaves the clock alone.
        EXPECT_FLOAT_EQ(UI_element::time_world_h, c.created_after > 0 ? 8 : 17);
        const Vec3 at = s.w.player->transform()->position();
        // The door stands at x 30, z 40 and the player begins at x 10, z 5, so both coordinates
        // match only after a move to the door.
        EXPECT_EQ(at.x == 30 && at.z == 40, c.at_school_door);
        // An empty string in the table means that the panel and the door are not checked for that
        // case.
        if (*c.panel) {
            EXPECT_EQ(s.w.message_text()->text, c.panel);
            EXPECT_TRUE(s.school_door->active_self());
        }
    }
}

}  // namespace
}  // namespace qn::test
