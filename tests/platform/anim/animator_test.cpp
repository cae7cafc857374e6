// The animator: play at once, normalised time, transitions by parameters and exit time, damping,
// events, root motion, IK, update modes, and what bad calls do.
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace qn;

namespace {

struct AnimFixture : ::testing::Test {
    App app{{.seed = 1, .echo_log = false}};
    // Owns the controllers, since an Animator is given only a raw pointer. Growing the vector
    // moves the owning pointers but not the controllers, so animators made earlier stay valid.
    std::vector<std::unique_ptr<AnimatorController>> controllers;

    // Parses a controller, keeps it for the rest of the test and puts a new object with an
    // Animator on it in the scene. The layers start in their first state without a Play.
    Animator* make(const char* json, const char* name = "Hero") {
        controllers.push_back(AnimatorController::parse(Json::parse(json), "Test"));
        GameObject* go = app.create_object(name);
        auto* a = go->add_component<Animator>();
        a->controller = controllers.back().get();
        return a;
    }
    static bool in(const Animator* a, const char* state, int layer = 0) {
        return a->GetCurrentAnimatorStateInfo(layer).IsName(state);
    }
    // Time in lengths of the state, not in seconds, and not wrapped at 1: 1.25 s of a 0.5 s state
    // reads 2.5.
    static float nt(const Animator* a, int layer = 0) { return a->GetCurrentAnimatorStateInfo(layer).normalizedTime; }
};

using AnimPlay = AnimFixture;

// The first layer has no name and is addressed as "Base Layer". The default state's name begins
// with "add", the name of another state, so a match on a prefix alone would be noticed.
const char* kStates = R"({
  "parameters": [{"name": "Mult", "type": "float", "default": 1}],
  "layers": [
    {"states": [
      {"name": "add_money_hide", "length": 0.5},
      {"name": "add", "length": 1},
      {"name": "Cycle", "length": 0.5, "loop": true},
      {"name": "Fast", "length": 1, "speed": 2},
      {"name": "Scaled", "length": 1, "speedParameter": "Mult"}
    ]},
    {"name": "Face", "states": [{"name": "Blink", "length": 0.25, "loop": true}]}
  ]
})";

TEST_F(AnimPlay, PlayIsCurrentAtOnceAndTimeGrowsPastOne) {
    Animator* a = make(kStates);
    EXPECT_TRUE(a->isInitialized());
    EXPECT_TRUE(in(a, "add_money_hide"));  // the default state

    a->Play("add");
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("add"));
    EXPECT_TRUE(info.IsName("Base Layer.add"));
    EXPECT_FALSE(info.IsName("add_money_hide"));
    EXPECT_EQ(info.shortNameHash, Animator::StringToHash("add"));
    EXPECT_EQ(info.fullPathHash, Animator::StringToHash("Base Layer.add"));
    EXPECT_FLOAT_EQ(info.normalizedTime, 0);
    EXPECT_FLOAT_EQ(info.length, 1);
    EXPECT_FALSE(info.loop);

    // 90 frames of 1/60 s are 1.5 s, which is 1.5 lengths of a state one second long.
    app.run_frames(90, 1.0f / 60);
    EXPECT_TRUE(in(a, "add"));  // a clip that does not loop stays, its time past 1
    EXPECT_NEAR(nt(a), 1.5f, 1e-4f);

    // Playing again restarts; a start time may be given; layer -1 finds the layer that has the state.
    a->Play("add", 0, 0.25f);
    EXPECT_FLOAT_EQ(nt(a), 0.25f);
    // Only the second layer has this state, so the first keeps playing "add". Layers hold their
    // current states apart from each other.
    a->Play("Blink");
    EXPECT_TRUE(in(a, "Blink", 1));
    EXPECT_TRUE(in(a, "add", 0));
    a->Play(Animator::StringToHash("Cycle"), 0);
    EXPECT_TRUE(in(a, "Cycle"));
    app.run_frames(75, 1.0f / 60);  // 1.25 s of a 0.5 s loop: two loops and a half
    EXPECT_NEAR(nt(a), 2.5f, 1e-4f);
}

// Progress is seconds times the animator's speed, the state's own speed and its speed parameter,
// divided by the length. "Scaled" at animator speed 2 with the parameter at 0.5 covers 0.5 × 2 ×
// 0.5 = 0.5 in half a second.
TEST_F(AnimPlay, SpeedsMultiply) {
    struct Case {
        const char* state;
        float animator_speed;
        float mult;
        float expected;  // after 0.5 s
    };
    const std::vector<Case> cases = {
        {"add", 1, 1, 0.5f}, {"add", 2, 1, 1.0f}, {"Fast", 1, 1, 1.0f}, {"Fast", 0.5f, 1, 0.5f},
        {"Scaled", 1, 3, 1.5f}, {"Scaled", 2, 0.5f, 0.5f}, {"add", 0, 1, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.state) + " speed " + std::to_string(c.animator_speed));
        Animator* a = make(kStates);
        a->speed = c.animator_speed;
        a->SetFloat("Mult", c.mult);
        a->Play(c.state);
        // Four steps of 0.125 s make exactly 0.5 s, as 0.125 has no rounding error in binary.
        app.run_frames(4, 0.125f);
        EXPECT_NEAR(nt(a), c.expected, 1e-5f);
        // The reported multiplier is the parameter's share alone: "Fast" runs at its own speed 2
        // and still reports 1.
        EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).speedMultiplier, c.mult);
    }
}

