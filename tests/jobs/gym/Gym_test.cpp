/*
 * Drives a Gym in a small built world and checks how presses, repetitions and running change the
 * stored body values. A session opens with Take_Message and a place number, Button_Load spends
 * power and builds force, the next frame turns enough force into a counted repetition, and
 * Button_end closes the session. Progress, muscles, fat and the finished aim pass through Prefs
 * and the two needs through static fields, so GymWorld sets muscles, fat and both needs before the
 * gym starts.
 */
#include "core/aims/Objectives_manager.hpp"
#include "core/hub/GameUI.hpp"
#include "core/needs/Characteristic.hpp"
#include "core/needs/Needs.hpp"
#include "jobs/gym/Gym.hpp"
#include "jobs/register.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "player/walking/ThirdPersonUserControl.hpp"
#include "tests/missions/mission_world.hpp"

namespace qn::test {
namespace {

// A gym with six bare places (place 3 without its weight), a player at its door and the body values.
struct GymWorld {
    MissionWorld w;
    Gym* gym = nullptr;
    Objectives_manager* aims = nullptr;
    Characteristic* body = nullptr;

    explicit GymWorld(float muscles = 0.2f, float fat = 0.7f) {
        register_jobs_classes();
        // Emptied first, so that a later log_capture::contains cannot match a line left by an
        // earlier test.
        log_capture::clear();
        Prefs::set_float("Muscles", muscles);
        Prefs::set_float("Fat", fat);
        // The needs are static and outlive a world. Without this reset, a test that lowers them
        // would make the gym refuse the next one.
        Needs::amount_energy = 1;
        Needs::amount_hungry = 1;
        aims = w.cam->add_component<Objectives_manager>();
        // The order matters: entry 0 is the text for hunger and entry 1 the one for low energy.
        aims->message_manager.test_message_text = {"hungry", "tired"};
        w.hub->scr_Objectives_manager = aims;
        body = w.cam->add_component<Characteristic>();
        body->gym_characteristics = {{"Muscles", "", 0, 0, 0, "Muscles"}, {"Fat", "", 0, 0, 0, "Fat"}};
        w.player->add_component<Rigidbody>();
        w.player->add_component<ThirdPersonUserControl>();
        GameObject* room = w.app.create_object("Gym");
        gym = room->add_component<Gym>();
        for (int i = 0; i < 6; ++i) {
            GYM_place p;
            p.name = "Grounded";
            p.difficult = 10;
            p.speed_lerp = 1000;  // the shown force follows at once
            p.muscules_add = 1;
            // The last digit is the place number, so the aim written on leaving tells which place
            // was used: place 1 gives "0301".
            p.name_id_complete_aim = "030" + std::to_string(i);
            p.pos_player = w.app.create_object("At", room->transform())->transform();
            p.pos_player_after = w.app.create_object("After", room->transform())->transform();
            gym->gym_places.push_back(p);
        }
        // The places are complete before this frame starts the gym; the player is assigned by hand
        // after it.
        w.app.step(1.0f / 60);
        gym->player = w.player;
    }
    void press(int times = 1) {
        for (int i = 0; i < times; ++i) gym->Button_Load(0);
    }
};

TEST(Gym, PressesSpendPowerAndLoadForce) {
    GymWorld g(0.2f);
    g.gym->Take_Message(0);
    ASSERT_TRUE(g.gym->isTraining);
    EXPECT_FLOAT_EQ(g.gym->power, 0.81f);
    EXPECT_FLOAT_EQ(g.gym->max_power, 0.81f);
    g.press();
    // With this much power a press takes 0.2 and adds the new power times 0.8: 0.81 - 0.2 = 0.61,
    // and 0.61 * 0.8 = 0.488.
    EXPECT_NEAR(g.gym->power, 0.61f, 1e-5);
    EXPECT_NEAR(g.gym->force, 0.488f, 1e-5);
    // Below 0.38 of power a press takes 0.1 and adds the new power times 1.3.
    g.gym->power = 0.3f;
    g.gym->force = 0;
    g.press();
    EXPECT_NEAR(g.gym->power, 0.2f, 1e-5);
    EXPECT_NEAR(g.gym->force, 0.26f, 1e-5);
    // Out of power: the press adds nothing.
    g.gym->power = 0;
    g.gym->force = 0.1f;
    g.press();
    EXPECT_FLOAT_EQ(g.gym->force, 0.1f);
}

TEST(Gym, RunningStartsFromFat) {
    GymWorld g(0.2f, 0.7f);
    g.gym->Take_Message(Gym::kRunPlace);
    // Less fat gives a longer run. Here 0.6 * 0.8 * 0.5 + 0.21 = 0.45, and power and run_distance
    // both start from it.
    const float start = (1.3f - 0.7f) * 0.8f * 0.5f + 0.21f;
    EXPECT_FLOAT_EQ(g.gym->power, start);
    EXPECT_FLOAT_EQ(g.gym->run_distance, start);
}

TEST(Gym, RepetitionsRaiseMusclesAtTheThreshold) {
    // The progress needed grows with the muscles: 7 at 0.2 and 7.8 at 0.28, which fits 5 + 10 *
    // muscles. Reaching it adds 0.08 to the muscles, sets progress back to 0 and raises the flex
    // flag. From 0.95 the sum would be 1.03, so it is held at 1, and from there on progress grows
    // without a further level.
    struct Case {
        const char* name;
        float muscles, progress, add;
        float want_muscles, want_progress;
        bool flex;
    } cases[] = {
        {"0.2 needs 7", 0.2f, 5.5f, 1, 0.2f, 6.5f, false},      {"0.2 at 7 levels up", 0.2f, 6, 1, 0.28f, 0, true},
        {"0.28 needs 7.8", 0.28f, 6.5f, 1, 0.28f, 7.5f, false}, {"near the top stops at 1", 0.95f, 14, 1, 1, 0, true},
        {"at 1 only progress grows", 1, 20, 1, 1, 21, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GymWorld g(c.muscles);
        Prefs::set_float("Muscles_progres", c.progress);
        g.gym->Muscles_save(c.add);
        EXPECT_NEAR(Prefs::get_float("Muscles"), c.want_muscles, 1e-5);
        EXPECT_NEAR(Prefs::get_float("Muscles_progres"), c.want_progress, 1e-5);
        EXPECT_EQ(g.gym->isArm_Flex, c.flex);
    }
}

TEST(Gym, RunningBurnsFatOnTheThirdStepAndStopsAtItsFloor) {
    GymWorld g(0.2f, 0.7f);
    Prefs::set_float("Fat_progres", 0);
    // Each step at 0.7 fat adds 0.396, but the limit is compared with the progress read before the
    // addition. The three steps read 0, 0.396 and 0.792, so only the third passes 0.6, takes 0.03
    // of fat and clears the progress.
    g.gym->Speed_save();
    EXPECT_NEAR(Prefs::get_float("Fat_progres"), 0.396f, 1e-5);
    g.gym->Speed_save();
    EXPECT_NEAR(Prefs::get_float("Fat"), 0.7f, 1e-5);
    g.gym->Speed_save();  // the progress read here, 0.792, is past 0.6
    EXPECT_NEAR(Prefs::get_float("Fat"), 0.67f, 1e-5);
    EXPECT_FLOAT_EQ(Prefs::get_float("Fat_progres"), 0);
    EXPECT_TRUE(log_capture::contains("sp_pr = "));

    // Progress of 5 is far past the limit, so each of these steps is a burning one. From 0.13 the
    // result would be 0.10 and is held at 0.11; fat already at 0.11 stays there, and so does a
    // value of exactly 1.
    struct Case {
        float fat, want;
    } floors[] = {{0.13f, 0.11f}, {0.11f, 0.11f}, {1.0f, 1.0f}};
    for (const Case& c : floors) {
        SCOPED_TRACE(c.fat);
        Prefs::set_float("Fat", c.fat);
        Prefs::set_float("Fat_progres", 5);
        g.gym->Speed_save();
        EXPECT_NEAR(Prefs::get_float("Fat"), c.want, 1e-5);
    }
}

TEST(Gym, AFullRepetitionCountsAndLeavingWritesTheAim) {
    GymWorld g;
    Prefs::set_string("id_complete_aim", "-1");
    g.gym->Take_Message(1);
    g.gym->Button_end();
    EXPECT_EQ(Prefs::get_string("id_complete_aim"), "-1") << "no repetition, no aim";

    g.gym->Take_Message(1);
    g.press(3);
    // The presses only load force; the repetition is counted in a frame. It adds the place's
    // muscules_add of 1 to the progress and clears isCanDo.
    g.w.app.step(1.0f / 60);
    EXPECT_EQ(g.gym->count, 1);
    EXPECT_FALSE(g.gym->isCanDo);
    EXPECT_NEAR(Prefs::get_float("Muscles_progres"), 1, 1e-5);
    g.gym->Button_end();
    EXPECT_EQ(Prefs::get_string("id_complete_aim"), "0301");
    // The player's body has to be non-kinematic again after a session, or physics would no longer
    // move it.
    EXPECT_FALSE(g.w.player->get_component<Rigidbody>()->is_kinematic());

    Prefs::set_string("id_complete_aim", "-1");
    g.gym->Take_Message(Gym::kRunPlace);
    g.gym->Button_end();
    EXPECT_EQ(Prefs::get_string("id_complete_aim"), "0305") << "the run always counts";
}

TEST(Gym, TiredOrHungryRefusesAndEndsAWorkout) {
    GymWorld g;
    Needs::amount_energy = 0.15f;
    g.gym->Take_Message(0);
    EXPECT_FALSE(g.gym->isTraining);
    Needs::amount_energy = 1;
    g.gym->Take_Message(0);
    ASSERT_TRUE(g.gym->isTraining);
    // Needs are checked again at a press, so a workout that began in good shape can still end. The
    // press that finds hunger too low stops the training and leaves no force behind.
    Needs::amount_hungry = 0.151f;
    g.press();
    EXPECT_FALSE(g.gym->isTraining);
    EXPECT_FLOAT_EQ(g.gym->force, 0);
}

TEST(Gym, BadPlacesAreRefusedWithALogLine) {
    GymWorld g;
    g.gym->Take_Message(9);
    EXPECT_FALSE(g.gym->isTraining);
    EXPECT_TRUE(log_capture::contains("there is no training place 9"));
    // One IK target is not an accepted number. The gym logs this but still trains, unlike place 9,
    // which lies past the six places and is refused.
    g.gym->gym_places[0].IK_pose = {g.w.player->transform()};
    g.gym->Take_Message(0);
    EXPECT_TRUE(g.gym->isTraining);
    EXPECT_TRUE(log_capture::contains("it takes 0, 2 or 4"));
    g.gym->Button_end();
    g.gym->Take_Message(Gym::kWeightsPlace);
    EXPECT_TRUE(log_capture::contains("no weight to hand out"));
}

TEST(Gym, ControlsComeBackAfterALevelUpEvenWhenTheRoomGoes) {
    GymWorld g;
    auto* ui = g.w.cam->get_component<GameUI>();
    // 6.5 + 1 passes the 7 needed at 0.2 muscles, so this session ends with a level-up. The
    // controls then stay hidden after Button_end and return within 3.2 seconds.
    Prefs::set_float("Muscles_progres", 6.5f);
    g.gym->Take_Message(0);
    EXPECT_TRUE(ui->isHide_Controls);
    g.gym->Muscles_save(1);
    g.gym->Button_end();
    EXPECT_TRUE(ui->isHide_Controls);
    g.w.seconds(3.2f);
    EXPECT_FALSE(ui->isHide_Controls);

    Prefs::set_float("Muscles_progres", 100);
    g.gym->Take_Message(0);
    g.gym->Muscles_save(1);
    g.gym->Button_end();
    // No frame runs between this and the check: switching the room off must itself give the
    // controls back, since the delayed return cannot be waited for here.
    g.gym->game_object()->set_active(false);
    EXPECT_FALSE(ui->isHide_Controls);
}

}  // namespace
}  // namespace qn::test
