// The class registry and binding: every field kind through JSON, the strict errors, operations by
// name, inheritance, scene events, and static resets between Apps.
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "tests/platform/engine/test_util.hpp"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace qn;

namespace {

// Reads, writes and calls components by name, the way scene data does. A class's static bind lists
// its fields and operations, the registry keeps them as a ClassInfo, and the tests go through
// find_field() with JSON or find_op() with arguments. Many of them build a Fixture: a fresh App, a
// "Target" object carrying BdAll with its range of field kinds, a "Plain" object without it, and a
// resolver that turns {"ref": path} into an object. Operations leave a line in the shared g_log,
// so a test clears it before the calls it checks.
struct BdPrice {
    int amount = 0;
    std::string label;
    static void bind(RecordBinder<BdPrice>& b) { b.field("amount", &BdPrice::amount).field("label", &BdPrice::label); }
};
// Nests a record and a list of records, so conversion has to recurse and an error has to carry a
// path such as extras[0].amount.
struct BdShelf {
    BdPrice price;
    std::vector<BdPrice> extras;
    static void bind(RecordBinder<BdShelf>& b) { b.field("price", &BdShelf::price).field("extras", &BdShelf::extras); }
};
// Travels through JSON as its number: Walk is 0, Ride 1 and Drive 2.
enum class BdMode { Walk, Ride, Drive };

// The strings given to bind are the names that JSON and scene events use; the tests reach the
// members through them. Defaults are mostly zero or empty, so a value that was really written
// stands out.
struct BdAll : Component {
    static void bind(Binder<BdAll>& b) {
        b.field("flag", &BdAll::flag)
            .field("count", &BdAll::count)
            .field("speed", &BdAll::speed)
            .field("title", &BdAll::title)
            .field("size", &BdAll::size)
            .field("spot", &BdAll::spot)
            .field("box", &BdAll::box)
            .field("turn", &BdAll::turn)
            .field("tint", &BdAll::tint)
            .field("mode", &BdAll::mode)
            .field("target", &BdAll::target)
            .field("peer", &BdAll::peer)
            .field("ints", &BdAll::ints)
            .field("triple", &BdAll::triple)
            .field("shelf", &BdAll::shelf)
            .field("prices", &BdAll::prices)
            .field("targets", &BdAll::targets)
            .field("on_click", &BdAll::on_click);
        // Has no storage of its own: writing 10 stores 5 in count, and reading doubles it again.
        // An odd number does not survive the trip, since 5 stores 2 and reads back as 4.
        b.property<int>("doubled", [](const BdAll& a) { return a.count * 2; },
                        [](BdAll& a, int v) { a.count = v / 2; });
        // With no setter given, a write is refused with a FieldError.
        b.property<int>("read_only", [](const BdAll& a) { return a.count; });
        b.op("Bd_ping", &BdAll::Bd_ping);
        b.op("Bd_scale", &BdAll::Bd_scale);
        b.op("Bd_pair", &BdAll::Bd_pair);
    }
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string title;
    Vec2 size{0, 0};
    Vec3 spot{0, 0, 0};
    Vec4 box{0, 0, 0, 0};
    Quat turn{1, 0, 0, 0};
    Color tint{0, 0, 0, 0};
    BdMode mode = BdMode::Walk;
    Ref<GameObject> target;
    // JSON names the object that carries the component, and the component is then picked from it
    // by the type of this field.
    Ref<BdAll> peer;
    std::vector<int> ints;
    std::array<float, 3> triple{};
    BdShelf shelf;
    std::vector<BdPrice> prices;
    std::vector<Ref<GameObject>> targets;
    SceneEvent on_click;