TEST_F(AnimPlay, DisabledOrInactiveDoesNotAdvanceAndKeepsItsState) {
    Animator* a = make(kStates);
    a->Play("add");
    app.step(0.25f);
    a->set_enabled(false);
    app.run_frames(4, 0.25f);
    EXPECT_TRUE(in(a, "add"));
    EXPECT_FLOAT_EQ(nt(a), 0.25f);
    // Play while disabled sets the time to 0.5 at once. The step after enabling adds 0.25, giving
    // 0.75, so the time spent disabled is not caught up.
    a->Play("add", 0, 0.5f);  // direct calls still work
    a->set_enabled(true);
    app.step(0.25f);
    EXPECT_FLOAT_EQ(nt(a), 0.75f);

    a->game_object()->set_active(false);
    app.run_frames(4, 0.25f);
    a->game_object()->set_active(true);
    EXPECT_FLOAT_EQ(nt(a), 0.75f);
    EXPECT_TRUE(in(a, "add"));
}

TEST_F(AnimPlay, UpdateModesPickTheirClock) {
    Animator* normal = make(kStates, "Normal");
    Animator* real = make(kStates, "Real");
    Animator* physics = make(kStates, "Physics");
    real->updateMode = AnimatorUpdateMode::UnscaledTime;
    physics->updateMode = AnimatorUpdateMode::AnimatePhysics;
    for (Animator* a : {normal, real, physics}) a->Play("Cycle");

    int moves = 0;
    // Counts root motion callbacks and checks that each comes inside a fixed step. It sits only on
    // the physics animator, since the other two are not stepped there.
    struct Counter : Component {
        int* count = nullptr;
        bool handles_animator_move() const override { return true; }
        void OnAnimatorMove() override {
            ++*count;
            EXPECT_TRUE(Time::in_fixed_step());
        }
    };
    physics->game_object()->add_component<Counter>()->count = &moves;

    app.step(0.1f);  // five fixed steps of 0.02
    // All three reach 0.1 / 0.5 = 0.2, the physics one in five parts of 0.04. The clocks differ
    // only once the time scale changes.
    EXPECT_NEAR(nt(normal), 0.2f, 1e-5f);
    EXPECT_NEAR(nt(real), 0.2f, 1e-5f);
    EXPECT_NEAR(nt(physics), 0.2f, 1e-5f);
    EXPECT_EQ(moves, 5);

    // With time stopped, game time and fixed steps stand still and only the unscaled animator goes
    // on, from 0.2 to 0.4.
    app.set_time_scale(0);
    app.step(0.1f);
    EXPECT_NEAR(nt(normal), 0.2f, 1e-5f);
    EXPECT_NEAR(nt(real), 0.4f, 1e-5f);
    EXPECT_NEAR(nt(physics), 0.2f, 1e-5f);
}

using AnimTransitions = AnimFixture;

// A condition without a mode asks for a set bool or trigger. The order of Idle's transitions
// matters, since the first one that holds is taken, and the cases below rely on it.
const char* kChoices = R"({
  "parameters": [{"name": "b", "type": "bool"}, {"name": "i", "type": "int"}, {"name": "f", "type": "float"},
                 {"name": "t", "type": "trigger"}],
  "layers": [{"states": [
    {"name": "Idle", "loop": true, "transitions": [
      {"to": "BTrue", "conditions": [{"parameter": "b"}]},
      {"to": "IEq", "conditions": [{"parameter": "i", "mode": "equals", "value": 2}]},
      {"to": "IGt", "conditions": [{"parameter": "i", "mode": "greater", "value": 5}]},
      {"to": "ILess", "conditions": [{"parameter": "i", "mode": "less", "value": 0}]},
      {"to": "FGt", "conditions": [{"parameter": "f", "mode": "greater", "value": 0.5}]},
      {"to": "FLess", "conditions": [{"parameter": "f", "mode": "less", "value": -0.5}]},
      {"to": "Trig", "conditions": [{"parameter": "t"}]}]},
    {"name": "BTrue", "loop": true, "transitions": [{"to": "Idle", "conditions": [{"parameter": "b", "mode": "false"}]}]},
    {"name": "IEq", "loop": true, "transitions": [{"to": "Idle", "conditions": [{"parameter": "i", "mode": "notEqual", "value": 2}]}]},
    {"name": "IGt"}, {"name": "ILess"}, {"name": "FGt"}, {"name": "FLess"}, {"name": "Trig"}
  ]}]
})";

