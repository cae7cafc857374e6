/*
 * Checks how the story picks and chains its steps, and how zorl_start places the player and plays
 * the phone intro. Both components do their work in the first frame after they are added, so the
 * helpers fill in lists, flags and saved values before stepping. The story tests find a created
 * step by its "(Clone)" name, while the start tests compare positions with known points. Saved
 * progress goes through Prefs, and outcomes with no visible object are read from the captured log.
 */
#include "core/aims/Objectives_manager.hpp"
#include "missions/story/Mission_manager_story.hpp"
#include "missions/story/zorl_start.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Instantiate.hpp"
#include "tests/missions/mission_world.hpp"

namespace qn::test {
namespace {

bool logged(std::string_view text) { return log_capture::contains(text); }

struct Story : ::testing::Test {
    MissionWorld w;
    Mission_manager_story* story = nullptr;
    void SetUp() override {
        log_capture::clear();
        // Registers six small templates in memory under the path of the mission prefabs, so the
        // chain can create steps without the game's own data.
        for (int i = 0; i < 6; ++i)
            Resources::add_from_json("Prefabs/Missions/Step" + std::to_string(i),
                                     {{"type", "Template"}, {"object", {{"name", "Step" + std::to_string(i)}}}});
        w.hub->scr_Objectives_manager = w.cam->add_component<Objectives_manager>();
    }
    // The list and the test settings go in before the frame, because the manager reads them when
    // it starts in that frame.
    void make(int steps, bool is_test = false, int id = 0) {
        story = w.cam->add_component<Mission_manager_story>();
        for (int i = 0; i < steps; ++i) story->name_mission_prefab.push_back("Step" + std::to_string(i));
        story->is_test = is_test;
        story->id_Mission = id;
        w.app.step(1.0f / 60);
    }
    // A created step carries the "(Clone)" suffix, so the template's plain name does not count as
    // a match.
    bool exists(int i) const { return w.app.find("Step" + std::to_string(i) + "(Clone)") != nullptr; }
};

TEST_F(Story, TheSavedStepIsCreatedAndAimsComeFromStepFourOn) {
    // Aims are decided by the step in force, whether or not it exists. Saved step 6 of 6 creates
    // nothing yet still asks for aims, while the forced step 2 asks for none although 5 is saved.
    struct Case {
        const char* name;
        int saved;  // -100: never written
        int steps;
        bool is_test;
        int created;  // -1 none
        bool aims;
    } cases[] = {
        {"first game", -100, 6, false, 0, false},
        {"step 4 of 6", 4, 6, false, 4, true},
        {"step 3 asks for no aims", 3, 6, false, 3, false},
        {"past the end", 6, 6, false, -1, true},
        {"empty list", 0, 0, false, -1, false},
        {"test setting forces step 2", 5, 6, true, 2, false},
        {"negative test index", 0, 6, true, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets a world of its own, so a step object left by the previous case cannot be
        // found by mistake.
        MissionWorld world;
        log_capture::clear();
        for (int i = 0; i < 6; ++i)
            Resources::add_from_json("Prefabs/Missions/Step" + std::to_string(i),
                                     {{"type", "Template"}, {"object", {{"name", "Step" + std::to_string(i)}}}});
        world.hub->scr_Objectives_manager = world.cam->add_component<Objectives_manager>();
        // For the first game the key is left unwritten, to check the default, instead of being
        // saved as 0.
        if (c.saved != -100) Prefs::set_int("Story_mission", c.saved);
        auto* s = world.cam->add_component<Mission_manager_story>();
        for (int i = 0; i < c.steps; ++i) s->name_mission_prefab.push_back("Step" + std::to_string(i));
        s->is_test = c.is_test;
        // The case that expects step 2 gets a usable test index. The others get -1, which matters
        // only where is_test is on: there it is the negative index that must create nothing.
        s->id_Mission = c.created == 2 ? 2 : -1;
        world.app.step(1.0f / 60);
        // Looks at all six names, so a second step created beside the right one fails too. With
        // created at -1 none may exist.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(world.app.find("Step" + std::to_string(i) + "(Clone)") != nullptr, i == c.created) << i;
        EXPECT_EQ(logged("Aims: new aims asked for"), c.aims);
        if (c.created < 0) {
            EXPECT_TRUE(logged("the story waits here"));
        }
    }
}

// A finished step adds 1 and hands over to the hub; past the last step the chain stops with a log line.
TEST_F(Story, TheChainRunsInOrderToTheEndOfTheList) {
    make(3);
    EXPECT_TRUE(exists(0));
    for (int i = 1; i <= 3; ++i) {
        // Plays the part of a finished step. The new number has to be saved before the message is
        // sent, since the manager takes the step to load from the save.
        Prefs::set_int("Story_mission", Prefs::get_int("Story_mission") + 1);
        w.cam->send_message("Load_Mission");
        // Holds for the last round too: cur_Mission becomes 3 although a list of three ends at
        // index 2 and no step is created.
        EXPECT_EQ(story->cur_Mission, i);
        if (i < 3) {
            EXPECT_TRUE(exists(i));
        }
    }
    EXPECT_FALSE(exists(3));
    EXPECT_TRUE(logged("Story: no step 3 in the story list of 3; the story waits here"));
    // The save is not rolled back at the end of the list; it stays one past the last index.
    EXPECT_EQ(Prefs::get_int("Story_mission"), 3);
}

struct StartWorld {
    MissionWorld w;
    zorl_start* start = nullptr;
    std::vector<Transform*> points, scooters, cars;
    GameObject* scooter = nullptr;

    StartWorld() {
        log_capture::clear();
        // The points lie 100 apart, with the scooter's 3 and the car's 6 further along x. Index 1
        // gives 100, 103 and 106, so a mix-up of lists or indices shows in the position.
        for (int i = 0; i < 3; ++i) {
            points.push_back(at("Start", {100.0f * i, 0, 50}, 90.0f * i));
            scooters.push_back(at("Scooter", {100.0f * i + 3, 0, 50}, 0));
            cars.push_back(at("Car", {100.0f * i + 6, 0, 50}, 0));
        }
        scooter = w.app.create_object("Scooter_vehicle");
        // The second vehicle is left null, so a warp also has to cope with an empty slot.
        w.hub->player_vehicles = {scooter, nullptr};
    }
    Transform* at(const char* name, Vec3 p, float yaw) {
        Transform* t = w.app.create_object(name)->transform();
        t->set_position(p);
        t->set_euler_angles_world({0, yaw, 0});
        return t;
    }
    // A preset of -1 means that no start has been drawn yet; 0 or more stands for an index that
    // was already taken. Without points the three lists stay empty.
    void make(bool with_points = true, bool is_test = false, int preset = -1) {
        start = w.cam->add_component<zorl_start>();
        if (with_points)
            for (int i = 0; i < 3; ++i) {
                start->start_points.push_back(points[static_cast<size_t>(i)]);
                start->start_points_scooter.push_back(scooters[static_cast<size_t>(i)]);
                start->start_points_car.push_back(cars[static_cast<size_t>(i)]);
            }
        start->anim_white_Warp = w.fade;
        start->isTest = is_test;
        start->id_start = preset;
        w.app.step(1.0f / 60);
    }
    Vec3 player_pos() const { return w.player->transform()->position(); }
};

// StartWorld is a plain struct, so it can serve as the fixture here and also be built afresh for
// each case inside a test.
struct Start : ::testing::Test, StartWorld {};

TEST_F(Start, ThePlayerStartsAtTheDrawnOrOwnedHousePoint) {
    // An owned house gives point 0 even over an earlier draw of 2. Without a house the earlier
    // draw is kept, and the test setting overrides both by moving nobody.
    struct Case {
        const char* name;
        int b_house;
        int preset;  // the garage drew first
        bool is_test;
        int expect;  // -1: keeps its place
    } cases[] = {
        {"house owned", 1, -1, false, 0},
        {"house owned overrides an earlier draw", 1, 2, false, 0},
        {"garage drew first", 0, 2, false, 2},
        {"test setting keeps the place", 0, 1, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWorld fx;
        // Saved before make(), whose frame is when the start point is chosen.
        Prefs::set_int("b_house", c.b_house);
        const Vec3 before = fx.player_pos();
        fx.make(true, c.is_test, c.preset);
        if (c.expect < 0) {
            EXPECT_EQ(fx.player_pos(), before);
        } else {
            EXPECT_EQ(fx.start->id_start, c.expect);
            EXPECT_EQ(fx.player_pos(), fx.points[static_cast<size_t>(c.expect)]->position());
        }
    }
}

TEST_F(Start, TheGarageAndTheStartPointShareOneDraw) {
    start = w.cam->add_component<zorl_start>();
    for (int i = 0; i < 3; ++i) start->start_points.push_back(points[static_cast<size_t>(i)]);
    // The draw is random, so only its range is checked. What matters is that the index is kept:
    // the placement in the next frame must reuse it, or garage and player would end up at
    // different points.
    const int garage = start->Take_start_index();  // the garage's start comes first
    ASSERT_GE(garage, 0);
    ASSERT_LT(garage, 3);
    w.app.step(1.0f / 60);
    EXPECT_EQ(start->id_start, garage);
    EXPECT_EQ(player_pos(), points[static_cast<size_t>(garage)]->position());
}

TEST_F(Start, NoStartPointsIsLoggedAndThePlayerKeepsItsPlace) {
    const Vec3 before = player_pos();
    make(false);
    EXPECT_TRUE(logged("zorl_start: no start points; the player keeps its place"));
    EXPECT_EQ(player_pos(), before);
    EXPECT_EQ(start->id_start, -1);
}

TEST_F(Start, PhoneIntroSwingsTheCameraOnceAndShowsThePhoneForAWhile) {
    make();
    Animator* body = w.player->get_component<Animator>();
    EXPECT_TRUE(w.phone->active_self());
    EXPECT_FALSE(start->isFirst_start);
    EXPECT_TRUE(body->GetCurrentAnimatorStateInfo(1).IsName("IdlePhoneSms_hands"));
    // The intro ran before the placement: the view faces the player's yaw at the scene's start (0).
    EXPECT_FLOAT_EQ(w.orbit->pos_cam, -180.0f);
    EXPECT_FLOAT_EQ(w.orbit->y, 20.0f);
    // The intro began in the frame run by make(), so by now its show time has passed and the phone
    // must be put away again.
    w.seconds(1.9f);
    EXPECT_FALSE(w.phone->active_self());

    // An arbitrary angle that the intro would not set. As isFirst_start is already off, a second
    // Start_anim brings out the phone but must leave this value alone.
    w.orbit->pos_cam = 33;
    start->Start_anim();
    EXPECT_TRUE(w.phone->active_self());
    EXPECT_FLOAT_EQ(w.orbit->pos_cam, 33.0f);
}

TEST_F(Start, DuringTheEatingContestThePhoneShowsButThePoseStays) {
    make();
    // Lets the intro started by make() run out first. Otherwise its phone and its pose on layer 1
    // could be mistaken for results of the call below.
    w.seconds(2.5f);
    Animator* body = w.player->get_component<Animator>();
    body->Play("eat_competition");
    start->Start_anim();
    EXPECT_TRUE(w.phone->active_self());
    EXPECT_TRUE(body->GetCurrentAnimatorStateInfo(0).IsName("eat_competition"));
    // Layer 1 is where the intro normally plays IdlePhoneSms_hands. Empty here shows that the
    // hands were left to the eating animation on layer 0.
    EXPECT_TRUE(body->GetCurrentAnimatorStateInfo(1).IsName("Empty"));
    w.seconds(1.9f);
    EXPECT_FALSE(w.phone->active_self());
}

TEST_F(Start, WarpMovesThePlayerAndTheScooter) {
    make();
    start->Warp_palyer(1);
    EXPECT_EQ(player_pos(), points[1]->position());
    EXPECT_EQ(scooter->transform()->position(), scooters[1]->position());
    // Index 7 is beyond the three points, so the call must end with a log line and not read past
    // the list.
    start->Warp_palyer(7);
    EXPECT_TRUE(logged("zorl_start: no start point 7 to warp to"));
}

}  // namespace
}  // namespace qn::test
