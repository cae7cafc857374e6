// Routines (every wait, time scale 0, stopping, owners that go or are switched off, starting by name,
// routines inside routines) and delayed calls by name.
#include "platform/engine/App.hpp"
#include "platform/engine/RoutineScheduler.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "tests/platform/engine/test_util.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace qn;

namespace {

// Ordered comparisons with this value are false, so it can never count as "due". The tests pass it
// to waits and delayed calls and expect the next frame instead.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The owner component these tests share. Its routines write to g_log through note(), so a test
// reads the order of events there. Only the operations named in bind() can be started or invoked
// by name; child(), forever() and the other routines are passed to start_routine as objects.
struct RtHost : Component {
    static void bind(Binder<RtHost>& b) {
        b.op("Rt_plain", &RtHost::Rt_plain);
        b.op("Rt_warp", &RtHost::Rt_warp);
        b.op("Rt_named", &RtHost::Rt_named);
        b.op("Rt_tick", &RtHost::Rt_tick);
        b.op("Rt_take", &RtHost::Rt_take);
    }
    int ticks = 0;
    bool flag = false;

    // Notes "begin", awaits, then notes "end" with the frame it resumed in.
    template <class W>
    Routine around(W wait) {
        note("begin");
        // The wait is a by-value parameter, so it is kept in the coroutine's own frame and
        // outlasts the temporary the caller passed.
        co_await wait;
        note("end frame " + std::to_string(Time::frame_count()));
    }
    // Not a coroutine itself, as it has no co_await: it hands on the routine that around() makes.
    Routine Rt_plain() { return around(next_frame()); }
    Routine Rt_warp(float s) {
        note("warp " + to_text(s));
        co_await wait_seconds(s);
        note("warped");
    }
    Routine Rt_named() {
        for (;;) {
            co_await next_frame();
            note("named tick");
        }
    }
    // Returns nothing, so a delayed call can run it, while start_routine refuses it by name.
    void Rt_tick() { ++ticks; }
    void Rt_take(int) {}