// Each case gets a fresh animator, so a parameter set by one cannot steer the next. The values 5
// and 0.5 sit right on their limits and must not pass.
TEST_F(AnimTransitions, FollowParameterConditions) {
    struct Case {
        const char* name;
        std::function<void(Animator*)> set;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"bool true", [](Animator* a) { a->SetBool("b", true); }, "BTrue"},
        {"int equals", [](Animator* a) { a->SetInteger("i", 2); }, "IEq"},
        {"int greater", [](Animator* a) { a->SetInteger("i", 6); }, "IGt"},
        {"int greater is strict", [](Animator* a) { a->SetInteger("i", 5); }, "Idle"},
        {"int less", [](Animator* a) { a->SetInteger("i", -1); }, "ILess"},
        {"float greater", [](Animator* a) { a->SetFloat("f", 0.6f); }, "FGt"},
        {"float greater is strict", [](Animator* a) { a->SetFloat("f", 0.5f); }, "Idle"},
        {"float less", [](Animator* a) { a->SetFloat("f", -0.6f); }, "FLess"},
        {"trigger", [](Animator* a) { a->SetTrigger("t"); }, "Trig"},
        {"first in file order wins", [](Animator* a) { a->SetInteger("i", 2); a->SetBool("b", true); }, "BTrue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Animator* a = make(kChoices);
        c.set(a);
        EXPECT_TRUE(in(a, "Idle"));  // conditions are looked at when the animator steps
        app.step(1.0f / 60);
        EXPECT_TRUE(in(a, c.expected));
        // A state entered by a transition starts at 0 and gets none of that step's time. Where
        // Idle stays, it has advanced by 1/60, which also shows that a state without a given
        // length counts as one second long.
        EXPECT_FLOAT_EQ(nt(a), c.expected == std::string("Idle") ? 1.0f / 60 : 0.0f);
    }

    // Back again when the condition lets go; one transition per step.
    Animator* a = make(kChoices);
    a->SetInteger("i", 2);
    app.step(1.0f / 60);
    // 3 fails "equals 2" and so leads back to Idle. It also meets none of Idle's own conditions,
    // being neither 2, above 5 nor below 0.
    a->SetInteger("i", 3);
    app.step(1.0f / 60);
    EXPECT_TRUE(in(a, "Idle"));
}

// With both "b" and "t" set, the bool's transition comes first in the file and is taken. The
// trigger stays set through BTrue, which does not test it, and is used up only when Idle takes the
// transition to Trig.
TEST_F(AnimTransitions, TriggerIsConsumedOnlyByTheTransitionThatTestsIt) {
    Animator* a = make(kChoices);
    a->SetBool("b", true);
    a->SetTrigger("t");
    app.step(1.0f / 60);
    EXPECT_TRUE(in(a, "BTrue"));
    EXPECT_TRUE(a->GetTrigger("t"));  // still waiting
    a->SetBool("b", false);
    app.step(1.0f / 60);
    EXPECT_TRUE(in(a, "Idle"));
    // The return to Idle used up the previous step, so the waiting trigger needs one more.
    app.step(1.0f / 60);
    EXPECT_TRUE(in(a, "Trig"));
    EXPECT_FALSE(a->GetTrigger("t"));

    a->Play("Idle");
    a->SetTrigger("t");
    // A trigger withdrawn before the animator steps leaves no trace.
    a->ResetTrigger("t");
    app.step(1.0f / 60);
    EXPECT_TRUE(in(a, "Idle"));
}

TEST_F(AnimTransitions, ExitTimeOnceAndPerCycle) {
    Animator* a = make(R"({
      "parameters": [{"name": "go", "type": "bool"}],
      "layers": [{"states": [
        {"name": "Once", "length": 1, "transitions": [{"to": "After", "exitTime": 1}]},
        {"name": "Cycle", "length": 1, "loop": true,
         "transitions": [{"to": "After", "exitTime": 0.5, "conditions": [{"parameter": "go"}]}]},
        {"name": "Late", "length": 1, "transitions": [{"to": "After", "exitTime": 0.5, "conditions": [{"parameter": "go"}]}]},
        {"name": "After", "length": 2}
      ]}]})");
    // Seven steps reach 0.875, short of the exit time of 1. The eighth reaches it exactly, and
    // that is enough to leave.
    app.run_frames(7, 0.125f);
    EXPECT_TRUE(in(a, "Once"));
    app.step(0.125f);
    EXPECT_TRUE(in(a, "After"));
    EXPECT_FLOAT_EQ(nt(a), 0);

    // A looping state leaves only as it passes the exit point of a cycle.
    a->Play("Cycle");
    app.run_frames(3, 0.25f);  // 0.75: passed 0.5 while "go" was clear
    a->SetBool("go", true);
    app.run_frames(2, 0.25f);  // 1.25
    EXPECT_TRUE(in(a, "Cycle"));
    app.step(0.25f);  // 1.5
    EXPECT_TRUE(in(a, "After"));

    // A state that does not loop may leave at any time after its exit time.
    a->SetBool("go", false);
    a->Play("Late");
    // This stands at 1.5, a whole length past the exit time. A looping state would now have to
    // wait for 2.5, but this one leaves on the next step.
    app.run_frames(6, 0.25f);
    a->SetBool("go", true);
    app.step(0.25f);
    EXPECT_TRUE(in(a, "After"));
}

