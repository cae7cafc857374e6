// Life cycle and frame order: creation before start, start after the creator returns, first
// activation, disable and destroy once each, execution order, and the phases of one frame.
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "tests/platform/engine/test_util.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using namespace qn;

namespace {

// Records the order in which an App calls component hooks and frame phases, and compares it with
// expected lists. Small components write a line to the shared g_log from their hooks; a test
// clears it, makes a change or steps a frame, and compares the lines. Outside
// begin_build()/end_build(), creation and enable hooks run inside add_component, while Start waits
// for a frame step. Deferred destroys and scene loads also wait for a step, so their position
// within the frame is part of what is checked.
struct LcLife : Component {
    void Awake() override { note(object_name() + ".Awake"); }
    void OnEnable() override { note(object_name() + ".OnEnable"); }
    void Start() override { note(object_name() + ".Start"); }
    void Update() override { note(object_name() + ".Update"); }
    void OnDisable() override { note(object_name() + ".OnDisable"); }
    void OnDestroy() override { note(object_name() + ".OnDestroy"); }
};

// No Update: the hooks that are not per frame.
struct LcQuiet : Component {
    void Awake() override { note(object_name() + ".Awake"); }
    void OnEnable() override { note(object_name() + ".OnEnable"); }
    void Start() override { note(object_name() + ".Start"); }
    void OnDisable() override { note(object_name() + ".OnDisable"); }
    void OnDestroy() override { note(object_name() + ".OnDestroy"); }
};

// Writes down its field at creation and at start, which shows what its creator had managed to set
// by each point.
struct LcKid : Component {
    // send_message finds Take by this bound name.
    static void bind(Binder<LcKid>& b) { b.op("Take", &LcKid::Take); }
    int value = 0;
    bool took = false;
    void Awake() override { note("Kid.Awake value=" + std::to_string(value)); }
    void Start() override { note("Kid.Start value=" + std::to_string(value) + " took=" + (took ? "yes" : "no")); }
    void Update() override { note("Kid.Update"); }
    void Take() { took = true; }
};

// Creates a kid, sets a field and sends it a message, in Start or in its first Update.
struct LcSpawner : Component {
    // Picks the hook that creates the kid. The spawned flag keeps the other path quiet, so a kid
    // made in Start is not followed by a second one in Update.
    bool in_start = false;
    bool spawned = false;
    void Start() override {
        note(object_name() + ".Start");
        if (in_start) spawn();
    }
    void Update() override {
        if (!spawned) spawn();
    }
    void spawn() {
        spawned = true;
        GameObject* go = game_object()->app().create_object("Kid");
        // The kid's Awake runs inside this call, so it still sees value 0. The assignment and the
        // message below come too late for it but in time for its Start.
        auto* k = go->add_component<LcKid>();
        k->value = 7;
        go->send_message("Take");
        note("creator returns");
    }
};

// Each Order makes a class of its own, because the execution order belongs to the class and not to
// one component.
template <int Order>
struct LcOrdered : Component {
    static void bind(Binder<LcOrdered>& b) { b.execution_order(Order); }
    void Awake() override { note(object_name() + ".Awake"); }
    void Start() override { note(object_name() + ".Start"); }
    void Update() override { note(object_name() + ".Update"); }
};

TEST(EngineLifeCycle, SceneBuildRunsEveryCreationThenEveryEnableThenStartsNextFrame) {
    App app(quiet());
    g_log.clear();
    app.begin_build();
    GameObject* a = app.create_object("A");
    a->add_component<LcLife>();
    GameObject* b = app.create_object("B", a->transform());
    b->add_component<LcLife>();
    GameObject* c = app.create_object("C");
    // Switched off before the component is added, so C has no hook to run and is missing from the
    // lists below.
    c->set_active(false);
    c->add_component<LcLife>();
    app.create_object("D")->add_component<LcQuiet>();
    EXPECT_TRUE(g_log.empty()) << "hooks wait for the end of the build";
    app.end_build();
    // All creation hooks finish before the first enable hook, so an OnEnable can rely on every
    // active object of the build having been through Awake.
    EXPECT_EQ(g_log, (Lines{"A.Awake", "B.Awake", "D.Awake", "A.OnEnable", "B.OnEnable", "D.OnEnable"}));

    g_log.clear();
    app.step();
    // Every Start comes before the first Update of the frame. D starts but has no Update to call.
    EXPECT_EQ(g_log, (Lines{"A.Start", "B.Start", "D.Start", "A.Update", "B.Update"}));
    g_log.clear();
    app.step();
    EXPECT_EQ(g_log, (Lines{"A.Update", "B.Update"})) << "start runs once";
}

TEST(EngineLifeCycle, StartRunsAfterTheCreatorReturnedAndSawItsFieldsAndMessages) {
    App app(quiet());
    g_log.clear();
    GameObject* s = app.create_object("S");
    s->add_component<LcSpawner>();
    app.step();  // the spawner's Start, then its Update creates the kid
    // A kid made during Update gets neither Start nor Update in that frame, even though the frame
    // is still going on.
    EXPECT_EQ(g_log, (Lines{"S.Start", "Kid.Awake value=0", "creator returns"}));
    g_log.clear();
    app.step();
    EXPECT_EQ(g_log, (Lines{"Kid.Start value=7 took=yes", "Kid.Update"}));
}

TEST(EngineLifeCycle, ObjectsMadeInAStartBeginAfterEveryObjectPresentHasStarted) {
    App app(quiet());
    g_log.clear();
    app.begin_build();
    GameObject* s = app.create_object("S");
    s->add_component<LcSpawner>()->in_start = true;
    app.create_object("B")->add_component<LcQuiet>();
    app.end_build();
    g_log.clear();
    app.step();
    // Here the kid comes out of a Start, so it joins the same frame's start phase after B, which
    // was waiting already, and also gets its Update in this frame.
    EXPECT_EQ(g_log, (Lines{"S.Start", "Kid.Awake value=0", "creator returns", "B.Start", "Kid.Start value=7 took=yes",
                            "Kid.Update"}));
}

TEST(EngineLifeCycle, FirstActivationRunsCreationEnableAndLaterStart) {
    App app(quiet());
    g_log.clear();
    GameObject* parent = app.create_object("P");
    // Done before the child exists, so the child is switched on itself but inactive through its
    // parent. Only the combined state decides whether hooks run.
    parent->set_active(false);
    GameObject* go = app.create_object("X", parent->transform());
    EXPECT_FALSE(go->active_in_hierarchy());
    EXPECT_TRUE(go->active_self());
    auto* off = go->add_component<LcQuiet>();
    off->set_enabled(false);
    go->add_component<LcLife>();
    app.step();
    EXPECT_TRUE(g_log.empty()) << "nothing runs under an inactive parent";

    parent->set_active(true);
    // Creation runs for a disabled component too; enable and start only for the enabled one.
    EXPECT_EQ(g_log, (Lines{"X.Awake", "X.Awake", "X.OnEnable"}));
    g_log.clear();
    parent->set_active(false);  // deactivated again before its start
    // Disable pairs with enable, not with start: it runs although Start never has.
    EXPECT_EQ(g_log, (Lines{"X.OnDisable"}));
    g_log.clear();
    app.step();
    EXPECT_TRUE(g_log.empty()) << "no start while inactive";
    parent->set_active(true);
    EXPECT_EQ(g_log, (Lines{"X.OnEnable"})) << "creation runs only once";
    g_log.clear();
    app.step();
    EXPECT_EQ(g_log, (Lines{"X.Start", "X.Update"}));

    g_log.clear();
    // Enabled long after creation: its Awake ran on first activation while it was disabled, so
    // just OnEnable runs now, and its Start waits for the next step.
    off->set_enabled(true);
    EXPECT_EQ(g_log, (Lines{"X.OnEnable"}));
    app.step();
    // The log was not cleared after the enable, so its line leads. Start comes from the component
    // just enabled, Update from the other one on the same object.
    EXPECT_EQ(g_log, (Lines{"X.OnEnable", "X.Start", "X.Update"}));
}

TEST(EngineLifeCycle, UpdatesFollowTheEnabledFlagAndActivity) {
    App app(quiet());
    GameObject* go = app.create_object("U");
    auto* c = go->add_component<LcLife>();
    // Gets Start out of the way, so that the log below holds nothing but the effects of the
    // switches.
    app.step();
    g_log.clear();
    c->set_enabled(false);
    app.step();
    c->set_enabled(true);
    app.step();
    go->set_active(false);
    app.step();
    go->set_active(true);
    app.step();
    // Four frames give two updates: the frames spent disabled or inactive add nothing. Neither way
    // of switching back on repeats Awake or Start.
    EXPECT_EQ(g_log, (Lines{"U.OnDisable", "U.OnEnable", "U.Update", "U.OnDisable", "U.OnEnable", "U.Update"}));
    EXPECT_TRUE(c->is_active_and_enabled());
}

// How the target is destroyed, and what it runs: disable (when enabled and active) and destroy, once.
struct DestroyCase {
    const char* name;
    bool enabled;
    bool activate;  // false: the object was never active
    // A plain function pointer, so the table's lambdas capture nothing and get all they act on as
    // arguments.
    void (*kill)(App&, GameObject*, Component*);
    Lines expect;
};

// Asks for its own destruction again from within both hooks, at once and deferred, which would
// recurse or repeat the hooks if the App did not track what is already going.
struct LcReentrant : Component {
    void OnDisable() override {
        note(object_name() + ".OnDisable");
        game_object()->app().destroy_immediate(game_object());
        game_object()->app().destroy(this);
    }
    void OnDestroy() override {
        note(object_name() + ".OnDestroy");
        game_object()->app().destroy_immediate(game_object());
        game_object()->app().destroy(game_object());
    }
};

TEST(EngineLifeCycle, DestroyRunsDisableThenDestroyOnceEach) {
    // A NaN delay counts as no delay; compared with the clock it would never come due. "never
    // active" expects no lines at all, because an object whose creation hook never ran gets no
    // OnDestroy either.
    const DestroyCase cases[] = {
        {"deferred twice", true, true, [](App& a, GameObject* go, Component*) { a.destroy(go); a.destroy(go); },
         {"T.OnDisable", "T.OnDestroy"}},
        {"component deferred twice", true, true, [](App& a, GameObject*, Component* c) { a.destroy(c); a.destroy(c); },
         {"T.OnDisable", "T.OnDestroy"}},
        {"deferred then immediate", true, true,
         [](App& a, GameObject* go, Component*) { a.destroy(go); a.destroy_immediate(go); },
         {"T.OnDisable", "T.OnDestroy"}},
        {"component then its object", true, true,
         [](App& a, GameObject* go, Component* c) { a.destroy_immediate(c); a.destroy_immediate(go); },
         {"T.OnDisable", "T.OnDestroy"}},
        {"delayed then at once", true, true, [](App& a, GameObject* go, Component*) { a.destroy(go, 0.5f); a.destroy(go); },
         {"T.OnDisable", "T.OnDestroy"}},
        {"delay that is not a number", true, true,
         [](App& a, GameObject* go, Component*) { a.destroy(go, std::numeric_limits<float>::quiet_NaN()); },
         {"T.OnDisable", "T.OnDestroy"}},
        {"disabled component", false, true, [](App& a, GameObject* go, Component*) { a.destroy(go); }, {"T.OnDestroy"}},
        {"deactivated first", true, true,
         [](App& a, GameObject* go, Component*) { go->set_active(false); g_log.clear(); a.destroy(go); },
         {"T.OnDestroy"}},
        {"never active", true, false, [](App& a, GameObject* go, Component*) { a.destroy(go); }, {}},
    };
    for (const DestroyCase& k : cases) {
        SCOPED_TRACE(k.name);
        App app(quiet());
        GameObject* go = app.create_object("T");
        // Has to come before add_component, which would otherwise run Awake at once and make this
        // a case of an object that was active.
        if (!k.activate) go->set_active(false);
        Component* c = go->add_component<LcQuiet>();
        c->set_enabled(k.enabled);
        app.step();
        g_log.clear();
        // A Ref turns false once its target is gone, so it can be tested after the destroy, when
        // the raw pointer c must not be used.
        Ref<Component> ref(c);
        k.kill(app, go, c);
        app.step();
        // One second passes the 0.5 s of the delayed case, so a leftover request would show up as
        // repeated lines.
        app.run_game_seconds(1);
        EXPECT_EQ(g_log, k.expect);
        EXPECT_FALSE(ref);
    }
}

TEST(EngineLifeCycle, HooksThatDestroyAgainDoNotRepeat) {
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "immediate" : "deferred");
        App app(quiet());
        GameObject* go = app.create_object("R");
        go->add_component<LcReentrant>();
        // The child checks that an object takes its children along, and that their hooks also run
        // once when the parent's hooks ask again.
        GameObject* child = app.create_object("Rc", go->transform());
        child->add_component<LcQuiet>();
        g_log.clear();
        if (immediate) app.destroy_immediate(go);
        else app.destroy(go);
        app.step();
        // A second step gives destroys requested from inside the hooks a chance to act.
        app.step();
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "R.OnDisable"), 1);
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "R.OnDestroy"), 1);
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Rc.OnDisable"), 1);
        EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Rc.OnDestroy"), 1);
        EXPECT_EQ(app.object_count(), 0u);
    }
}

