// The walker: a one-way path with its callback, the stop, a random patrol's pauses, the trigger stop
// rule, the walking pace on the animator, and a patrol without points.
#include "city/people/Simple_Movement_AI.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/Time.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "tests/city/people/people_fixture.hpp"

#include <vector>

using namespace qn;

namespace {

// Adds one walker to the ground of the base world and keeps borrowed pointers to its parts. The
// spawn has to succeed, since its result is used at once.
struct WalkerWorld : test::PeopleWorld {
    GameObject* walker = nullptr;
    Simple_Movement_AI* ai = nullptr;
    Animator* anim = nullptr;

    WalkerWorld() {
        walker = spawn("Prefabs/People/Passenger", {0, 0.02f, 0});
        ai = walker->get_component<Simple_Movement_AI>();
        anim = walker->get_component<Animator>();
    }
    // Height is left out, so a marker at y = 0 and a walker standing slightly above it still count
    // as level.
    float flat_distance(Transform* t) const {
        Vec3 a = walker->transform()->position(), b = t->position();
        return std::hypot(a.x - b.x, a.z - b.z);
    }
};

// The path bends twice, and its last point faces 90 degrees while the final leg runs along z at 0
// degrees. The turn checked at the end therefore cannot come from the walking direction.
TEST(WalkerTest, WalksAPathWithoutPausingThenCallsBackOnceAndLooksAlongTheLastPoint) {
    WalkerWorld w;
    ASSERT_TRUE(w.ai);
    std::vector<Ref<Transform>> path{w.point("P0", {0, 0, 4})->transform(), w.point("P1", {4, 0, 4})->transform(),
                                     w.point("P2", {4, 0, 8}, 90)->transform()};
    GameObject* car = w.point("Car", {6, 0, 8});
    int calls = 0;
    GameObject* given = nullptr;
    w.ai->TakePath(
        path, [&](GameObject* g) { ++calls, given = g; }, car);
    EXPECT_FLOAT_EQ(w.ai->stopping_distance, 0.35f);
    bool paused = false;
    ASSERT_TRUE(w.run_until(
        [&] {
            // Standing and looking is right once the callback has come, so it counts as a pause
            // only before that, and only when the walker is past the first points.
            if (calls == 0 && w.ai->id_patrol > 1 && !w.ai->isMove && w.ai->isLook) paused = true;
            return calls > 0;
        },
        30))
        << "never reached the end";
    EXPECT_FALSE(paused) << "stopped to look on the way";
    // The bound leaves 0.15 m beyond the stopping distance of 0.35.
    EXPECT_LT(w.flat_distance(path[2].get()), 0.5f);
    EXPECT_EQ(given, car);
    EXPECT_FALSE(w.ai->isPatrol);
    EXPECT_TRUE(w.ai->isLook);
    EXPECT_FALSE(w.ai->callbackEndPath) << "forgotten once called";
    // The look is checked at 1.5 s and again at 2.5 s after arrival, half a second on either side
    // of its 2 s length.
    w.seconds(1.5f);
    EXPECT_NEAR(euler_angles(w.walker->transform()->rotation()).y, 90, 8) << "turned along the last point";
    EXPECT_TRUE(w.ai->isLook);
    w.seconds(1);
    EXPECT_FALSE(w.ai->isLook) << "looks for 2 s";
    EXPECT_EQ(calls, 1);
}

TEST(WalkerTest, WalksAtHalfForwardAndStopsDeadOnAStopCall) {
    WalkerWorld w;
    // At 20 m the target is too far to be reached in the second that follows, so the pace is
    // measured in mid-walk.
    w.ai->Move_transition(w.point("Far", {0, 0, 20})->transform());
    w.seconds(1);
    EXPECT_FLOAT_EQ(w.anim->GetFloat("Forward"), 0.5f);
    EXPECT_GT(w.walker->get_component<Rigidbody>()->velocity().z, 1.0f);
    // A null target means stop. No frame is stepped before the checks, so the flags, the animator
    // value and the velocity must all change within the call itself.
    w.ai->Move_transition(nullptr);
    EXPECT_FALSE(w.ai->isMove);
    EXPECT_TRUE(w.ai->isLook);
    EXPECT_FLOAT_EQ(w.anim->GetFloat("Forward"), 0);
    EXPECT_EQ(w.walker->get_component<Rigidbody>()->velocity(), Vec3(0, 0, 0));
    EXPECT_NEAR(w.ai->look_timer, Time::time() + 2, 1e-3);
}

TEST(WalkerTest, StopRulesAtTheTarget) {
    struct Case {
        const char* name;
        Simple_Movement_AI::Type_distance rule;
        bool stops;
    };
    const Case cases[] = {{"distance stops at the target", Simple_Movement_AI::Type_distance::distance, true},
                          {"trigger walks on into it", Simple_Movement_AI::Type_distance::trigger, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalkerWorld w;
        w.ai->type_distance = c.rule;
        // A bare marker without a collider: under the trigger rule nothing ends the walk, so
        // isMove is still set after 5 s.
        GameObject* t = w.point("Target", {0, 0, 3});
        w.ai->Move_transition(t->transform());
        w.seconds(5);
        EXPECT_EQ(w.ai->isMove, !c.stops);
        if (c.stops) {
            EXPECT_LE(w.flat_distance(t->transform()), 1.2f);
        }
    }
}

// The points lie at x = 0, 6 and 12, all at z = 6, so the walker spawned at the origin is at least
// 6 m from each. Being within 0.01 m of one after two frames means it was put there, not that it
// walked.
TEST(WalkerTest, ARandomPatrolStandsSixToEightSecondsThenWalksToAPoint) {
    WalkerWorld w;
    w.ai->isPatrol = true;
    w.ai->isRandom_patrol = true;
    for (int i = 0; i < 3; ++i)
        w.ai->patrol_point.push_back(w.point("Patrol", {static_cast<float>(i) * 6, 0, 6}, 90.0f * i)->transform());
    w.frames(2);
    const float start = Time::time();
    // The timer holds an absolute time and was set up to two frames, about 0.033 s, before start
    // was read. That can only lower the difference, so just the lower bound needs slack.
    EXPECT_GE(w.ai->patrol_timer, start + 6 - 0.05f);
    EXPECT_LE(w.ai->patrol_timer, start + 8);
    bool on_a_point = false;
    for (const auto& p : w.ai->patrol_point) on_a_point |= w.flat_distance(p.get()) < 0.01f;
    EXPECT_TRUE(on_a_point) << "starts at a patrol point";
    // Ends just short of the shortest wait of 6 s; the 2.5 s allowed next reach 8.3 s, past the
    // longest wait of 8.
    w.seconds(5.8f);
    EXPECT_FALSE(w.ai->isMove) << "still waiting";
    ASSERT_TRUE(w.run_until([&] { return w.ai->isMove; }, 2.5f));
    // The same timer now limits the walk, so the difference is the time left for this leg.
    const float leg = w.ai->patrol_timer - Time::time();
    EXPECT_GE(leg, 3 - 0.05f);
    EXPECT_LE(leg, 8);
}

TEST(WalkerTest, APatrolWithoutPointsStandsAndSaysSo) {
    test::PeopleWorld w;
    Resources::load_template("Prefabs/People/Passenger");
    GameObject* go = w.spawn("Prefabs/People/Passenger", {0, 0.02f, 0});
    auto* ai = go->get_component<Simple_Movement_AI>();
    ai->isPatrol = true;
    w.frames(30);
    EXPECT_FALSE(ai->isMove);
    EXPECT_TRUE(log_capture::contains("a patrol without points"));
}

}  // namespace
