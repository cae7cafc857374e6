/*
 * Walks one component through its life in an app: creation, messages by name, the first frame, a
 * routine and destruction. Probe's life cycle methods, Ping and Walk add to g_events, and the test
 * mostly looks at the last entry, so the order of its steps matters. Awake and OnEnable come
 * inside add_component, while Start waits for the first step.
 */
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"

#include <gtest/gtest.h>

using namespace qn;

namespace {
std::vector<std::string> g_events;

struct Probe : Component {
    static void bind(Binder<Probe>& b) {
        b.field("value", &Probe::value);
        b.op("Ping", &Probe::Ping);
        b.op("Count", &Probe::Count);
        b.op("Walk", &Probe::Walk);
    }
    int value = 0;
    void Awake() override { g_events.push_back(object_name() + ".Awake"); }
    void OnEnable() override { g_events.push_back(object_name() + ".OnEnable"); }
    void Start() override { g_events.push_back(object_name() + ".Start"); }
    void Update() override { ++updates; }
    void OnDisable() override { g_events.push_back(object_name() + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(object_name() + ".OnDestroy"); }
    void Ping() { g_events.push_back(object_name() + ".Ping"); }
    // Adds instead of storing, so a message delivered twice would show as 10, not 5.
    void Count(int n) { value += n; }
    Routine Walk() {
        g_events.push_back("walk0");
        co_await wait_seconds(1);
        g_events.push_back("walk1");
    }
    int updates = 0;
};
}  // namespace

TEST(EngineSmoke, LifeCycleMessagesRoutines) {
    App app({.seed = 1, .echo_log = false});
    g_events.clear();
    ClassRegistry::instance().add<Probe>("Probe");
    GameObject* a = app.create_object("A");
    auto* p = a->add_component<Probe>();
    EXPECT_EQ(g_events, (std::vector<std::string>{"A.Awake", "A.OnEnable"}));
    a->send_message("Ping");
    a->send_message("Count", 5);
    EXPECT_EQ(p->value, 5);
    app.step();
    EXPECT_EQ(g_events.back(), "A.Start");
    EXPECT_EQ(p->updates, 1);
    p->start_routine("Walk");
    EXPECT_EQ(g_events.back(), "walk0");
    // Just over the 1 s wait in Walk, so rounding to whole frames cannot leave it pending.
    app.run_game_seconds(1.1f);
    EXPECT_EQ(g_events.back(), "walk1");
    Ref<Probe> r(p);
    app.destroy(a);
    // Destruction is put off to the next step: the reference holds until then and turns false
    // afterwards.
    EXPECT_TRUE(r);
    app.step();
    EXPECT_FALSE(r);
    EXPECT_EQ(g_events.back(), "A.OnDestroy");
    log_capture::clear();
    GameObject* b = app.create_object("B");
    // A message nobody handles is logged and does not stop the test.
    b->send_message("Nobody");
    EXPECT_TRUE(log_capture::contains("SendMessage Nobody has no receiver!"));
    EXPECT_NEAR(Time::time(), app.time(), 1e-6);
}