    // The name is taken by value because a reference to the caller's temporary would dangle after
    // the first wait. With frames at 0 the loop never awaits, and both notes come in one run.
    Routine child(std::string name, int frames) {
        note(name + " begins");
        for (int i = 0; i < frames; ++i) co_await next_frame();
        note(name + " ends");
    }
    // With a first child of 2 frames, started before frame 1, the parent goes on in frame 2. The
    // second child has nothing to wait for, so the parent ends in that same frame.
    Routine parent_of_nested() {
        note("parent begins");
        co_await child("child", 2);
        note("parent continues frame " + std::to_string(Time::frame_count()));
        co_await child("second child", 0);
        note("parent ends");
    }
    // Never ends by itself, so whatever stops it in a test is the thing being tested.
    Routine forever() {
        for (;;) {
            co_await next_frame();
            note("tick " + std::to_string(Time::frame_count()));
        }
    }
    Routine switch_self_off() {
        note("before");
        // Ends this routine while it is still executing. Code already running cannot be cut short,
        // so control is lost only at the co_await below.
        game_object()->set_active(false);
        note("same run goes on");
        co_await next_frame();
        note("never");
    }
    Routine stop_self(RoutineHandle* self) {
        // The caller fills *self from the result of start_routine, which returns at this first
        // wait. Reading the handle before it would find it still unset.
        co_await next_frame();
        stop_routine(*self);
        note("the call finishes");
        co_await next_frame();
        note("never");
    }
};

// Each wait, when it resumes (the routine starts before the first frame, at 60 frames a second).
TEST(EngineRoutines, EachWaitResumesWhenDue) {
    struct Case {
        const char* name;
        std::function<Routine(RtHost*)> make;
        float scale;
        int frames_run;
        int resumed_in;  // frame, 0: not resumed
    };
    // The "until" row captures this local by reference, so it must outlive the loop below. It is
    // not RtHost::flag.
    bool flag = false;
    // At 60 frames a second 0.5 s is 30 frames. Scale 2 passes game time twice as fast, which
    // gives 15; scale 0 stops game time and fixed steps but not real time, so the realtime row
    // still resumes in frame 30.
    const Case cases[] = {
        {"next frame", [](RtHost* h) { return h->around(next_frame()); }, 1, 3, 1},
        {"game seconds", [](RtHost* h) { return h->around(wait_seconds(0.5f)); }, 1, 40, 30},
        {"game seconds at scale 0 stall", [](RtHost* h) { return h->around(wait_seconds(0.5f)); }, 0, 100, 0},
        {"game seconds at scale 2", [](RtHost* h) { return h->around(wait_seconds(0.5f)); }, 2, 40, 15},
        {"zero game seconds", [](RtHost* h) { return h->around(wait_seconds(0)); }, 1, 3, 1},
        {"game seconds not a number", [](RtHost* h) { return h->around(wait_seconds(kNaN)); }, 1, 3, 1},
        {"real seconds not a number", [](RtHost* h) { return h->around(wait_realtime(kNaN)); }, 1, 3, 1},
        {"real seconds at scale 0", [](RtHost* h) { return h->around(wait_realtime(0.5f)); }, 0, 40, 30},
        {"zero real seconds is the next frame", [](RtHost* h) { return h->around(wait_realtime(0)); }, 0, 3, 1},
        {"end of frame", [](RtHost* h) { return h->around(end_of_frame()); }, 1, 3, 1},
        {"fixed step", [](RtHost* h) { return h->around(wait_fixed_step()); }, 1, 3, 2},  // first step in frame 2
        {"fixed step at scale 0", [](RtHost* h) { return h->around(wait_fixed_step()); }, 0, 10, 0},
        {"until", [&](RtHost* h) { return h->around(wait_until([&] { return flag; })); }, 1, 10, 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new App for each row starts the frame count afresh, so resumed_in can be compared
        // directly.
        App app(quiet());
        auto* h = app.create_object("H")->add_component<RtHost>();
        app.set_time_scale(k.scale);
        flag = false;
        g_log.clear();
        RoutineHandle r = h->start_routine(k.make(h));
        EXPECT_EQ(g_log, (Lines{"begin"})) << "runs at once up to its first wait";
        EXPECT_TRUE(r.is_running());
        for (int f = 1; f <= k.frames_run; ++f) {
            // Set before the sixth step, so the condition is first true when frame 6 checks it.
            if (f == 6) flag = true;
            app.step();
        }
        if (k.resumed_in == 0) {
            EXPECT_EQ(g_log, (Lines{"begin"}));
            EXPECT_TRUE(r.is_running());
        } else {
            EXPECT_EQ(g_log, (Lines{"begin", "end frame " + std::to_string(k.resumed_in)}));
            EXPECT_FALSE(r.is_running());
            EXPECT_TRUE(r) << "the handle stays set after its routine ended";
        }
    }
}

struct RtLate : RtHost {
    void LateUpdate() override { note("late update"); }
};

TEST(EngineRoutines, EndOfFrameRunsAfterLateUpdateInTheSameFrame) {
    App app(quiet());
    auto* h = app.create_object("H")->add_component<RtLate>();
    // Uses up frame 1, so the routine starts between frames and its end of frame belongs to frame
    // 2. The log is cleared afterwards to drop the late update of frame 1.
    app.step();
    g_log.clear();
    h->start_routine(h->around(end_of_frame()));
    app.step();
    EXPECT_EQ(g_log, (Lines{"begin", "late update", "end frame 2"}));
}

TEST(EngineRoutines, StoppingByHandleByNameOrAll) {
    App app(quiet());
    auto* h = app.create_object("H")->add_component<RtHost>();
    g_log.clear();
    RoutineHandle a = h->start_routine(h->forever());
    h->start_routine("Rt_named");
    app.step();
    // Both resume in the same frame, in the order they were started.
    EXPECT_EQ(g_log, (Lines{"tick 1", "named tick"}));
    h->stop_routine(a);
    EXPECT_FALSE(a.is_running());
    EXPECT_TRUE(a) << "stopped, but the handle is still set";
    app.step();
    EXPECT_EQ(g_log.back(), "named tick");
    h->stop_routine("Rt_named");
    g_log.clear();
    app.step();
    EXPECT_TRUE(g_log.empty());

    h->start_routine(h->forever());
    h->start_routine(h->forever());
    h->stop_all_routines();
    app.step();
    EXPECT_TRUE(g_log.empty());
    // Counts routines across the app, so stopped ones must not linger in the scheduler.
    EXPECT_EQ(app.routines().count(), 0);

    // Stopping ends the routine but leaves the handle set; only reset() empties it.
    a.reset();
    EXPECT_FALSE(a);
}

TEST(EngineRoutines, ARoutineStoppedFromInsideFinishesTheCurrentCall) {
    App app(quiet());
    auto* h = app.create_object("H")->add_component<RtHost>();
    g_log.clear();
    // Declared before the start because the routine keeps its address, and it has to stay in place
    // while the routine runs.
    RoutineHandle self;
    self = h->start_routine(h->stop_self(&self));
    app.run_frames(3);
    // Frame 1 resumes the routine, which stops itself and still writes its note. Frames 2 and 3
    // add nothing.
    EXPECT_EQ(g_log, (Lines{"the call finishes"}));
    EXPECT_FALSE(self.is_running());
}

TEST(EngineRoutines, OwnerDestroyedOrDeactivatedEndsItsRoutinesDisabledDoesNot) {
    struct Case {
        const char* name;
        // A plain function pointer: the lambdas capture nothing and get the app and host as
        // arguments.
        void (*act)(App&, RtHost*);
        bool survives;
    };
    const Case cases[] = {
        {"disabled", [](App&, RtHost* h) { h->set_enabled(false); }, true},
        {"object deactivated", [](App&, RtHost* h) { h->game_object()->set_active(false); }, false},
        {"parent deactivated", [](App&, RtHost* h) { h->transform()->parent()->game_object()->set_active(false); }, false},
        {"component destroyed", [](App& a, RtHost* h) { a.destroy(h); }, false},
        {"object destroyed at once", [](App& a, RtHost* h) { a.destroy_immediate(h->game_object()); }, false},
        {"parent destroyed", [](App& a, RtHost* h) { a.destroy(h->transform()->parent()->game_object()); }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        App app(quiet());
        GameObject* parent = app.create_object("P");
        // The extra parent lets some rows act from above, showing that deactivating or destroying
        // a parent reaches the routines of its children.
        auto* h = app.create_object("H", parent->transform())->add_component<RtHost>();
        RoutineHandle r = h->start_routine(h->forever());
        app.step();
        k.act(app, h);
        // destroy() takes effect during a step, not at the call, so this step lets it finish. The
        // surviving row also ticks here; clearing the log next leaves exactly 3 ticks for the 3
        // frames that follow.
        app.step();
        g_log.clear();
        app.run_frames(3);
        EXPECT_EQ(r.is_running(), k.survives);
        EXPECT_EQ(g_log.size(), k.survives ? 3u : 0u);
    }
    // Reactivation does not bring a routine back, and an inactive owner cannot start one.
    App app(quiet());
    auto* h = app.create_object("H")->add_component<RtHost>();
    RoutineHandle r = h->start_routine(h->forever());
    h->game_object()->set_active(false);
    h->game_object()->set_active(true);
    EXPECT_FALSE(r.is_running());
    h->game_object()->set_active(false);
    log_capture::clear();
    // An inactive owner gives back an unset handle and a log message, unlike a stopped routine,
    // whose handle stays set.
    EXPECT_FALSE(h->start_routine(h->forever()));
    EXPECT_TRUE(log_capture::contains("inactive"));
}

TEST(EngineRoutines, ARoutineThatDeactivatesItsOwnObjectRunsOnlyToItsNextWait) {
    App app(quiet());
    auto* h = app.create_object("H")->add_component<RtHost>();
    g_log.clear();
    RoutineHandle r = h->start_routine(h->switch_self_off());
    // The object went inactive during the first run, so the routine has already ended by the time
    // start_routine returns.
    EXPECT_FALSE(r.is_running());
    // Active again, so the missing "never" shows that the routine was ended and not just held.
    h->game_object()->set_active(true);
    app.run_frames(3);
    EXPECT_EQ(g_log, (Lines{"before", "same run goes on"}));
}

TEST(EngineRoutines, ARoutineLivesWithTheComponentItWasStartedOn) {
    App app(quiet());
    auto* hub = app.create_object("Hub")->add_component<RtHost>();
    auto* caller = app.create_object("Caller")->add_component<RtHost>();
    // The body belongs to caller, but hub owns the routine, and only hub's end stops it. forever()
    // uses no member of its object, so it can go on after caller is destroyed; a body that read
    // fields could not.
    RoutineHandle r = hub->start_routine(caller->forever());
    app.destroy(caller->game_object());
    app.run_frames(3);
    EXPECT_TRUE(r.is_running());
    app.destroy(hub);
    app.step();
    EXPECT_FALSE(r.is_running());
}

TEST(EngineRoutines, StartedByNameWithOneArgumentOrNone) {
    App app(quiet());
    auto* h = app.create_object("H")->add_component<RtHost>();
    g_log.clear();
    RoutineHandle r = h->start_routine("Rt_warp", Arg(0.3f));
    EXPECT_EQ(g_log, (Lines{"warp 0.3"}));
    // 0.3 s is 18 frames. The step after it leaves room for a wait that falls due a frame later
    // through rounding.
    app.run_game_seconds(0.3f);
    app.step();
    EXPECT_EQ(g_log.back(), "warped");
    EXPECT_FALSE(r.is_running());

    g_log.clear();
    h->start_routine("Rt_warp", Arg(1));  // a whole number stands for a fraction
    EXPECT_EQ(g_log, (Lines{"warp 1"}));
    h->start_routine("Rt_plain");
    EXPECT_EQ(g_log.back(), "begin");

    struct Bad {
        const char* name;
        Arg arg;
    };
    // In order: a name that is not bound, an operation that returns no routine, a text where a
    // number is needed, and a needed argument left out.
    const Bad bad[] = {{"Rt_missing", Arg()}, {"Rt_tick", Arg()}, {"Rt_warp", Arg("text")}, {"Rt_warp", Arg()}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        log_capture::clear();
        EXPECT_FALSE(h->start_routine(b.name, b.arg));
        EXPECT_TRUE(log_capture::contains(std::string("Routine '") + b.name + "'"));
    }
}

TEST(EngineRoutines, ANestedRoutineRunsInsideItsParentAndStopsWithIt) {
    App app(quiet());
    auto* h = app.create_object("H")->add_component<RtHost>();
    g_log.clear();
    RoutineHandle r = h->start_routine(h->parent_of_nested());
    EXPECT_EQ(g_log, (Lines{"parent begins", "child begins"}));
    app.run_frames(3);
    // Frame 1 uses up the child's first wait. In frame 2 the child ends, and the rest of the
    // parent runs without another wait.
    EXPECT_EQ(g_log, (Lines{"parent begins", "child begins", "child ends", "parent continues frame 2",
                            "second child begins", "second child ends", "parent ends"}));
    EXPECT_FALSE(r.is_running());

    g_log.clear();
    r = h->start_routine(h->parent_of_nested());
    h->stop_routine(r);
    app.run_frames(3);
    EXPECT_EQ(g_log, (Lines{"parent begins", "child begins"})) << "stopping the parent stops the child it awaits";
}

TEST(EngineRoutines, ARoutineAwaitsAnotherStartedOnItsOwn) {
    App app(quiet());
    auto* h = app.create_object("H")->add_component<RtHost>();
    auto* other = app.create_object("O")->add_component<RtHost>();
    g_log.clear();
    RoutineHandle worker = other->start_routine(other->child("worker", 3));
    // The handle is copied into the coroutine, so assigning a new routine to worker later does not
    // change what a waiter awaits. The lambda is a named local because its closure must outlive
    // the coroutines made from it.
    auto waiter = [&](RoutineHandle w) -> Routine {
        co_await wait_routine(w);
        note("waiter resumes frame " + std::to_string(Time::frame_count()));
    };
    RoutineHandle r = h->start_routine(waiter(worker));
    app.run_frames(6);
    // An ASSERT, because the lines below index the log. Entry 0 is "worker begins"; the worker's
    // three waits end in frame 3, and the waiter resumes in that same frame.
    ASSERT_EQ(g_log.size(), 3u);
    EXPECT_EQ(g_log[1], "worker ends");
    EXPECT_EQ(g_log[2], "waiter resumes frame 3");
    EXPECT_FALSE(r.is_running());

    // A stopped routine counts as ended; one that already ended does not hold up the waiter.
    g_log.clear();
    worker = other->start_routine(other->forever());
    r = h->start_routine(waiter(worker));
    other->stop_routine(worker);
    app.step();
    app.step();
    EXPECT_FALSE(r.is_running());
    // worker still refers to the stopped routine, so the waiter runs to its end inside
    // start_routine.
    RoutineHandle done = h->start_routine(waiter(worker));
    EXPECT_FALSE(done.is_running()) << "nothing to wait for: no wait at all";
}

// --- delayed calls -------------------------------------------------------------------------------

TEST(EngineInvoke, DelayedAndRepeatingCallsByNameInGameTime) {
    App app(quiet());
    auto* h = app.create_object("H")->add_component<RtHost>();
    h->invoke("Rt_tick", 0.5f);
    EXPECT_TRUE(h->is_invoking("Rt_tick"));
    EXPECT_TRUE(h->is_invoking());
    // 0.45 s is short of the 0.5 s delay; the 0.1 s added below passes it. A single call then
    // drops off the list and is_invoking turns false.
    app.run_game_seconds(0.45f);
    EXPECT_EQ(h->ticks, 0);
    app.run_game_seconds(0.1f);
    EXPECT_EQ(h->ticks, 1);
    EXPECT_FALSE(h->is_invoking("Rt_tick"));

    // First due after 1 s, then each 0.25 s. At 1.01 s only the first has run, which takes ticks
    // from 1 to 2.
    h->invoke_repeating("Rt_tick", 1.0f, 0.25f);
    app.run_game_seconds(1.01f);
    EXPECT_EQ(h->ticks, 2);
    app.set_time_scale(0);
    app.run_frames(100);
    EXPECT_EQ(h->ticks, 2) << "a paused game holds delayed calls";
    app.set_time_scale(1);
    // Game time since the invoke is now about 1.61 s: the calls due at 1.25 and 1.5 have run, the
    // one at 1.75 has not.
    app.run_game_seconds(0.6f);
    EXPECT_EQ(h->ticks, 4);
    h->cancel_invoke("Rt_tick");
    EXPECT_FALSE(h->is_invoking());
    app.run_game_seconds(1);
    EXPECT_EQ(h->ticks, 4);

    h->invoke("Rt_tick", 0.1f);
    h->invoke("Rt_tick", 0.2f);
    // Without a name it drops both pending calls.
    h->cancel_invoke();
    app.run_game_seconds(1);
    EXPECT_EQ(h->ticks, 4);

    // Times that are not numbers are reported and fall back to the next frame, once.
    log_capture::clear();
    h->invoke("Rt_tick", kNaN);
    h->invoke_repeating("Rt_tick", 0, kNaN);
    app.run_frames(5);
    // One tick from each of the two calls, 4 + 2. The repeating one does not repeat, since its
    // interval is no number.
    EXPECT_EQ(h->ticks, 6);
    EXPECT_FALSE(h->is_invoking());
    EXPECT_EQ(log_capture::count("is not a number"), 2);
}

TEST(EngineInvoke, CallsEndWithTheirOwnerAndBadNamesAreReported) {
    App app(quiet());
    auto* h = app.create_object("H")->add_component<RtHost>();
    auto* g = app.create_object("G")->add_component<RtHost>();
    g->invoke_repeating("Rt_tick", 0, 0.1f);
    Ref<RtHost> gone(h);
    h->invoke_repeating("Rt_tick", 0, 0.1f);
    app.destroy(h);
    app.run_game_seconds(1);
    EXPECT_FALSE(gone);
    // About ten calls fit into 1 s at 0.1 s apart; the bound leaves room for rounding to whole
    // frames. It also shows that destroying h leaves g's calls alone.
    EXPECT_GE(g->ticks, 9);

    log_capture::clear();
    g->invoke("Rt_no_such_operation", 0);
    g->invoke("Rt_take", 0);  // takes an argument: cannot be called by a delayed call
    app.step();
    app.step();
    // Still two after two steps, so a refused call is reported once and not tried again.
    EXPECT_EQ(log_capture::count("Invoke: RtHost has no operation"), 2);
    EXPECT_FALSE(g->is_invoking("Rt_take"));

    // A delayed call of an operation that returns a routine starts it.
    g_log.clear();
    g->invoke("Rt_plain", 0);
    app.step();
    // The call fires in this step and runs the routine up to its first wait; its end would need
    // another frame.
    EXPECT_EQ(g_log, (Lines{"begin"}));
}

}  // namespace