struct LcLateComer : Component {
    void Update() override { note("late comer updated"); }
};
// Adds a component to its own object while that object goes.
struct LcAdder : Component {
    // Chooses which of the two hooks adds the component, so both stages of the teardown are
    // covered by one class.
    bool in_disable = false;
    void OnDisable() override {
        if (in_disable) game_object()->add_component<LcLateComer>();
    }
    void OnDestroy() override {
        if (!in_disable) game_object()->add_component<LcLateComer>();
    }
};

TEST(EngineLifeCycle, ComponentAddedWhileItsObjectGoesIsNeitherKeptNorUpdated) {
    for (bool in_disable : {false, true}) {
        SCOPED_TRACE(in_disable ? "added in OnDisable" : "added in OnDestroy");
        App app(quiet());
        GameObject* go = app.create_object("G");
        // Can be set after add_component because neither OnDisable nor OnDestroy has run yet.
        go->add_component<LcAdder>()->in_disable = in_disable;
        app.step();
        g_log.clear();
        log_capture::clear();
        app.destroy(go);
        app.step();
        // If the late component had been kept, this further frame would call its Update and leave
        // a line.
        app.step();
        EXPECT_TRUE(g_log.empty());
        EXPECT_EQ(app.object_count(), 0u);
        EXPECT_TRUE(log_capture::contains("added to 'G' while it is being destroyed"));
    }
}