    void Bd_ping(int v) { g_log.push_back(object_name() + " ping " + std::to_string(v)); }
    void Bd_scale(float f) { speed *= f; }
    void Bd_pair(int a, const std::string& b) { g_log.push_back(std::to_string(a) + b); }
};

// Has no bind of its own and is not registered here. It gives the wrong-type cases an object
// without a BdAll and shows the name an unlisted class gets.
struct BdPlain : Component {};

// Resolves {"ref": "/path"} through the App, as the scene loader will.
struct PathResolver : RefResolver {
    App& app;
    explicit PathResolver(App& a) : app(a) {}
    // A path that leads nowhere throws instead of giving null, so a mistyped reference fails
    // loudly and is not taken for an empty one. An intended empty reference is written as JSON
    // null.
    Object* resolve(const Json& v) override {
        if (v.contains("ref") && v["ref"].is_string()) {
            if (GameObject* go = app.find_by_path(v["ref"].get<std::string>())) return go;
            throw FieldError("reference " + v.dump() + " names no object");
        }
        throw FieldError("no assets here");
    }
};

// Numbers within a tolerance, everything else equal.
bool json_near(const Json& a, const Json& b) {
    // Comes before the type check because JSON keeps 3 and 3.0 as different number types, and they
    // must count as equal here.
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>()) < 1e-4;
    if (a.type() != b.type() || a.size() != b.size()) return false;
    if (a.is_array()) {
        for (size_t i = 0; i < a.size(); ++i)
            if (!json_near(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object()) {
        // Looking for a's keys in b is enough: the sizes are already known to match, so b can have
        // no key that a lacks.
        for (auto it = a.begin(); it != a.end(); ++it)
            if (!b.contains(it.key()) || !json_near(it.value(), b[it.key()])) return false;
        return true;
    }
    return a == b;
}

// A plain struct rather than a test fixture class, so that a table-driven test can build a new one
// for each case.
struct Fixture {
    App app{quiet()};
    // Stores a reference to app, so it is declared after it: members are built in this order and
    // destroyed in reverse.
    PathResolver resolver{app};
    GameObject* target;
    BdAll* all;
    Fixture() {
        // Runs again for each Fixture in the process, which is harmless because registering the
        // same class under the same name changes nothing.
        ClassRegistry::instance().add<BdAll>("BdAll");
        target = app.create_object("Target");
        all = target->add_component<BdAll>();
        app.create_object("Plain")->add_component<BdPlain>();
    }
    const FieldInfo& field(const char* name) {
        const FieldInfo* f = all->class_info()->find_field(name);
        // An unknown name gives a null field. Throwing names the misspelt field instead of
        // dereferencing null below.
        if (!f) throw std::runtime_error(std::string("no field ") + name);
        return *f;
    }
    void set(const char* name, const Json& j) { field(name).set(static_cast<Component*>(all), j, &resolver); }
    Json get(const char* name) { return field(name).get(static_cast<const Component*>(all)); }
};

TEST(EngineBinding, EveryFieldKindRoundTripsThroughJson) {
    // in is what is written and out is what reading must give back. They differ where several
    // spellings end in one output form.
    struct Case {
        const char* field;
        Json in;
        Json out;
    };
    // Some outputs need working out. A quaternion with y and w of 0.7071 is a turn of 2 *
    // asin(0.7071) = 90 degrees about y, so it reads back as [0, 90, 0]. In "#FF000080" the last
    // byte is 0x80 = 128, giving alpha 128/255. A colour given without alpha gets alpha 1,
    // although the field started at 0. -2147483648 is the lowest 32-bit int, so the bound itself
    // is accepted.
    const Case cases[] = {
        {"flag", true, true},
        {"count", -2147483648LL, -2147483648LL},
        {"speed", 2.5, 2.5},
        {"speed", 3, 3.0},  // a whole number is a fine float
        {"title", "Pizza", "Pizza"},
        {"size", Json::array({1, 2}), Json::array({1, 2})},
        {"size", Json{{"y", 4}}, Json::array({0, 4})},
        {"spot", Json::array({1, 2, 3}), Json::array({1, 2, 3})},
        {"box", Json::array({1, 2, 3, 4}), Json::array({1, 2, 3, 4})},
        {"turn", Json::array({0, 90, 0}), Json::array({0, 90, 0})},
        {"turn", Json{{"x", 0}, {"y", 0.70710678}, {"z", 0}, {"w", 0.70710678}}, Json::array({0, 90, 0})},
        {"turn", Json{{"x", 0}, {"y", 2}, {"z", 0}, {"w", 2}}, Json::array({0, 90, 0})},  // normalised
        {"tint", Json::array({1, 0, 0}), Json::array({1, 0, 0, 1})},
        {"tint", "#FF000080", Json::array({1, 0, 0, 128 / 255.0})},
        {"tint", Json{{"g", 0.5}}, Json::array({0, 0.5, 0, 1})},
        {"mode", 2, 2},
        {"target", Json{{"ref", "/Target"}}, Json{{"ref", "/Target"}}},
        {"target", nullptr, nullptr},
        {"peer", Json{{"ref", "/Target"}}, Json{{"ref", "/Target"}, {"component", "BdAll"}}},
        {"peer", Json{{"ref", "/Target"}, {"component", "BdAll"}}, Json{{"ref", "/Target"}, {"component", "BdAll"}}},
        {"ints", Json::array({1, 2, 3}), Json::array({1, 2, 3})},
        {"triple", Json::array({1, 2.5, 3}), Json::array({1, 2.5, 3})},
        {"shelf", Json{{"price", {{"amount", 3}}}, {"extras", Json::array({Json{{"label", "x"}}})}},
         Json{{"price", {{"amount", 3}, {"label", ""}}}, {"extras", Json::array({Json{{"amount", 0}, {"label", "x"}}})}}},
        {"prices", Json::array(), Json::array()},
        {"targets", Json::array({Json{{"ref", "/Plain"}}, nullptr}), Json::array({Json{{"ref", "/Plain"}}, nullptr})},
        {"on_click", Json::array({Json{{"target", {{"ref", "/Target"}}}, {"op", "Bd_ping"}, {"arg", 3}}}),
         Json::array({Json{{"target", {{"ref", "/Target"}}}, {"op", "Bd_ping"}, {"arg", 3}}})},
        {"doubled", 10, 10},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.field << " = " << k.in.dump());
        // Each case starts from default values, so a value left by an earlier case cannot make a
        // later one pass.
        Fixture fx;
        ASSERT_NO_THROW(fx.set(k.field, k.in));
        // Compared with a tolerance because values pass through float, and rotations also through
        // a change of form.
        EXPECT_TRUE(json_near(fx.get(k.field), k.out)) << fx.get(k.field).dump();
    }
    Fixture fx;
    fx.set("doubled", 10);
    EXPECT_EQ(fx.all->count, 5) << "a property goes through its setter";
    fx.set("mode", 1);
    EXPECT_EQ(fx.all->mode, BdMode::Ride);
    fx.set("peer", Json{{"ref", "/Target"}});
    // The reference named the object, yet the field holds its BdAll component.
    EXPECT_EQ(fx.all->peer.get(), fx.all);
}

TEST(EngineBinding, ValuesThatDoNotFitAreRefusedWithWhereAndWhy) {
    // why is a fragment of the message. where is the path from the field down to the bad value,
    // and is empty when the field's own value is at fault.
    struct Case {
        const char* field;
        Json in;
        const char* why;
        const char* where;
    };
    // The large numbers sit just outside what a careless conversion would catch:
    // 18446744073709551615 is 2^64 - 1, which becomes -1 if read as signed and would then look
    // like a valid int, and 1e39 is above the largest float, about 3.4e38.
    const Case cases[] = {
        {"count", 2.5, "expected an int", ""},
        {"count", "5", "expected an int", ""},
        {"count", 3000000000LL, "int out of range", ""},
        {"count", -3000000000LL, "int out of range", ""},
        {"count", 18446744073709551615ULL, "int out of range", ""},
        {"flag", 1, "expected a bool", ""},
        {"speed", "fast", "expected a number", ""},
        {"speed", 1e39, "float out of range", ""},
        {"title", 5, "expected a string", ""},
        {"spot", Json::array({1, 2}), "expected a vector3 of 3 numbers", ""},
        {"spot", Json{{"w", 1}}, "bad vector3 member 'w'", ""},
        {"spot", Json::array({1, 1e39, 3}), "out of range", ""},
        {"turn", Json{{"x", 0}, {"y", 0}, {"z", 0}, {"w", 0}}, "zero length", ""},
        {"tint", "#GG0000", "expected a colour", ""},
        {"mode", 1.5, "expected an int", ""},
        {"target", 5, "expected a reference", ""},
        {"target", Json{{"ref", "/Nowhere"}}, "names no object", ""},
        {"peer", Json{{"ref", "/Plain"}}, "resolves to nothing of the expected type", ""},
        {"peer", Json{{"ref", "/Target"}, {"component", "NoSuchClass"}}, "unknown component type 'NoSuchClass'", ""},
        {"ints", Json::array({1, 2.5}), "expected an int", "[1]"},
        {"triple", Json::array({1, 2}), "expected a list of 3", ""},
        {"shelf", Json{{"price", {{"amont", 3}}}}, "unknown field", "price.amont"},
        {"shelf", Json{{"extras", Json::array({Json{{"amount", 2.5}}})}}, "expected an int", "extras[0].amount"},
        {"prices", Json{{"amount", 1}}, "expected a list", ""},
        {"on_click", Json::array({Json{{"target", {{"ref", "/Target"}}}, {"op", "Nope"}}}),
         "binds operation 'Nope'", "[0]"},
        {"on_click", Json::array({Json{{"target", {{"ref", "/Target"}}}, {"op", "Bd_ping"}, {"extra", 1}}}),
         "unknown key 'extra'", "[0]"},
        {"read_only", 5, "read-only", "read_only"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.field << " = " << k.in.dump());
        Fixture fx;
        // Differs from the default 0, so both a write that went through and a reset to the default
        // would show up in the check below.
        fx.all->count = 7;
        try {
            fx.set(k.field, k.in);
            // Reached when set() returns without throwing. An exception of another type is not
            // caught here and fails the test by itself.
            ADD_FAILURE() << "accepted";
        } catch (const FieldError& e) {
            EXPECT_NE(std::string(e.what()).find(k.why), std::string::npos) << e.what();
            EXPECT_EQ(e.where, k.where);
        }
        EXPECT_EQ(fx.all->count, 7) << "a refused value leaves the field as it was";
    }
}

TEST(EngineBinding, OperationsAreCallableByNameWithTheirParameters) {
    Fixture fx;
    const ClassInfo& info = *fx.all->class_info();
    const OpInfo* ping = info.find_op("Bd_ping");
    ASSERT_NE(ping, nullptr);
    EXPECT_EQ(ping->arity, 1);
    EXPECT_EQ(ping->param_kind, ArgKind::Int);
    EXPECT_FALSE(ping->returns_routine);
    g_log.clear();
    const Arg five(5);
    // Arguments are passed as a span over Arg values that the caller owns; here it covers the
    // single local.
    ping->call(fx.all, std::span<const Arg>(&five, 1));
    EXPECT_EQ(g_log, (std::vector<std::string>{"Target ping 5"}));

    // Scripts and scene events may pass a whole number for a fraction; messages may not.
    const OpInfo* scale = info.find_op("Bd_scale");
    const Arg two(2);
    // The last argument says whether a whole number may stand in for a fraction. The same int 2 is
    // accepted for the float parameter with true and refused with false.
    EXPECT_TRUE(scale->accepts(std::span<const Arg>(&two, 1), true));
    EXPECT_FALSE(scale->accepts(std::span<const Arg>(&two, 1), false));
    fx.all->speed = 1.5f;
    scale->call(fx.all, std::span<const Arg>(&two, 1));
    EXPECT_FLOAT_EQ(fx.all->speed, 3.0f);

    const Arg pair[] = {Arg(4), Arg("ever")};
    const OpInfo* two_params = info.find_op("Bd_pair");
    EXPECT_TRUE(two_params->accepts(pair, false));
    two_params->call(fx.all, pair);
    EXPECT_EQ(g_log.back(), "4ever");
    // The message reaches no receiver and returns 0, although the same operation was just called
    // directly with two arguments.
    EXPECT_EQ(fx.target->send_message("Bd_pair", Arg(4), SendMode::Optional), 0) << "a message carries one argument";
    EXPECT_EQ(info.find_op("Bd_unknown"), nullptr);
}

TEST(EngineBinding, SceneEventsCallTheirTargetsAndListeners) {
    Fixture fx;
    GameObject* hidden = fx.app.create_object("Hidden");
    hidden->add_component<BdAll>();
    hidden->set_active(false);
    // The two entries differ in both optional keys. The first leaves out the component and fixes
    // its argument at 3; the second names the component and fixes none, so it receives the 9
    // passed to invoke.
    fx.set("on_click", Json::array({Json{{"target", {{"ref", "/Target"}}}, {"op", "Bd_ping"}, {"arg", 3}},
                                    Json{{"target", {{"ref", "/Hidden"}}}, {"component", "BdAll"}, {"op", "Bd_ping"}}}));
    int heard = -1;
    // Listeners added in code run besides the calls from data, and get the event's own value
    // rather than a call's fixed argument.
    fx.all->on_click.add_listener([&](const Arg& a) { heard = a.as_int(); });
    g_log.clear();
    fx.all->on_click.invoke(Arg(9));
    EXPECT_EQ(g_log, (std::vector<std::string>{"Target ping 3", "Hidden ping 9"}))
        << "a fixed argument wins; without one the event's value goes; inactive targets are called";
    EXPECT_EQ(heard, 9);

    log_capture::clear();
    // Destroyed at once, so the event still holds its entry for this object when it is invoked
    // next.
    fx.app.destroy_immediate(hidden);
    fx.all->on_click.invoke(Arg(1));
    EXPECT_TRUE(log_capture::contains("Scene event: the target of 'Bd_ping' is gone"));
    // The last line was "Hidden ping 9" before this invoke, so finding Target's line at the end
    // proves that its call ran again.
    EXPECT_EQ(g_log.back(), "Target ping 3") << "the other calls still run";
}

TEST(EngineBinding, ASceneEventShowsAndHidesAnObjectItself) {
    Fixture fx;
    GameObject* panel = fx.app.create_object("Panel");
    panel->set_active(false);
    // "GameObject" as the component means the object itself instead of one of its components; the
    // operation then switches it on or off.
    fx.set("on_click", Json::array({Json{{"target", {{"ref", "/Panel"}}}, {"component", "GameObject"}, {"op", "SetActive"},
                                         {"arg", true}}}));
    fx.all->on_click.invoke();
    EXPECT_TRUE(panel->active_self());
    // An operation that an object does not take is refused when the data is read, before the event
    // can ever be invoked.
    EXPECT_THROW(fx.set("on_click", Json::array({Json{{"target", {{"ref", "/Panel"}}}, {"component", "GameObject"},
                                                      {"op", "Destroy"}}})),
                 FieldError);
    // Assigning the calls directly skips the checks made while reading JSON, so invoke has to
    // refuse the operation itself. It logs and leaves the panel alone instead of throwing.
    fx.all->on_click.calls = {SceneEventCall{panel, "GameObject", "Destroy", std::nullopt}};  // made in code
    log_capture::clear();
    fx.all->on_click.invoke();
    EXPECT_TRUE(log_capture::contains("an object takes only 'SetActive' with a flag"));
    EXPECT_TRUE(panel->active_self());
}

// Leaves its object when pinged, before the other receiver of the same call.
struct BdQuitter : Component {
    static void bind(Binder<BdQuitter>& b) { b.op("Bd_ping", &BdQuitter::Bd_ping); }
    void Bd_ping(int) {
        g_log.push_back("quitter");
        // The last statement, so nothing of this component is used once it has been removed from
        // its object.
        game_object()->app().destroy_immediate(this);
    }
};

TEST(EngineBinding, ASceneEventReachesEveryReceiverWhenOneRemovesItself) {
    Fixture fx;
    GameObject* go = fx.app.create_object("Pair");
    // The quitter is added first, so its removal shifts the component list while the event is
    // still going through it. A walk by plain index would then skip the BdAll behind it.
    go->add_component<BdQuitter>();
    go->add_component<BdAll>();
    SceneEvent ev;
    // Reads a free-standing event through the codec, with no field or owning component involved.
    Codec<SceneEvent>::read(ev, Json::array({Json{{"target", {{"ref", "/Pair"}}}, {"op", "Bd_ping"}, {"arg", 1}}}),
                            &fx.resolver);
    g_log.clear();
    ev.invoke();
    EXPECT_EQ(g_log, (std::vector<std::string>{"quitter", "Pair ping 1"}));
}

struct BdBase : Component {
    static void bind(Binder<BdBase>& b) {
        b.field("base_value", &BdBase::base_value);
        b.op("Bd_who", &BdBase::Bd_who);
        b.op("Bd_base_only", &BdBase::Bd_base_only);
    }
    int base_value = 0;
    void Bd_who() { g_log.push_back("base"); }
    void Bd_base_only() { g_log.push_back("base only"); }
};
struct BdDerived : BdBase {
    static void bind(Binder<BdDerived>& b) {
        // Brings in the base's entries, which are not picked up without this call. The Bd_who
        // bound below then takes the place of the inherited one.
        b.inherit<BdBase>();
        b.field("derived_value", &BdDerived::derived_value);
        // The bound name decides what is replaced, not the C++ name: Bd_who_derived answers to
        // "Bd_who" although the base's function is not virtual.
        b.op("Bd_who", &BdDerived::Bd_who_derived);
    }
    int derived_value = 0;
    void Bd_who_derived() { g_log.push_back("derived"); }
};

TEST(EngineBinding, ADerivedClassInheritsItsBasesFieldsAndOperations) {
    App app(quiet());
    // Just the derived class is registered; the base's entries reach it through inherit.
    ClassRegistry::instance().add<BdDerived>("BdDerived");
    GameObject* go = app.create_object("D");
    auto* d = go->add_component<BdDerived>();
    const ClassInfo& info = *d->class_info();
    ASSERT_NE(info.find_field("base_value"), nullptr);
    // No resolver is needed because an int holds no reference.
    info.find_field("base_value")->set(static_cast<Component*>(d), 4, nullptr);
    EXPECT_EQ(d->base_value, 4);
    g_log.clear();
    go->send_message("Bd_who");
    go->send_message("Bd_base_only");
    EXPECT_EQ(g_log, (std::vector<std::string>{"derived", "base only"}));
    // A lookup by base type also finds a component of a derived class.
    EXPECT_EQ(go->get_component<BdBase>(), d);
}

// Its statics outlive any App, so without the reset given in bind the counts of one App would leak
// into the next.
struct BdShared : Component {
    static inline int instances = 0;
    static inline std::string last_name;
    static void bind(Binder<BdShared>& b) {
        b.static_reset([] {
            instances = 0;
            last_name.clear();
        });
    }
    void Awake() override {
        ++instances;
        last_name = object_name();
    }
};

TEST(EngineBinding, StaticStateIsResetForEveryFreshApp) {
    ClassRegistry::instance().add<BdShared>("BdShared");
    {
        App app(quiet());
        app.create_object("One")->add_component<BdShared>();
        app.create_object("Two")->add_component<BdShared>();
        EXPECT_EQ(BdShared::instances, 2);
        EXPECT_EQ(BdShared::last_name, "Two");
    }
    // The first App is gone by now and left the values 2 and "Two". They are back to their
    // defaults before any object exists in this App.
    App next(quiet());
    EXPECT_EQ(BdShared::instances, 0);
    EXPECT_EQ(BdShared::last_name, "");
}

// The pure virtual function means it can be described by the registry but not constructed.
struct BdAbstract : Component {
    virtual void must() = 0;
};
struct BdRenamed : Component {};
// Claims a name that BdRenamed already holds.
struct BdClash : Component {};

TEST(EngineRegistry, ClassesByNameAndTheEngineList) {
    App app(quiet());
    register_platform_classes();
    const ClassInfo* t = ClassRegistry::instance().find("Transform");
    ASSERT_NE(t, nullptr);
    GameObject* go = app.create_object("G");
    // The built-in transform goes through the same named access as any other component, and the
    // write shows in its ordinary position().
    t->find_field("position")->set(static_cast<Component*>(go->transform()), Json::array({1, 2, 3}), nullptr);
    EXPECT_EQ(go->transform()->position(), Vec3(1, 2, 3));
    EXPECT_TRUE(json_near(t->find_field("localEulerAngles")->get(static_cast<const Component*>(go->transform())),
                          Json::array({0, 0, 0})));

    ClassInfo& renamed = ClassRegistry::instance().add<BdRenamed>("Bd_renamed_by_list");
    // Compares addresses: the second call returns the same ClassInfo, so references held by
    // callers stay good.
    EXPECT_EQ(&ClassRegistry::instance().add<BdRenamed>("Bd_renamed_by_list"), &renamed) << "registering again changes nothing";
    log_capture::clear();
    // One class under two names is a hard error: it is logged, it throws, and the refused name
    // cannot be looked up afterwards.
    EXPECT_THROW(ClassRegistry::instance().add<BdRenamed>("Other_name"), std::logic_error) << "a second name fails at once";
    EXPECT_TRUE(log_capture::contains("Component class 'Other_name' is already registered as 'Bd_renamed_by_list'"));
    EXPECT_EQ(ClassRegistry::instance().find("Other_name"), nullptr);
    EXPECT_EQ(ClassRegistry::instance().find("Bd_renamed_by_list"), &renamed);
    // Creates the component from its ClassInfo alone, with no type known at the call.
    Component* made = go->add_component(renamed);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(go->get_component<BdRenamed>(), nullptr);
    EXPECT_EQ(ClassRegistry::of<BdPlain>().name, "BdPlain") << "unlisted classes go by their own name";

    log_capture::clear();
    // A class that cannot be constructed gives null and a log line, so callers that create by
    // class have to check the result.
    EXPECT_EQ(go->add_component(ClassRegistry::of<BdAbstract>()), nullptr);
    EXPECT_TRUE(log_capture::contains("cannot be created"));
    // Two classes under one name are only logged, unlike one class under two names, which throws.
    // Lookup by that name keeps giving the first class.
    ClassRegistry::instance().add<BdClash>("Bd_renamed_by_list");
    EXPECT_TRUE(log_capture::contains("Two component classes registered as 'Bd_renamed_by_list'"));
    EXPECT_EQ(ClassRegistry::instance().find("Bd_renamed_by_list"), &renamed) << "the first keeps the name";
}

}  // namespace