// Transitions from any state apply whichever state is current. "toSelf" decides whether one may
// enter the state it is already in: Hurt may restart, Lying may not.
TEST_F(AnimTransitions, AnyStateAndCrossFade) {
    Animator* a = make(R"({
      "parameters": [{"name": "Hit", "type": "trigger"}, {"name": "Down", "type": "bool"}],
      "layers": [{"states": [
        {"name": "Walk", "length": 1, "loop": true, "rootMotion": {"velocity": [0, 0, 2]}},
        {"name": "Hurt", "length": 0.5},
        {"name": "Lying", "loop": true},
        {"name": "Still", "loop": true}
      ], "anyState": [
        {"to": "Hurt", "conditions": [{"parameter": "Hit"}], "toSelf": true},
        {"to": "Lying", "conditions": [{"parameter": "Down"}], "duration": 0.25}
      ]}]})");
    a->applyRootMotion = true;
    a->SetTrigger("Hit");
    app.step(0.125f);
    EXPECT_TRUE(in(a, "Hurt"));
    app.step(0.125f);
    a->SetTrigger("Hit");  // may restart itself
    app.step(0.125f);
    EXPECT_TRUE(in(a, "Hurt"));
    // Hurt stood at 0.25 before this step and would have reached 0.5, so a time of 0 shows that it
    // was entered anew.
    EXPECT_FLOAT_EQ(nt(a), 0);

    a->SetBool("Down", true);
    app.step(0.125f);
    EXPECT_TRUE(in(a, "Lying"));
    EXPECT_TRUE(a->IsInTransition(0));
    // Ten steps of 0.125 s give 1.25. Had the condition, still true, been taken again, the time
    // would have gone back to 0.
    app.run_frames(10, 0.125f);  // held true: not taken again while Lying is current
    EXPECT_TRUE(in(a, "Lying"));
    EXPECT_NEAR(nt(a), 1.25f, 1e-5f);
    EXPECT_FALSE(a->IsInTransition(0));

    // A cross-fade is current at once; its duration is a fraction of the old state's length, over which
    // the root motion goes from the old state's to the new one's.
    a->SetBool("Down", false);
    a->Play("Walk");
    // Walk has already moved the object earlier in the test, so the checks below measure from
    // here.
    const float z0 = a->transform()->position().z;
    // Half of Walk's length of 1 s makes a fade of 0.5 s, which the two steps of 0.25 s below fill
    // exactly.
    a->CrossFade("Still", 0.5f);
    EXPECT_TRUE(in(a, "Still"));
    EXPECT_FLOAT_EQ(nt(a), 0);
    EXPECT_TRUE(a->IsInTransition(0));
    app.step(0.25f);  // half way: the old state's motion counts half
    // Walk at full weight would move 2 × 0.25 = 0.5 in this step, and half weight gives 0.25. The
    // step that ends the fade adds nothing, as the old state's weight is then 0, so the last check
    // finds the same 0.25.
    EXPECT_NEAR(a->transform()->position().z - z0, 0.25f, 1e-5f);
    EXPECT_TRUE(a->IsInTransition(0));
    app.step(0.25f);
    EXPECT_FALSE(a->IsInTransition(0));
    app.step(0.25f);
    EXPECT_NEAR(a->transform()->position().z - z0, 0.25f, 1e-5f);
}

using AnimParameters = AnimFixture;

// The damped SetFloat moves the value one step towards its target on each call, so it has to be
// called every frame. The value may neither fall back nor pass the target on the way.
TEST_F(AnimParameters, DampedFloatApproachesLikeACriticallyDampedSpring) {
    Animator* a = make(R"({"parameters": [{"name": "Forward", "type": "float"}], "layers": [{"states": [{"name": "A"}]}]})");
    const float dt = 1.0f / 60;
    float last = 0;
    float at_damp_time = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        a->SetFloat("Forward", 1, 0.1f, dt);
        const float v = a->GetFloat("Forward");
        EXPECT_GE(v, last);
        EXPECT_LE(v, 1.0f);
        last = v;
        // Frame 6 of 60 a second is 0.1 s, the damp time given. The value expected there is about
        // 0.594, with 0.02 allowed for stepping in frames.
        if (frame == 6) at_damp_time = v;
    }
    // One damp time in, a critically damped spring has covered 1 - 3/e² of the way.
    EXPECT_NEAR(at_damp_time, 1 - 3 * std::exp(-2.0f), 0.02f);
    EXPECT_GT(last, 0.999f);

    a->SetFloat("Forward", -1, 0.1f, 0);  // no time: no change
    EXPECT_FLOAT_EQ(a->GetFloat("Forward"), last);
    a->SetFloat("Forward", -1, 0, dt);  // no damping: there at once
    EXPECT_FLOAT_EQ(a->GetFloat("Forward"), -1);
}