// Leaves at once when switched off, ahead of a neighbour with a running routine.
struct LcLeaver : Component {
    void OnDisable() override {
        note("leaver off");
        // Changes the component list of the object while the deactivation is still working through
        // it.
        game_object()->app().destroy_immediate(this);
    }
};
struct LcRunner : Component {
    void OnDisable() override { note("runner off"); }
    Routine run() {
        // Never returns, so the routine ends only when something stops it from outside; here that
        // is the deactivation of its object.
        for (;;) {
            co_await next_frame();
            note("runner runs");
        }
    }
};

TEST(EngineLifeCycle, DeactivationReachesEveryComponentWhenOneLeavesInItsDisable) {
    App app(quiet());
    GameObject* go = app.create_object("Pair");
    // The order of adding matters: the leaver stands ahead of the runner, so its removal moves the
    // runner within the list during the walk.
    go->add_component<LcLeaver>();
    auto* runner = go->add_component<LcRunner>();
    RoutineHandle r = runner->start_routine(runner->run());
    app.step();
    g_log.clear();
    go->set_active(false);
    // Two frames in which a routine that survived would write "runner runs". Its absence below
    // shows that it was stopped.
    app.run_frames(2);
    EXPECT_EQ(g_log, (Lines{"leaver off", "runner off"}));
    EXPECT_FALSE(r.is_running());
    EXPECT_EQ(go->get_component<LcLeaver>(), nullptr);
}

