/*
 * Plays whole chases frame by frame and checks who holds the player, what an escape or an arrest
 * changes, and how cops react to a car. A test places cops with cop(), sets isMove and steps time
 * until grabbed() reports a hold. From there it goes on to the escape button or to the arrest
 * screen. Cases of one test share one world and one queue, so a case that spawns cops destroys
 * them and runs a frame before the next begins.
 */
#include "tests/stealing/police/police_world.hpp"

#include "platform/engine/Time.hpp"

namespace qn::test {
namespace {

// The test framework builds a new fixture for each test, so nothing but static state and saved
// preferences can pass from one test to another.
struct Police : ::testing::Test, PoliceWorld {
    Animator* player_anim() const { return player->get_component<Animator>(); }
    // Steps until `done` holds or `limit` seconds of game time have gone.
    bool run_until(const std::function<bool()>& done, float limit) {
        // The condition is read after a step, so even one that already holds costs a frame.
        for (float t = 0; t < limit; t += 1.0f / 60) {
            app.step(1.0f / 60);
            if (done()) return true;
        }
        // Running out of time is reported as false, which the callers' ASSERT_TRUE turns into a
        // failure.
        return false;
    }
};

TEST_F(Police, ChaseReactsOnlyWithinTheSquaredRange) {
    struct Case {
        float detect;
        // The gaps lie on either side of the limit: 4.5 squared is 20.25, under 25, and 5.5
        // squared is 30.25, over it. The gap of 30 shows that 0 really lifts the limit.
        float gap;
        bool walks;
    };
    // detect_distance is squared: 25 is 5 units; 0 is no limit.
    for (const Case c : {Case{25, 4.5f, true}, Case{25, 5.5f, false}, Case{0, 30, true}}) {
        SCOPED_TRACE(::testing::Message() << "detect " << c.detect << ", gap " << c.gap);
        Police_Movement_AI* ai = cop({c.gap, 0, 0}, c.detect);
        ai->isMove = true;
        const float before = distance(ai->transform()->position(), player->transform()->position());
        seconds(0.3f);
        const float after = distance(ai->transform()->position(), player->transform()->position());
        // The cop must close more than 0.2 units in 0.3 s to count as walking, so a slight drift
        // does not pass for a chase.
        EXPECT_EQ(after < before - 0.2f, c.walks);
        destroy(ai->game_object());
        // The next case's cop joins the same queue, so a frame runs first with this one gone.
        app.step(1.0f / 60);
    }
}

TEST_F(Police, OnlyTheCopHoldingTheTurnGrabsAndTheOtherWaits) {
    Police_Movement_AI* first = cop({4, 0, 0});
    Police_Movement_AI* second = cop({-4, 0, 0.5f});
    first->isMove = second->isMove = true;
    ASSERT_TRUE(run_until([&] { return grabbed(first) || grabbed(second); }, 5));
    // Either cop may get there first, so the holder is read from the outcome and not assumed.
    Police_Movement_AI* holder = grabbed(first) ? first : second;
    Police_Movement_AI* other = holder == first ? second : first;
    seconds(0.3f);
    EXPECT_FALSE(grabbed(other));
    EXPECT_FALSE(other->isMove);
    // The waiting cop has come near enough to ask for a turn and has stopped there without getting
    // one.
    EXPECT_LE(other->dist_to_target_move, Police_Movement_AI::kAskTurn);
    // While the player is held on foot, state_anim is 2, his body is kinematic and his input is
    // off; an escape has to undo all three.
    EXPECT_EQ(victim->state_anim, 2);
    EXPECT_TRUE(player_body->is_kinematic());
    EXPECT_FALSE(control->isCanInput);
    EXPECT_NEAR(distance(holder->transform()->position(), player->transform()->position()), Police_victim::kCopInFront,
                0.05f);
    // The player is carried off 7 units: the waiting cop walks again.
    player->transform()->set_position(player->transform()->position() + Vec3(0, 0, 7));
    app.step(1.0f / 60);
    EXPECT_TRUE(other->isMove);
}

TEST_F(Police, EscapeCostsStaminaAndHandsTheTurnOn) {
    struct Case {
        float stamina;
        bool escapes;
        float left;
    };
    // The limit is inclusive: 0.35 is just enough and is used up to 0, while 0.34 is refused and
    // stays 0.34 because a failed try costs nothing.
    for (const Case c : {Case{0.34f, false, 0.34f}, Case{0.35f, true, 0}}) {
        SCOPED_TRACE(::testing::Message() << "stamina " << c.stamina);
        Police_Movement_AI* ai = cop({2, 0, 0});
        Police_Movement_AI* next = cop({-6, 0, 0}, 1);  // out of reach: it stays where it is
        ai->isMove = true;
        ASSERT_TRUE(run_until([&] { return grabbed(ai); }, 3));
        // The button is awaited apart from the grab, as it need not show in the same frame.
        ASSERT_TRUE(run_until([&] { return button->active_self(); }, 1));
        control->fatigue_value = c.stamina;
        victim->Button_police();
        EXPECT_FLOAT_EQ(control->fatigue_value, c.left);
        EXPECT_EQ(victim->state_anim, c.escapes ? 0 : 2);
        // On an escape the cop's own animator gets Police_state 1; after a failed try it still
        // reads 0.
        EXPECT_EQ(ai->anim->GetInteger("Police_state"), c.escapes ? 1 : 0);
        if (!c.escapes) {
            // Held on, the grab ends in the arrest screen.
            ASSERT_TRUE(run_until([&] { return wasted->game_object()->active_self(); }, 6));
            // Closing the screen by hand skips its long hold and frees the player for the next
            // case.
            wasted->ExitWasted();
            app.step(1.0f / 60);
        } else {
            // state_anim drops to 0 at the press, but the body may be freed later, so input is
            // checked after this wait.
            ASSERT_TRUE(run_until([&] { return !player_body->is_kinematic(); }, 3));
            EXPECT_TRUE(control->isCanInput);
            EXPECT_FALSE(wasted->game_object()->active_self());
            // The cop that was escaped from leaves the queue; the other one holds the turn now.
            ASSERT_EQ(queue->tickets.size(), 1u);
            EXPECT_EQ(queue->tickets[0].get(), next->ticket_system.get());
            EXPECT_TRUE(next->ticket_system->isCan_interaction);
            // The cop that lost the player switches its own AI off within 2 s.
            ASSERT_TRUE(run_until([&] { return !ai->enabled(); }, 2));
        }
        destroy(ai->game_object());
        destroy(next->game_object());
        app.step(1.0f / 60);
    }
}

TEST_F(Police, ArrestFinesEndsTheNightAndReleasesAtTen) {
    struct Case {
        int money;
        int left;
    };
    // The fine is 200 and stops at zero: 1000 leaves 800, while 150 leaves 0 and not -50.
    for (const Case c : {Case{150, 0}, Case{1000, 800}}) {
        SCOPED_TRACE(::testing::Message() << "money " << c.money);
        GameObject* night = app.create_object("Night");
        // A Ref turns false once its object is destroyed, which is how the checks below see that
        // the night and its loot are gone.
        Ref<Mission_stealing> run = night->add_component<Mission_stealing>();
        night->send_message("Take_Loader", Arg(static_cast<Component*>(dealer)));
        night->send_message("Start_mission");
        hub->mission_obj = night;
        app.step(1.0f / 60);
        Ref<GameObject> loot = load_loot();
        Prefs::set_int("player_money", c.money);
        // The clock starts well before ten, so reading 10 afterwards can only come from the
        // arrest.
        UI_element::Set_World_Time(3, 20);
        // The arrest is called directly, so no cop or grab is needed here.
        wasted->Arest();
        // The hold is 8 s of real time although the game slows and then stops.
        seconds(7.8f);
        EXPECT_TRUE(wasted->game_object()->active_self());
        EXPECT_EQ(Time::time_scale(), 0);
        EXPECT_TRUE(gray->enabled());
        // 7.8 s and 0.4 s make 8.2 s, so the two groups of checks stand just before and just after
        // the end of the 8 s hold.
        seconds(0.4f);
        EXPECT_FALSE(wasted->game_object()->active_self());
        EXPECT_EQ(Time::time_scale(), 1);
        EXPECT_FALSE(gray->enabled());
        EXPECT_EQ(Prefs::get_int("player_money"), c.left);
        // 9:59 was written: the clock has rolled to 10:00 since.
        EXPECT_EQ(UI_element::time_world_h, 10);
        EXPECT_LT(UI_element::time_world_m, 1);
        EXPECT_FALSE(run);
        EXPECT_FALSE(loot);
        EXPECT_EQ(stock->Count, 0);
        EXPECT_FALSE(hub->isMission);
        EXPECT_EQ(player->transform()->position(), release_player->transform()->position());
        EXPECT_EQ(car->transform()->position(), release_car->transform()->position());
        EXPECT_TRUE(control->isCanInput);
        EXPECT_FALSE(player_body->is_kinematic());
        EXPECT_TRUE(gameplay->active_self());
    }
}

TEST_F(Police, ASeatedPlayerIsArrestedByTheCopHoldingTheTurn) {
    vehicle_cam->target = car->transform();
    vehicle_cam->set_enabled(true);
    player_anim()->SetBool("DriveBike", true);
    // The car starts out movable, so finding it kinematic later shows that the arrest froze it.
    car_body->set_is_kinematic(false);
    Police_Movement_AI* ai = cop({3, 0, 0});
    ai->isMove = true;
    ASSERT_TRUE(run_until([&] { return grabbed(ai); }, 3));
    // In a vehicle there is no struggle with the button: the arrest screen is already up in the
    // frame in which the grab is seen.
    EXPECT_TRUE(wasted->game_object()->active_self());
    EXPECT_EQ(ai->transform()->parent(), car->transform());
    EXPECT_TRUE(car_body->is_kinematic());
    EXPECT_EQ(victim->state_anim, 0);  // no hold on foot
}

TEST_F(Police, LeavingTheCarSendsADoorPathCopBackToTheChase) {
    vehicle_cam->target = car->transform();
    vehicle_cam->set_enabled(true);
    Police_Movement_AI* ai = cop({2, 0, 2});
    app.step(1.0f / 60);
    GameObject* corner = app.create_object("Corner");
    corner->transform()->set_position(player->transform()->position() + Vec3(1, 0, 1));
    ai->TakePath({corner->transform()}, false);
    app.step(1.0f / 60);
    EXPECT_TRUE(ai->isPatrol);
    EXPECT_EQ(ai->target_move.get(), corner->transform());
    // Switching the vehicle camera off stands for getting out. One frame later the cop has dropped
    // the path and has the player as its target again.
    vehicle_cam->set_enabled(false);
    app.step(1.0f / 60);
    EXPECT_FALSE(ai->isPatrol);
    EXPECT_EQ(ai->target_move.get(), player->transform());
    EXPECT_EQ(ai->stopping_distance, 1);
}

TEST_F(Police, ACopWithoutAQueueEntryNeverGrabs) {
    Police_Movement_AI* ai = cop({2, 0, 0});
    ai->ticket_system = nullptr;
    ai->isMove = true;
    seconds(2);
    // isCanInteraction still being true means that no grab began, although the cop had 2 s and
    // started 2 units away.
    EXPECT_TRUE(ai->isCanInteraction);
    EXPECT_EQ(victim->state_anim, 0);
}

}  // namespace
}  // namespace qn::test