// The accessor forms: a getter (data member or const function) with a setter (function or data member),
// a read-only getter, a class-level value, and a static function as an operation.
struct BdAccessors : Component {
    static inline int total = 0;
    static void bind(Binder<BdAccessors>& b) {
        // Mixes the forms: mass is read straight from the data member but written through the
        // clamping setter, while label goes through functions both ways and half has no setter.
        b.property("mass", &BdAccessors::mass_, &BdAccessors::set_mass)
            .property("label", &BdAccessors::label, &BdAccessors::set_label)
            .property("half", &BdAccessors::half)
            .shared("total", &total)
            .op("Bd_add_total", &BdAccessors::Bd_add_total)
            .op("Bd_total_seconds", &BdAccessors::Bd_total_seconds);
        b.static_reset([] { total = 0; });
    }
    float mass_ = 1;
    std::string label_;
    void set_mass(float m) { mass_ = m < 0 ? 0 : m; }
    const std::string& label() const { return label_; }
    void set_label(const std::string& s) { label_ = "[" + s + "]"; }
    float half() const { return mass_ / 2; }
    static void Bd_add_total(int n) { total += n; }
    // A coroutine because of its co_return, although it never waits, so its body is finished as
    // soon as it has been started.
    static Routine Bd_total_seconds(float s) {
        total = static_cast<int>(s);
        co_return;
    }
};