TEST(EngineLifeCycle, ComponentsAddedAndRemovedAtRunTime) {
    App app(quiet());
    GameObject* go = app.create_object("Q");
    go->add_component<LcQuiet>();
    app.step();
    g_log.clear();
    auto* life = go->add_component<LcLife>();
    // Awake and OnEnable have run by the time add_component returns, with no step in between.
    EXPECT_EQ(g_log, (Lines{"Q.Awake", "Q.OnEnable"}));
    EXPECT_EQ(go->get_component<LcLife>(), life);
    app.step();
    app.destroy(life);
    EXPECT_EQ(go->get_component<LcLife>(), life) << "a deferred destroy leaves it until the end of the frame";
    // The component still gets its Update in this frame and goes afterwards, which is why the full
    // list below has two updates before OnDisable.
    app.step();
    EXPECT_EQ(go->get_component<LcLife>(), nullptr);
    EXPECT_EQ(go->components().size(), 2u) << "the transform and the quiet one stay";
    EXPECT_EQ(g_log, (Lines{"Q.Awake", "Q.OnEnable", "Q.Start", "Q.Update", "Q.Update", "Q.OnDisable", "Q.OnDestroy"}));

    log_capture::clear();
    // Every object keeps its transform: the request is logged and ignored, even in the immediate
    // form.
    app.destroy_immediate(go->transform());
    EXPECT_TRUE(log_capture::contains("Cannot destroy the transform of 'Q'"));
    EXPECT_EQ(go->transform()->game_object(), go);
}