// Covers unknown names, wrong types, numbers that are not finite, states and layers that do not
// exist, and an animator without a controller. Each is logged and leaves the state and the
// parameters as they were.
TEST_F(AnimParameters, BadCallsLogOnceAndChangeNothing) {
    Animator* a = make(R"({"parameters": [{"name": "Forward", "type": "float", "default": 0.5}, {"name": "Ok", "type": "bool"}],
                          "layers": [{"states": [{"name": "A"}, {"name": "B"}]}]})");
    log_capture::clear();
    // Three rounds of the same two mistakes give one log line each, so a bad call made every frame
    // does not flood the log.
    for (int i = 0; i < 3; ++i) {
        a->SetFloat("Speed", 1);
        a->SetBool("Forward", true);
    }
    EXPECT_EQ(log_capture::count("parameter 'Speed' does not exist"), 1);
    EXPECT_EQ(log_capture::count("parameter 'Forward' is a float, not a bool"), 1);
    EXPECT_FALSE(a->GetBool("Speed"));

    // Both the value and the damp time are checked. The two refusals are logged separately, and
    // the parameter keeps its default of 0.5.
    a->SetFloat("Forward", NAN);
    a->SetFloat("Forward", 1, NAN, 0.1f);
    EXPECT_FLOAT_EQ(a->GetFloat("Forward"), 0.5f);
    EXPECT_EQ(log_capture::count("refused"), 2);

    a->Play("Nowhere");
    a->Play("B", 3);
    EXPECT_TRUE(in(a, "A"));
    EXPECT_TRUE(log_capture::contains("no state 'Nowhere'"));
    EXPECT_TRUE(log_capture::contains("on layer 3, which does not exist"));

    // A speed that is not a number must not reach the time, since every later sum would stay NaN.
    // The animator stands still instead.
    a->speed = NAN;
    app.step(0.1f);
    EXPECT_FLOAT_EQ(nt(a), 0);
    EXPECT_TRUE(log_capture::contains("speed nan is not finite"));

    // Without a controller nothing breaks: calls log, reads give defaults.
    log_capture::clear();
    GameObject* go = app.create_object("Bare");
    auto* bare = go->add_component<Animator>();
    EXPECT_FALSE(bare->isInitialized());
    bare->Play("A");
    bare->SetBool("Ok", true);
    EXPECT_FALSE(bare->GetCurrentAnimatorStateInfo(0).IsName("A"));
    EXPECT_FALSE(bare->IsInTransition(0));
    app.step(0.1f);
    // Play, SetBool, the reads and a step all met the missing controller, yet together they log it
    // once.
    EXPECT_EQ(log_capture::count("Animator on 'Bare' has no controller"), 1);

    // A new controller starts over: default state, default values.
    a->speed = 1;
    // Both controllers have a state "B" and a parameter "Forward". Ending in "C" with 0.5 shows
    // that nothing is carried over by name.
    a->Play("B");
    a->SetFloat("Forward", 2);
    controllers.push_back(AnimatorController::parse(Json::parse(R"({"parameters": [{"name": "Forward", "type": "float", "default": 0.5}],
        "layers": [{"states": [{"name": "C"}, {"name": "B"}]}]})")));
    a->controller = controllers.back().get();
    // No step runs between the assignment and this read, so the change of controller is already
    // seen by the next query.
    EXPECT_TRUE(in(a, "C"));
    EXPECT_FLOAT_EQ(a->GetFloat("Forward"), 0.5f);
}

// Looking a parameter up once and then using its number must give the same results as using its
// name. The numbers belong to one controller, and the binding value tells a caller when to look
// them up again.
TEST_F(AnimParameters, ByNumberAsByNameUntilTheControllerChanges) {
    const char* two = R"({"parameters": [{"name": "Forward", "type": "float"}, {"name": "Ground", "type": "bool"}],
                          "layers": [{"states": [{"name": "A"}]}]})";
    Animator* a = make(two);
    Animator* b = make(two);
    const int fwd = a->parameter_index("Forward", AnimatorControllerParameterType::Float);
    const int ground = a->parameter_index("Ground", AnimatorControllerParameterType::Bool);
    ASSERT_GE(fwd, 0);
    ASSERT_GE(ground, 0);
    const float dt = 1.0f / 60;
    for (int frame = 0; frame < 10; ++frame) {
        a->set_float_at(fwd, 1, 0.1f, dt);
        b->SetFloat("Forward", 1, 0.1f, dt);
        // Compared exactly, not nearly: damping depends on the spring's speed from the frame
        // before, so a speed kept apart for calls by number would soon drift away.
        EXPECT_EQ(a->GetFloat("Forward"), b->GetFloat("Forward"));  // the spring's speed is kept alike
    }
    a->set_float_at(fwd, 0.25f);
    a->set_bool_at(ground, true);
    EXPECT_FLOAT_EQ(a->float_at(fwd), 0.25f);
    EXPECT_TRUE(a->GetBool("Ground"));

    log_capture::clear();
    // There are two parameters, so 2 is the first number past the end. Numbers out of range change
    // neither value.
    for (int bad : {-1, 2, 99}) {
        a->set_float_at(bad, 5);
        a->set_bool_at(bad, false);
    }
    // A refused value is logged under the parameter's name even when it was set by number.
    a->set_float_at(fwd, NAN);
    EXPECT_FLOAT_EQ(a->GetFloat("Forward"), 0.25f);
    EXPECT_TRUE(a->GetBool("Ground"));
    EXPECT_EQ(log_capture::count("SetFloat('Forward') refused"), 1);

    // Another controller: the numbers looked up before are stale.
    const uint64_t binding = a->parameter_binding();
    // Reading the binding does not change it; a new controller does.
    EXPECT_EQ(a->parameter_binding(), binding);
    controllers.push_back(AnimatorController::parse(Json::parse(R"({"parameters": [{"name": "Ground", "type": "bool"}],
        "layers": [{"states": [{"name": "A"}]}]})")));
    a->controller = controllers.back().get();
    EXPECT_NE(a->parameter_binding(), binding);
    // "Ground" was second in the old controller's list and is first in this one, so a number kept
    // from before would be wrong.
    EXPECT_EQ(a->parameter_index("Ground", AnimatorControllerParameterType::Bool), 0);
}

