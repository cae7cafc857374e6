// Messages by name: receivers on the one object in component order, disabled components included,
// inactive objects skipped, required and optional modes, argument kinds, and receivers that send or
// destroy while the message is delivered.
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "tests/platform/engine/test_util.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qn;

namespace {

// Each test builds its own App, puts small components on objects and sends them an operation by
// name. The operations note lines in the shared g_log, so comparing it with a list of lines checks
// both who was reached and in what order. A class answers a name only if its static bind pairs
// that name with a member function; MsPlain has no bind and stands for a component that does not
// listen. The engine's own complaints are read from a second shared record, log_capture. Both
// records outlive an App, so they are cleared after the setup and just before the send being
// measured.
struct MsPlain : Component {};

// The general-purpose listener: the label tells instances apart in g_log, so one class can fill
// several places on an object and the log still shows which instance ran.
struct MsEcho : Component {
    static void bind(Binder<MsEcho>& b) {
        b.field("label", &MsEcho::label);
        // The string is what a send is matched against. The member's signature decides which
        // argument the operation accepts.
        b.op("Ms_hit", &MsEcho::Ms_hit);
        b.op("Ms_outer", &MsEcho::Ms_outer);
        b.op("Ms_inner", &MsEcho::Ms_inner);
        b.op("Ms_walk", &MsEcho::Ms_walk);
    }
    std::string label;
    void Ms_hit() { note(label); }
    void Ms_outer() {
        note(label + " outer begins");
        // The nested send goes to the whole object, this component included, so with two echoes
        // each outer call produces two inner lines between its begin and end lines.
        game_object()->send_message("Ms_inner");
        note(label + " outer ends");
    }
    void Ms_inner() { note(label + " inner"); }
    // A coroutine: the first line is noted during the send, the second after the wait. The label
    // is read through this again on resuming, so the routine must not outlive the component.
    Routine Ms_walk() {
        note(label + " walks");
        co_await next_frame();
        note(label + " walked");
    }
};

// Adds a labelled listener. The object owns the component, so the returned pointer is good only
// until the component or its object is destroyed.
MsEcho* echo(GameObject* go, std::string label, bool enabled = true) {
    auto* e = go->add_component<MsEcho>();
    e->label = std::move(label);
    e->set_enabled(enabled);
    return e;
}

TEST(EngineMessages, EveryReceiverOfTheObjectInComponentOrderDisabledOnesToo) {
    App app(quiet());
    GameObject* go = app.create_object("Target");
    GameObject* other = app.create_object("Other");
    echo(go, "first");
    // Sits between two listeners and must be passed over without being counted: four components
    // are added here, but the send returns 3.
    go->add_component<MsPlain>();
    echo(go, "second (disabled)", false);
    echo(go, "third");
    echo(other, "elsewhere");
    g_log.clear();
    EXPECT_EQ(go->send_message("Ms_hit"), 3);
    // Noted after the send returns. Its place at the end of the log shows that delivery is
    // finished by then, not queued for later.
    note("sender continues");
    EXPECT_EQ(g_log, (Lines{"first", "second (disabled)", "third", "sender continues"}));

    // The pre-interned name and a component's send reach the same receivers.
    g_log.clear();
    const MessageName hit("Ms_hit");
    EXPECT_EQ(go->send_message(hit), 3);
    go->get_component<MsPlain>()->send_message("Ms_hit");
    // Two sends to three receivers each: 2 x 3 = 6 lines.
    EXPECT_EQ(g_log.size(), 6u);

    // Past the few receivers a send keeps on the stack, the order holds all the same.
    GameObject* crowd = app.create_object("Crowd");
    Lines expected;
    // Labels run from r0 to r10. The full list is compared, so a wrong order fails even when the
    // count of 11 is right.
    for (int i = 0; i < 11; ++i) {
        echo(crowd, "r" + std::to_string(i));
        expected.push_back("r" + std::to_string(i));
    }
    g_log.clear();
    EXPECT_EQ(crowd->send_message("Ms_hit"), 11);
    EXPECT_EQ(g_log, expected);
}

TEST(EngineMessages, RequiredAndOptionalSendsToActiveAndInactiveTargets) {
    struct Case {
        const char* name;
        bool self_active, parent_active, has_receiver;
        SendMode mode;
        int received;
        bool error;
    };
    // The error column is true just where a Required send ends with nobody receiving. An inactive
    // object counts as having no receiver even though a listener sits on it.
    const Case cases[] = {
        {"answered", true, true, true, SendMode::Required, 1, false},
        {"no receiver, required", true, true, false, SendMode::Required, 0, true},
        {"no receiver, optional", true, true, false, SendMode::Optional, 0, false},
        {"inactive object, required", false, true, true, SendMode::Required, 0, true},
        {"inactive object, optional", false, true, true, SendMode::Optional, 0, false},
        {"inactive parent", true, false, true, SendMode::Optional, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        App app(quiet());
        GameObject* parent = app.create_object("Parent");
        GameObject* go = app.create_object("Target", parent->transform());
        if (k.has_receiver) echo(go, "got it");
        else go->add_component<MsPlain>();
        go->set_active(k.self_active);
        // The target's own flag and its parent's are set separately: in the last row the target's
        // flag stays on and the parent alone silences it.
        parent->set_active(k.parent_active);
        g_log.clear();
        log_capture::clear();
        // The mode is the third parameter, so an empty argument is passed to get to it.
        EXPECT_EQ(go->send_message("Ms_hit", {}, k.mode), k.received);
        EXPECT_EQ(g_log.size(), static_cast<size_t>(k.received));
        EXPECT_EQ(log_capture::contains("SendMessage Ms_hit has no receiver!"), k.error);
    }
    App app(quiet());
    GameObject* bound = app.create_object("Bound");
    echo(bound, "must not hear");
    g_log.clear();
    // 0 is also what find_message returns for an unknown name, so a failed lookup that is sent on
    // must reach nobody, even on an object with bound operations.
    EXPECT_EQ(bound->send_message(MessageId{0}, {}, SendMode::Optional), 0) << "id 0 names nothing";
    EXPECT_EQ(bound->get_component<MsEcho>()->class_info()->find_op(MessageId{0}), nullptr);
    EXPECT_TRUE(g_log.empty());
    log_capture::clear();
    // No mode is given, and the error that follows shows that a send is Required by default.
    app.create_object("Lonely")->send_message("Ms_never_bound_anywhere");
    EXPECT_TRUE(log_capture::contains("SendMessage Ms_never_bound_anywhere has no receiver!"));
    log_capture::clear();
    app.create_object("Quiet")->send_message("Ms_never_bound_anywhere", {}, SendMode::Optional);
    EXPECT_TRUE(log_capture::lines().empty());
}

TEST(EngineMessages, NamesAreInternedOnceAndABufferWithNewTextIsReadAfresh) {
    App app(quiet());
    GameObject* go = app.create_object("Reader");
    echo(go, "hit");
    // The same buffer, at the same address and of the same length, first naming a receiver, then not.
    std::string name = "Ms_hit";
    g_log.clear();
    // The view points into a buffer that is changed below. Remembering the id by address and
    // length alone would deliver the next send to the wrong name.
    EXPECT_EQ(go->send_message(std::string_view(name), {}, SendMode::Optional), 1);
    // Index 5 is the last letter, so the name becomes Ms_hiT. It finds no receiver, which also
    // shows that matching is case-sensitive.
    name[5] = 'T';
    EXPECT_EQ(go->send_message(std::string_view(name), {}, SendMode::Optional), 0);
    name[5] = 't';
    EXPECT_EQ(go->send_message(std::string_view(name), {}, SendMode::Optional), 1);
    EXPECT_EQ(g_log.size(), 2u);

    // Many names: each keeps its id through the table's growth, and its text stays where it was.
    const MessageId first = intern_message("Ms_many_0");
    // Held as a reference, not a copy, so reading it after the loop checks that the stored string
    // did not move while the table grew.
    const std::string& first_text = message_name(first);
    std::vector<MessageId> ids;
    // The first pass interns Ms_many_0 a second time and must get the same id back; the other 2999
    // names are new.
    for (int i = 0; i < 3000; ++i) ids.push_back(intern_message("Ms_many_" + std::to_string(i)));
    EXPECT_EQ(ids[0], first);
    EXPECT_EQ(first_text, "Ms_many_0");
    for (int i = 0; i < 3000; i += 7) {
        const std::string n = "Ms_many_" + std::to_string(i);
        EXPECT_EQ(find_message(n), ids[static_cast<size_t>(i)]);
        EXPECT_EQ(message_name(ids[static_cast<size_t>(i)]), n);
    }
    // The loop stopped at 2999, so this name was never interned and the lookup gives 0.
    EXPECT_EQ(find_message("Ms_many_3000"), 0u);
    EXPECT_EQ(find_message(""), 0u);
    EXPECT_EQ(find_message("M"), 0u);
}

// One operation per parameter kind; each records what it got.
struct MsKinds : Component {
    static void bind(Binder<MsKinds>& b) {
        b.op("K_none", &MsKinds::K_none);
        b.op("K_int", &MsKinds::K_int);
        b.op("K_float", &MsKinds::K_float);
        b.op("K_bool", &MsKinds::K_bool);
        b.op("K_string", &MsKinds::K_string);
        b.op("K_object", &MsKinds::K_object);
        b.op("K_transform", &MsKinds::K_transform);
        b.op("K_component", &MsKinds::K_component);
        b.op("K_any", &MsKinds::K_any);
    }
    void K_none() { note("none"); }
    void K_int(int v) { note("int " + std::to_string(v)); }
    void K_float(float v) { note("float " + to_text(v)); }
    void K_bool(bool v) { note(v ? "bool true" : "bool false"); }
    void K_string(const std::string& v) { note("string " + v); }
    // The pointer can be null: an object argument whose target has been destroyed arrives that
    // way, so it is tested before the name is read.
    void K_object(GameObject* v) { note("object " + (v ? v->name() : "none")); }
    void K_transform(Transform* v) { note("transform " + (v ? v->object_name() : "none")); }
    void K_component(MsEcho* v) { note("component " + (v ? v->label : "none")); }
    // Takes the Arg itself instead of a typed value, so it accepts whatever kind is sent and
    // reports which one it was.
    void K_any(Arg v) { note(std::string("any ") + arg_kind_name(v.kind())); }
};

// Sends each of 9 arguments to each of 9 operations, 81 sends in all. K_none and K_any accept all
// nine arguments (18), and the seven kinds from int to component each have one more taker, so 25
// are delivered and 56 refused.
TEST(EngineMessages, ATypedParameterTakesOnlyItsOwnKind) {
    App app(quiet());
    GameObject* go = app.create_object("Kinds");
    go->add_component<MsKinds>();
    GameObject* thing = app.create_object("Thing");
    MsEcho* e = echo(thing, "echo");
    // Derives from Component like MsEcho but is a different class, so K_component, which asks for
    // an MsEcho, must refuse it.
    MsPlain* plain = thing->add_component<MsPlain>();

    struct Sent {
        const char* name;
        Arg arg;
        const char* kind;  // the operation that takes it
        const char* got;
    };
    const Sent sent[] = {
        {"none", Arg(), "K_none", "none"},
        {"int", Arg(5), "K_int", "int 5"},
        {"float", Arg(2.5f), "K_float", "float 2.5"},
        {"bool", Arg(true), "K_bool", "bool true"},
        {"string", Arg("text"), "K_string", "string text"},
        {"object", Arg(thing), "K_object", "object Thing"},
        {"transform", Arg(thing->transform()), "K_transform", "transform Thing"},
        {"component", Arg(e), "K_component", "component echo"},
        {"component of another class", Arg(plain), "", ""},
    };
    const char* ops[] = {"K_none", "K_int", "K_float", "K_bool", "K_string", "K_object", "K_transform", "K_component", "K_any"};
    for (const Sent& s : sent) {
        for (const char* op : ops) {
            SCOPED_TRACE(testing::Message() << s.name << " to " << op);
            // The empty kind in the last row equals no operation name, leaving only K_none and
            // K_any to take that argument.
            const bool takes_it = std::string(op) == s.kind || std::string(op) == "K_none" || std::string(op) == "K_any";
            g_log.clear();
            log_capture::clear();
            EXPECT_EQ(go->send_message(op, s.arg, SendMode::Optional), takes_it ? 1 : 0);
            if (!takes_it) {
                EXPECT_TRUE(g_log.empty());
                EXPECT_TRUE(log_capture::contains("does not take")) << "a mismatch is an error even when optional";
            } else if (std::string(op) == "K_any") {
                EXPECT_EQ(g_log, (Lines{std::string("any ") + arg_kind_name(s.arg.kind())}));
            } else if (std::string(op) == "K_none") {
                EXPECT_EQ(g_log, (Lines{"none"})) << "a parameterless operation ignores the argument";
            } else {
                EXPECT_EQ(g_log, (Lines{s.got}));
            }
        }
    }
    // A mismatched required send reports the missing receiver too.
    log_capture::clear();
    // A float is not converted to int: the send fails with the mismatch error, and as nobody
    // received it, with the missing-receiver error as well.
    go->send_message("K_int", Arg(2.0f));
    EXPECT_TRUE(log_capture::contains("SendMessage K_int: MsKinds.K_int does not take float"));
    EXPECT_TRUE(log_capture::contains("SendMessage K_int has no receiver!"));
    // An object argument that has gone arrives as none.
    g_log.clear();
    Arg gone(app.create_object("Gone"));
    // The Arg was made while the object was alive and is sent after it has gone, so it has to
    // notice the loss by itself.
    app.destroy_immediate(gone.as_object());
    go->send_message("K_object", gone);
    EXPECT_EQ(g_log, (Lines{"object none"}));
}

// Receiver a runs to its end, nested send included, before b starts. That makes four lines for
// each outer call, eight in all; queued delivery would put the inner lines after both outer calls.
TEST(EngineMessages, ASendFromInsideAReceiverIsDeliveredAtOnce) {
    App app(quiet());
    GameObject* go = app.create_object("Nest");
    echo(go, "a");
    echo(go, "b");
    g_log.clear();
    go->send_message("Ms_outer");
    EXPECT_EQ(g_log, (Lines{"a outer begins", "a inner", "b inner", "a outer ends", "b outer begins", "a inner",
                            "b inner", "b outer ends"}));
}

// Destroys something when the message reaches it.
struct MsKiller : Component {
    // Bound under the same name as MsEcho's operation, so a single send runs through both classes
    // in component order.
    static void bind(Binder<MsKiller>& b) { b.op("Ms_hit", &MsKiller::Ms_hit); }
    enum What { TargetDeferred, TargetImmediate, SelfImmediate, NextImmediate, FirstImmediate } what = TargetDeferred;
    // The note and all reads of the object come before the destroy call. Nothing after the switch
    // touches this or the object, because in some cases they have just been destroyed.
    void Ms_hit() {
        note("killer");
        App& app = game_object()->app();
        auto& comps = game_object()->components();
        switch (what) {
            case TargetDeferred: app.destroy(game_object()); break;
            case TargetImmediate: app.destroy_immediate(game_object()); break;
            case SelfImmediate: app.destroy_immediate(this); break;
            case NextImmediate:
                // The size is read again on each pass, so the index stays within the list when the
                // destroy shortens it.
                for (size_t i = 0; i + 1 < comps.size(); ++i)
                    if (comps[i].get() == this) app.destroy_immediate(comps[i + 1].get());
                break;
            // Index 0 is already taken when the test adds its first component, so index 1 is the
            // echo labelled one, which has heard the message by now.
            case FirstImmediate: app.destroy_immediate(comps[1].get()); break;
        }
    }
};

TEST(EngineMessages, AReceiverThatDestroysTheTargetOrAComponent) {
    struct Case {
        const char* name;
        MsKiller::What what;
        Lines heard;
        bool object_left_after_frame;
    };
    // The components are one, killer, two, three. Destroying the target at once silences two and
    // three; removing the next receiver silences two but must not skip three. Removing an earlier
    // one moves the rest down a place, and two must still be heard.
    const Case cases[] = {
        {"target, at the end of the frame", MsKiller::TargetDeferred, {"one", "killer", "two", "three"}, false},
        {"target, at once", MsKiller::TargetImmediate, {"one", "killer"}, false},
        {"the receiver itself, at once", MsKiller::SelfImmediate, {"one", "killer", "two", "three"}, true},
        {"the next receiver, at once", MsKiller::NextImmediate, {"one", "killer", "three"}, true},
        {"an earlier receiver, at once", MsKiller::FirstImmediate, {"one", "killer", "two", "three"}, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        App app(quiet());
        GameObject* go = app.create_object("Doomed");
        // After the frame the raw pointer may point to a destroyed object, so survival is read
        // from this reference.
        Ref<GameObject> ref(go);
        echo(go, "one");
        go->add_component<MsKiller>()->what = k.what;
        echo(go, "two");
        echo(go, "three");
        g_log.clear();
        log_capture::clear();
        go->send_message("Ms_hit");
        EXPECT_EQ(g_log, k.heard);
        // The message was received before anything was destroyed, so losing the target midway must
        // not be reported as a missing receiver.
        EXPECT_FALSE(log_capture::contains("no receiver"));
        app.step();
        EXPECT_EQ(static_cast<bool>(ref), k.object_left_after_frame);
    }
}

TEST(EngineMessages, AnOperationReturningARoutineStartsItOnTheReceiver) {
    App app(quiet());
    GameObject* go = app.create_object("Walker");
    MsEcho* e = echo(go, "w");
    g_log.clear();
    go->send_message("Ms_walk");
    EXPECT_EQ(g_log, (Lines{"w walks"})) << "runs at once to its first wait";
    app.step();
    EXPECT_EQ(g_log, (Lines{"w walks", "w walked"}));
    g_log.clear();
    go->send_message("Ms_walk");
    // The routine is waiting for the next frame at this point. Destroying its component must
    // cancel it, or the step below would resume it and add the second line.
    app.destroy_immediate(e);
    app.step();
    EXPECT_EQ(g_log, (Lines{"w walks"})) << "the routine went with its receiver";
}

}  // namespace