TEST(EngineLifeCycle, ExecutionOrderRulesCreationStartAndUpdate) {
    App app(quiet());
    g_log.clear();
    app.begin_build();
    // Added out of order to show the sorting. Lower numbers run first, here -5, 0, 0, 10, and
    // equal ones keep their order of creation, so plain comes before plain2. The same sorting
    // holds for Awake, Start and Update.
    app.create_object("late")->add_component<LcOrdered<10>>();
    app.create_object("plain")->add_component<LcOrdered<0>>();
    app.create_object("early")->add_component<LcOrdered<-5>>();
    app.create_object("plain2")->add_component<LcOrdered<0>>();
    app.end_build();
    app.step();
    EXPECT_EQ(g_log, (Lines{"early.Awake", "plain.Awake", "plain2.Awake", "late.Awake", "early.Start", "plain.Start",
                            "plain2.Start", "late.Start", "early.Update", "plain.Update", "plain2.Update",
                            "late.Update"}));
}

// Made during an Update, of an order the frame has not seen yet.
struct LcFirstInLine : Component {
    // Sorts ahead of LcMaker, which sets no order, so it lands before the place the frame has
    // already reached.
    static void bind(Binder<LcFirstInLine>& b) { b.execution_order(-50); }
    void Update() override { note("first in line"); }
};
struct LcMaker : Component {
    int updates = 0;
    void Update() override {
        // Counts each call but creates once, so updates tells how often the frame visited this
        // component.
        if (++updates == 1) game_object()->app().create_object("M")->add_component<LcFirstInLine>();
    }
};

TEST(EngineLifeCycle, ComponentOfANewOrderMadeDuringUpdateDoesNotRepeatTheFrame) {
    App app(quiet());
    g_log.clear();
    auto* maker = app.create_object("Maker")->add_component<LcMaker>();
    app.step();
    // Inserting an earlier order during the walk must not send the frame over the maker again.
    EXPECT_EQ(maker->updates, 1);
    app.step();
    EXPECT_EQ(maker->updates, 2);
    // One line after two frames: the new component had missed its turn in the frame that made it
    // and first runs in the next.
    EXPECT_EQ(g_log, (Lines{"first in line"}));
}