TEST_F(AnimParameters, OperationsAnswerByName) {
    Animator* a = make(kChoices);
    GameObject* go = a->game_object();
    // send_message gives the number of receivers that took the call, here the Animator alone.
    EXPECT_EQ(go->send_message("SetTrigger", Arg("t")), 1);
    app.step(1.0f / 60);
    EXPECT_TRUE(in(a, "Trig"));
    EXPECT_EQ(go->send_message("Play", Arg("IGt")), 1);
    // Play by message is also current at once, with no step between.
    EXPECT_TRUE(in(a, "IGt"));
}

// --- events --------------------------------------------------------------------------------------

struct EvEar : Component {
    // Events name their function as text, so a method can be reached only under the name bound
    // here.
    static void bind(Binder<EvEar>& b) {
        b.op("Start_walk", &EvEar::Start_walk);
        b.op("Step", &EvEar::Step);
        b.op("Late", &EvEar::Late);
        b.op("Done", &EvEar::Done);
    }
    std::vector<std::string> heard;
    std::string play_on_step;
    bool destroy_on_step = false;
    void Start_walk() { heard.push_back("start"); }
    void Step(int foot) {
        heard.push_back("step" + std::to_string(foot));
        if (!play_on_step.empty()) get_component<Animator>()->Play(play_on_step);
        // Destroys this component along with its object, so it has to come last: after it no
        // member may be touched.
        if (destroy_on_step) game_object()->app().destroy_immediate(game_object());
    }
    void Late() { heard.push_back("late"); }
    void Done() { heard.push_back("done"); }
};

using AnimEvents = AnimFixture;
using Heard = std::vector<std::string>;

// "Nobody" is a function that no component binds, to see how a missing receiver is handled. "Done"
// lies exactly at the end of a state that does not loop.
const char* kWalk = R"({"layers": [{"states": [
  {"name": "Walk", "length": 1, "loop": true,
   "events": [{"time": 0, "function": "Start_walk"}, {"time": 0.5, "function": "Step", "int": 7}, {"time": 0.75, "function": "Late"}]},
  {"name": "Swing", "length": 1, "events": [{"time": 0.2, "function": "Nobody"}, {"time": 1, "function": "Done"}]}
]}]})";

TEST_F(AnimEvents, FireOnceAsTheirTimeIsCrossedAlsoAcrossLoops) {
    Animator* a = make(kWalk);
    auto* ear = a->game_object()->add_component<EvEar>();
    auto* asleep = a->game_object()->add_component<EvEar>();
    asleep->set_enabled(false);  // events reach disabled components, as messages do
    a->Play("Walk");

    app.step(0.25f);
    EXPECT_EQ(ear->heard, (Heard{"start"}));  // an event at 0 fires on entry
    app.step(0.25f);                          // 0.5: an event exactly at the step's end fires
    EXPECT_EQ(ear->heard, (Heard{"start", "step7"}));
    app.step(0.25f);
    app.step(0.25f);  // 1.0: the next cycle starts
    EXPECT_EQ(ear->heard, (Heard{"start", "step7", "late", "start"}));
    EXPECT_EQ(asleep->heard, ear->heard);

    // One long step over several cycles fires each crossing, in time order.
    ear->heard.clear();
    a->speed = 10;
    // Speed 10 covers 2.5 cycles. The "start" at 1.0 fired in the step before and does not come
    // again: a step takes the events after its beginning, up to and including its end. That leaves
    // 1.5, 1.75, 2, 2.5, 2.75, 3 and 3.5.
    app.step(0.25f);  // 1.0 -> 3.5
    EXPECT_EQ(ear->heard, (Heard{"step7", "late", "start", "step7", "late", "start", "step7"}));

    // A state that does not loop fires its end once, however long it is held.
    log_capture::clear();
    a->speed = 1;
    ear->heard.clear();
    a->Play("Swing");
    // 1.5 s runs well past the end at 1, which still fires only once.
    app.run_frames(12, 0.125f);
    EXPECT_EQ(ear->heard, (Heard{"done"}));
    EXPECT_EQ(log_capture::count("AnimationEvent 'Nobody' has no receiver"), 1);
}