TEST(EngineBinding, AccessorsAndStaticFunctionsBindByMemberPointer) {
    App app(quiet());
    ClassRegistry::instance().add<BdAccessors>("BdAccessors");
    GameObject* go = app.create_object("A");
    auto* a = go->add_component<BdAccessors>();
    const ClassInfo& info = *a->class_info();
    auto* self = static_cast<Component*>(a);

    // -3 is clamped to 0 by set_mass. A write straight into the member would have left -3.
    info.find_field("mass")->set(self, -3, nullptr);
    EXPECT_EQ(a->mass_, 0) << "the setter runs";
    info.find_field("mass")->set(self, 4.0, nullptr);
    // Exact comparison works because 4 and its half, 2, have no rounding error as floats.
    EXPECT_EQ(info.find_field("mass")->get(self), 4.0);
    EXPECT_EQ(info.find_field("half")->get(self), 2.0);
    // The setter adds brackets, so reading "[x]" shows that the write did not bypass it.
    info.find_field("label")->set(self, "x", nullptr);
    EXPECT_EQ(info.find_field("label")->get(self), "[x]");
    try {
        info.find_field("half")->set(self, 1, nullptr);
        ADD_FAILURE() << "a getter alone is read-only";
    } catch (const FieldError& e) {
        EXPECT_STREQ(e.what(), "field is read-only");
        // For a read-only field the location is the field's own name, not empty as for a value of
        // the wrong kind.
        EXPECT_EQ(e.where, "half");
    }

    go->send_message("Bd_add_total", Arg(5));
    // The class-level value is read and written through an instance like any field, but lives in
    // the static member.
    EXPECT_EQ(info.find_field("total")->get(self), 5);
    info.find_field("total")->set(self, 9, nullptr);
    EXPECT_EQ(BdAccessors::total, 9);
    go->send_message("Bd_total_seconds", Arg(2.5f));
    // The cast to int cuts 2.5 down to 2. The value was 9 before, so the routine ran within
    // send_message, with no frame stepped.
    EXPECT_EQ(BdAccessors::total, 2);
    // A string does not fit the int parameter, so the component does not count as a receiver.
    EXPECT_EQ(go->send_message("Bd_add_total", Arg("five"), SendMode::Optional), 0) << "kinds still match";
}