// --- the frame -------------------------------------------------------------------------------------

struct LcFrameService : Service {
    void begin_frame() override { note("begin_frame"); }
    // to_string writes 0.020000, and the first four characters keep it as 0.02.
    void fixed_step(float dt) override { note("fixed_step dt=" + std::to_string(dt).substr(0, 4)); }
    void latch_input() override { note("latch_input"); }
    void animate(float) override { note("animate"); }
    void render() override { note("render"); }
    void end_frame() override { note("end_frame"); }
    void scene_unloading() override { note("scene_unloading"); }
    void object_destroying(GameObject* go) override { note("object_destroying " + go->name()); }
};

struct LcPhases : Component {
    static void bind(Binder<LcPhases>& b) { b.op("Delayed", &LcPhases::Delayed); }
    void Start() override { note("Start"); }
    void FixedUpdate() override { note("FixedUpdate dt=" + std::to_string(Time::delta_time()).substr(0, 4)); }
    void Update() override { note("Update"); }
    void LateUpdate() override { note("LateUpdate"); }
    void OnDestroy() override { note(object_name() + ".OnDestroy"); }
    void Delayed() { note("delayed call"); }
    // This routine and the two below each wait once for a different point of the frame, so their
    // lines mark where each kind of wait resumes.
    Routine on_next_frame() {
        co_await next_frame();
        note("routine next_frame");
    }
    Routine on_fixed_step() {
        co_await wait_fixed_step();
        note("routine fixed_step");
    }
    Routine on_end_of_frame() {
        co_await end_of_frame();
        note("routine end_of_frame");
    }
};

TEST(EngineFrame, PhasesRunInTheDocumentedOrder) {
    App app(quiet());
    app.service<LcFrameService>();
    auto* p = app.create_object("P")->add_component<LcPhases>();
    GameObject* victim = app.create_object("Victim");
    victim->set_active(false);  // never active: its hooks stay out of the way, its destruction shows
    victim->add_component<LcPhases>();
    // A delay of 0 is not an immediate call; it still waits for its place after Update.
    p->invoke("Delayed", 0);
    p->start_routine(p->on_end_of_frame());
    p->start_routine(p->on_next_frame());
    p->start_routine(p->on_fixed_step());
    // Only requested here; the object goes after the end-of-frame routines. It was never active,
    // so the service's line is its only trace.
    app.destroy(victim);
    // Put off until the step is over: the callback runs after end_frame.
    app.request_scene_load([] { note("scene loaded"); });
    g_log.clear();
    app.step(0.02f);  // exactly one fixed step
    // In its last part the old scene is torn down completely, P included, before the load callback
    // runs, so a loader starts without the old scene's objects. The service hears of each object
    // after that object's own OnDestroy.
    EXPECT_EQ(g_log, (Lines{"begin_frame", "Start", "FixedUpdate dt=0.02", "fixed_step dt=0.02", "routine fixed_step",
                            "latch_input", "Update", "delayed call", "routine next_frame", "animate", "LateUpdate",
                            "render", "routine end_of_frame", "object_destroying Victim", "end_frame",
                            "scene_unloading", "P.OnDestroy", "object_destroying P", "scene loaded"}));
}