TEST_F(AnimEvents, AStateRunningMillionsOfCyclesAStepFiresABoundedNumberOfEvents) {
    // The shortest state and the fastest speeds the data may ask for, with the time already past 2^53,
    // where adding one cycle to a double no longer changes it.
    Animator* a = make(R"({"layers": [{"states": [
      {"name": "Blur", "length": 0.001, "loop": true, "speed": 1000, "events": [{"time": 0.0005, "function": "Step", "int": 1}]}
    ]}]})");
    auto* ear = a->game_object()->add_component<EvEar>();
    // The time per step is 1e12 × 1000 / 60 / 0.001 cycles. A loop visiting each cycle would not
    // finish in any useful time, so the number fired has to be bounded.
    a->speed = 1e12f;  // about 1.7e16 cycles a step
    a->Play("Blur", 0, 1e16f);
    for (int i = 0; i < 3; ++i) {
        // The list keeps growing over the three steps, so each step is measured by what it adds.
        const size_t before = ear->heard.size();
        app.step(1.0f / 60);
        EXPECT_LE(ear->heard.size() - before, 8u);
    }
    EXPECT_EQ(log_capture::count("its events fire for the last 8"), 1);
    EXPECT_TRUE(std::isfinite(nt(a)));
}

TEST_F(AnimEvents, AnEventThatPlaysAStateOrDestroysTheObjectEndsTheStep) {
    Animator* a = make(kWalk);
    auto* ear = a->game_object()->add_component<EvEar>();
    ear->play_on_step = "Swing";
    a->Play("Walk");
    a->speed = 4;
    app.step(0.2f);  // crosses 0, 0.5 (plays Swing) and 0.75
    // "late" at 0.75 was also within the step, but it belongs to the state that the event at 0.5
    // has just left, so it is dropped.
    EXPECT_EQ(ear->heard, (Heard{"start", "step7"}));
    EXPECT_TRUE(in(a, "Swing"));
    // The rest of the step is not spent on the new state, which starts at 0.
    EXPECT_FLOAT_EQ(nt(a), 0);

    Animator* b = make(kWalk, "Doomed");
    b->game_object()->add_component<EvEar>()->destroy_on_step = true;
    // A Ref turns false once its object is destroyed, so it can be tested where a raw pointer
    // could not.
    Ref<Animator> gone(b);
    b->speed = 4;
    app.step(0.2f);
    EXPECT_FALSE(gone);
    // One more step shows that nothing still tries to advance the destroyed animator.
    app.step(0.2f);
}

// --- root motion and IK --------------------------------------------------------------------------

const char* kMover = R"({
  "parameters": [{"name": "Forward", "type": "float", "default": 1}, {"name": "Turn", "type": "float"}],
  "layers": [
    {"states": [
      {"name": "Move", "loop": true, "rootMotion": {"velocity": [0, 0, 2], "scaleParameter": "Forward",
                                                     "angularVelocity": [0, 90, 0], "angularScaleParameter": "Turn"}},
      {"name": "Lunge", "length": 0.5, "rootMotion": {"velocity": [0, 0, 4]}}
    ]},
    {"name": "Hands", "ikPass": true, "states": [{"name": "Null"}]}
  ]})";

// Takes over root motion: it adds up the deltas itself, and because it says that it handles the
// move, the animator leaves the transform alone.
struct Mover : Component {
    bool handles_animator_move() const override { return true; }
    void OnAnimatorMove() override {
        auto* a = get_component<Animator>();
        moved += a->deltaPosition();
        last_velocity = a->velocity();
        ++calls;
    }
    Vec3 moved{0, 0, 0};
    Vec3 last_velocity{0, 0, 0};
    int calls = 0;
};

using AnimRootMotion = AnimFixture;

TEST_F(AnimRootMotion, MovesTheTransformInItsOwnFrame) {
    Animator* a = make(kMover);
    a->applyRootMotion = true;
    Transform* t = a->transform();
    t->set_rotation(euler(0, 90, 0));  // facing +x
    // The parameter scales the velocity of 2 down to 1 a second, so 0.5 s moves 0.5. Turned by 90
    // degrees, the state's own z points along the world's x.
    a->SetFloat("Forward", 0.5f);
    app.run_frames(2, 0.25f);
    EXPECT_NEAR(t->position().x, 0.5f, 1e-5f);
    EXPECT_NEAR(t->position().z, 0, 1e-5f);
    // The delta covers only the last step of 0.25 s, not the whole run, and is given in world
    // directions.
    EXPECT_NEAR(a->deltaPosition().x, 0.25f, 1e-5f);
    EXPECT_NEAR(a->velocity().x, 1, 1e-4f);

    a->SetFloat("Forward", 0);
    a->SetFloat("Turn", 1);
    app.run_frames(2, 0.25f);
    // 90 degrees a second for 0.5 s adds 45 to the 90 already there.
    EXPECT_NEAR(t->euler_angles_world().y, 135, 1e-3f);
    EXPECT_NEAR(t->position().x, 0.5f, 1e-5f);

    // A state that does not loop stops moving at its end.
    t->set_position({0, 0, 0});
    t->set_rotation(identity_quat());
    a->Play("Lunge");
    app.run_frames(4, 0.25f);
    // Lunge lasts 0.5 s at 4 a second and so covers 2, although a full second was run.
    EXPECT_NEAR(t->position().z, 2, 1e-5f);

    // Without applyRootMotion the transform stays; the deltas are still there to read.
    a->applyRootMotion = false;
    a->Play("Move");
    a->SetFloat("Forward", 1);
    app.step(0.25f);
    EXPECT_NEAR(t->position().z, 2, 1e-5f);
    EXPECT_NEAR(a->deltaPosition().z, 0.5f, 1e-5f);
}

TEST_F(AnimRootMotion, AHandlerTakesTheMotionInstead) {
    Animator* a = make(kMover);
    a->applyRootMotion = true;
    auto* m = a->game_object()->add_component<Mover>();
    app.run_frames(2, 0.25f);
    // One call for each step. The transform stays at 0 even with applyRootMotion set, or the
    // motion would count twice.
    EXPECT_EQ(m->calls, 2);
    EXPECT_NEAR(m->moved.z, 1, 1e-5f);
    EXPECT_NEAR(m->last_velocity.z, 2, 1e-4f);
    EXPECT_FLOAT_EQ(a->transform()->position().z, 0);

    // A disabled handler is not called, and the motion is still not applied for it.
    m->set_enabled(false);
    // Merely having the handler keeps the motion off the transform, so disabling it stops the
    // object rather than handing control back.
    app.step(0.25f);
    EXPECT_EQ(m->calls, 2);
    EXPECT_FLOAT_EQ(a->transform()->position().z, 0);

    // At time scale 0 the callback still runs, with nothing to move.
    m->set_enabled(true);
    app.set_time_scale(0);
    app.step(0.25f);
    EXPECT_EQ(m->calls, 3);
    // With no time passed the velocity reads 0 and not the result of a division by zero.
    EXPECT_FLOAT_EQ(m->last_velocity.z, 0);
}

// Sets its goals anew in each IK pass and notes the layer it was called for. The weight of 1.5 is
// too large on purpose, to see it clamped.
struct IkProbe : Component {
    std::vector<int> layers;
    void OnAnimatorIK(int layer) override {
        layers.push_back(layer);
        auto* a = get_component<Animator>();
        a->SetIKPosition(AvatarIKGoal::LeftHand, {1, 2, 3});
        a->SetIKPositionWeight(AvatarIKGoal::LeftHand, 1.5f);
        a->SetIKRotation(AvatarIKGoal::RightFoot, euler(0, 90, 0));
        a->SetIKRotationWeight(AvatarIKGoal::RightFoot, 0.25f);
        a->SetLookAtPosition({0, 1.7f, 5});
        a->SetLookAtWeight(0.8f, 0.2f);
    }
};

TEST_F(AnimRootMotion, IkPassRunsForItsLayersAndKeepsTheGoals) {
    Animator* a = make(kMover);
    auto* probe = a->game_object()->add_component<IkProbe>();
    app.run_frames(2, 1.0f / 60);
    // Only the second layer asks for an IK pass, so two frames give two calls, both with index 1.
    EXPECT_EQ(probe->layers, (std::vector<int>{1, 1}));

    // A reference to the animator's own record, not a copy, so the check after the refused calls
    // below reads the value as it then stands.
    const AnimatorIKGoalRecord& hand = a->ik_goal(AvatarIKGoal::LeftHand);
    EXPECT_EQ(hand.position, (Vec3{1, 2, 3}));
    EXPECT_FLOAT_EQ(hand.position_weight, 1);  // clamped
    EXPECT_FLOAT_EQ(a->GetIKRotationWeight(AvatarIKGoal::RightFoot), 0.25f);
    EXPECT_NEAR(angle(a->GetIKRotation(AvatarIKGoal::RightFoot), euler(0, 90, 0)), 0, 1e-3f);
    // A goal that nobody set has weight 0, so it would not pull on its limb.
    EXPECT_FLOAT_EQ(a->ik_goal(AvatarIKGoal::LeftFoot).position_weight, 0);
    EXPECT_FLOAT_EQ(a->look_at().weight, 0.8f);
    EXPECT_FLOAT_EQ(a->look_at().body, 0.2f);
    EXPECT_FLOAT_EQ(a->look_at().head, 1);
    EXPECT_EQ(a->look_at().position, (Vec3{0, 1.7f, 5}));

    log_capture::clear();
    a->SetIKPosition(AvatarIKGoal::LeftHand, {NAN, 0, 0});
    // The cast makes a goal number out of range, which has to be refused before it is used to pick
    // a record.
    a->SetIKPositionWeight(static_cast<AvatarIKGoal>(7), 1);
    EXPECT_EQ(hand.position, (Vec3{1, 2, 3}));
    EXPECT_EQ(log_capture::count("refused"), 2);
}

}  // namespace