TEST(EngineFrame, TimeScaleZeroStallsGameTimeAndFixedStepsButNotUpdates) {
    App app(quiet());
    app.create_object("P")->add_component<LcPhases>();
    // 0.05 = 2 * 0.02 + 0.01, and the remainder is kept for later frames.
    app.step(0.05f);  // two fixed steps, a remainder of 0.01
    EXPECT_EQ(app.fixed_steps_done(), 2);
    app.set_time_scale(0);
    g_log.clear();
    const double t = app.time();
    app.run_frames(10, 0.05f);
    EXPECT_EQ(app.fixed_steps_done(), 2);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "Update"), 10);
    // Exact comparison is fine because a scale of 0 adds nothing at all to game time.
    EXPECT_EQ(app.time(), t);
    EXPECT_FLOAT_EQ(Time::delta_time(), 0);
    EXPECT_FLOAT_EQ(Time::unscaled_delta_time(), 0.05f);
    // The unscaled clock keeps running: 0.05 + 10 * 0.05 = 0.55, over 1 + 10 = 11 frames.
    EXPECT_NEAR(Time::unscaled_time(), 0.55f, 1e-5);
    EXPECT_EQ(Time::frame_count(), 11);

    app.set_time_scale(2);
    app.step(0.01f);  // 0.02 of game time plus the 0.01 left over: one step
    EXPECT_EQ(app.fixed_steps_done(), 3);
    EXPECT_FLOAT_EQ(Time::delta_time(), 0.02f);
    app.set_time_scale(1);
    app.step(5.0f);  // a stall: game delta is capped at a third of a second
    EXPECT_FLOAT_EQ(Time::delta_time(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Time::unscaled_delta_time(), 5.0f);
    // Game time is the sum of scaled and capped deltas, so the 5 s stall adds only a third of a
    // second to it.
    EXPECT_NEAR(Time::time(), 0.05 + 0.02 + 1.0 / 3.0, 1e-5);
    EXPECT_EQ(app.fixed_steps_done(), 3 + 17);  // 0.01 + 0.3333 = 17 whole steps
    app.step(-1.0f);  // a clock that ran backwards counts as no time
    EXPECT_FLOAT_EQ(Time::delta_time(), 0);
}

TEST(EngineFrame, GameTimeCarriesAcrossASceneLoad) {
    App app(quiet());
    app.create_object("Old")->add_component<LcQuiet>();
    // With no length given a frame is 1/60 s, so these 30 and the loading frame bring game time to
    // 31/60.
    app.run_frames(30);
    const double before = app.time();
    bool loaded = false;
    // Captures locals by reference, which works because the callback runs inside the step below
    // while they are still alive.
    app.request_scene_load([&] {
        loaded = true;
        app.create_object("New");
    });
    EXPECT_TRUE(app.scene_load_pending());
    app.step();
    EXPECT_TRUE(loaded);
    EXPECT_EQ(app.find("Old"), nullptr);
    EXPECT_NE(app.find("New"), nullptr);
    // The loading frame counts like any other, and the clock does not restart for the new scene.
    EXPECT_NEAR(app.time(), before + 1.0 / 60, 1e-6);
    EXPECT_NEAR(Time::time(), 31.0f / 60, 1e-5);
}

// A scene paused (an open phone) and then replaced: the new scene runs, unless it pauses itself.
TEST(EngineFrame, ASceneLoadEndsThePauseOfTheSceneBefore) {
    // -1 stands for a new scene that sets no time scale; 0 and 0.5 are scales the loader sets
    // itself.
    for (float own : {-1.0f, 0.0f, 0.5f}) {
        SCOPED_TRACE(own);
        App app(quiet());
        app.create_object("Old")->add_component<LcQuiet>();
        app.set_time_scale(0);
        app.request_scene_load([&] {
            app.create_object("New");
            // Runs inside the load, and the scale set here stands, so the return to 1 does not
            // override what the new scene asks for.
            if (own >= 0) app.set_time_scale(own);
        });
        app.step();
        ASSERT_NE(app.find("New"), nullptr);
        EXPECT_FLOAT_EQ(app.time_scale(), own >= 0 ? own : 1.0f);
        const double before = app.time();
        app.run_frames(6);
        // Six frames are 0.1 s of real time, so game time moves by 0.1, 0 and 0.05 in the three
        // cases.
        EXPECT_NEAR(app.time() - before, 0.1 * app.time_scale(), 1e-5);
    }
}

}  // namespace
