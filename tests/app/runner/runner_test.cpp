/*
 * Checks a line-based script language in the order a script passes through it: splitting a line
 * into tokens, typing values, building commands, comparing results, and then running whole scripts
 * against a small live App. The first groups call the parser and comparison functions directly,
 * mostly from tables of cases. The last group uses a fixture that builds a camera hierarchy
 * carrying a probe component; scripts change the probe, and both the script's own expectations and
 * C++ checks read it back. Runs within one test share the App, so state left by one script is seen
 * by the next. A run ends as passed, failed or error, and the tests pin which problems give which.
 */
#include "app/runner/ScenarioRunner.hpp"
#include "app/runner/ScriptParser.hpp"
#include "app/runner/ValueCompare.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/input/Input.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/PrefsStore.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

using namespace qn;
using Json = nlohmann::json;
using K = ScriptValue::Kind;

namespace {

// Passes 1 as the line number for each call. A failed parse is reported with EXPECT, so the test
// goes on and the caller gets the command in whatever state the parser left it; field mismatches
// after such a report are only its consequences.
ScriptCommand parse_ok(const std::string& line) {
    ScriptCommand c;
    std::string error;
    EXPECT_EQ(parse_script_line(line, 1, c, error), ParsedLine::Command) << line << ": " << error;
    return c;
}

// --- parsing ------------------------------------------------------------------------------------

TEST(RunnerParse, TokensKeepQuotedBlanksAndEscapes) {
    std::vector<ScriptToken> t;
    std::string error;
    ASSERT_TRUE(tokenize_script_line(R"(send  "/Main  Camera"  Say "a \"b\" \\c" @"/X Y" 5)", t, &error));
    ASSERT_EQ(t.size(), 6u);
    EXPECT_TRUE(t[1].quoted);
    EXPECT_EQ(t[1].text, "/Main  Camera");
    EXPECT_EQ(t[3].text, R"(a "b" \c)");
    EXPECT_FALSE(t[4].quoted);  // an object path, not a text
    EXPECT_EQ(t[4].text, "@/X Y");
    EXPECT_FALSE(t[5].quoted);

    // A quote that is never closed, text glued behind a closing quote and a quote opened inside a
    // bare word are all refused. The @ before a quote, accepted above, is the exception to the
    // last rule.
    for (const char* bad : {R"(echo "open)", R"(x "a"b)", R"(x a"b")"}) {
        EXPECT_FALSE(tokenize_script_line(bad, t, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

// Quoting is decided before shape: a bare 5 is an Int, a quoted one a String. Bare words also come
// out as String but are not argument tokens, and that difference is what tells an unquoted path or
// name from the values behind it.
TEST(RunnerParse, ValuesAreTypedByHowTheyAreWritten) {
    struct Case {
        ScriptToken token;
        K kind;
        bool argument;
    };
    // The flag beside each text is `quoted`. The words inf and nan must stay plain words, although
    // the C library's number parsing would accept them, and 1.2.3 is not cut down to 1.2.
    const Case cases[] = {
        {{"5", false}, K::Int, true},           {{"-12", false}, K::Int, true},
        {{"2.5", false}, K::Float, true},       {{"1e3", false}, K::Float, true},
        {{"true", false}, K::Bool, true},       {{"none", false}, K::None, true},
        {{"5", true}, K::String, true},         {{"@Main_Menu", false}, K::Object, true},
        {{"Load_Mission", false}, K::String, false}, {{"inf", false}, K::String, false},
        {{"nan", false}, K::String, false},     {{"1.2.3", false}, K::String, false},
    };
    for (const Case& c : cases) {
        ScriptValue v = parse_script_value(c.token);
        EXPECT_EQ(v.kind, c.kind) << c.token.text;
        EXPECT_EQ(is_argument_token(c.token), c.argument) << c.token.text;
    }
    // An @ in front of a slash only marks an object argument and is dropped, leaving a plain path.
    // In front of a type name it is part of the lookup and has to stay.
    EXPECT_EQ(parse_script_value({"@/A/B", false}).text, "/A/B");
    EXPECT_EQ(parse_script_value({"@UI_element.player", false}).text, "@UI_element.player");
}

// Object names may hold blanks, so the parser has to find where an unquoted path ends from what
// the command still needs behind it. In "send /Car 2 Go 5" the 5 is the argument and Go the
// message, which leaves "/Car 2" as the path even though 2 looks like a number.
TEST(RunnerParse, PathsRunOverBlanksUpToWhatTheCommandNeeds) {
    struct Case {
        std::string line;
        CommandKind kind;
        std::string path, name, component, member;
        size_t values;
    };
    // Some counts are not obvious from the line: "mouse down" carries one value though none is
    // written, the layer of "expect state" is a value while the state goes into `name`, and a
    // repeat holds its seconds as its one value. A call that starts with Component.Operation
    // leaves the path empty. Echo loses its outer blanks but keeps the inner ones.
    const Case cases[] = {
        {"tap /Main Camera/Canvas/Phone/Button_Map", CommandKind::Tap, "/Main Camera/Canvas/Phone/Button_Map", "", "",
         "", 0},
        {"send /Main Camera Load_Mission", CommandKind::Send, "/Main Camera", "Load_Mission", "", "", 0},
        {"send /Car 2 Go 5", CommandKind::Send, "/Car 2", "Go", "", "", 1},
        {"send @Main_Menu Say \"two words\"", CommandKind::Send, "@Main_Menu", "Say", "", "", 1},
        {"send \"/Main  Camera\" Ping", CommandKind::Send, "/Main  Camera", "Ping", "", "", 0},
        {"call @ThirdPersonUserControl ThirdPersonUserControl.Restore_fatigue_value 0", CommandKind::Call,
         "@ThirdPersonUserControl", "", "ThirdPersonUserControl", "Restore_fatigue_value", 1},
        {"call /Main Camera UI_element.Set_World_Time 8 30", CommandKind::Call, "/Main Camera", "", "UI_element",
         "Set_World_Time", 2},
        {"call @UI_element.player Player.Take @\"/A B\"", CommandKind::Call, "@UI_element.player", "", "Player", "Take",
         1},
        {"expect field /Main Camera UI_element.time_world_h == 8", CommandKind::ExpectField, "/Main Camera", "",
         "UI_element", "time_world_h", 1},
        {"expect field @MainCamera Transform.position.y >= 1.5", CommandKind::ExpectField, "@MainCamera", "",
         "Transform", "position.y", 1},
        {"expect text /Main Camera/Canvas/Money == \"$200\"", CommandKind::ExpectText, "/Main Camera/Canvas/Money", "",
         "", "", 1},
        {"expect active /Canvas/Panel One false", CommandKind::ExpectActive, "/Canvas/Panel One", "", "", "", 1},
        {"expect log \"Please enter pool\"", CommandKind::ExpectLog, "", "Please enter pool", "", "", 0},
        {"expect log not Please enter", CommandKind::ExpectNoLog, "", "Please enter", "", "", 0},
        {"scene tests/fixtures/my pool.json", CommandKind::Scene, "", "tests/fixtures/my pool.json", "", "", 0},
        {"  echo   hello   there  ", CommandKind::Echo, "", "hello   there", "", "", 0},
        {"key press F", CommandKind::KeyPress, "", "F", "", "", 0},
        {"touch begin 0 900 400", CommandKind::TouchBegin, "", "", "", "", 3},
        {"mouse down", CommandKind::MouseDown, "", "", "", "", 1},
        {"call UI_element.Set_World_Time 5 0", CommandKind::Call, "", "", "UI_element", "Set_World_Time", 2},
        {"enable /Main Camera/Orbit PlayerCamera false", CommandKind::Enable, "/Main Camera/Orbit", "", "PlayerCamera",
         "", 1},
        {"destroy /Car 2", CommandKind::Destroy, "/Car 2", "", "", "", 0},
        {"expect count @Pedestrian 12", CommandKind::ExpectCount, "@Pedestrian", "", "", "", 1},
        {"expect exists /Main Camera/Canvas true", CommandKind::ExpectExists, "/Main Camera/Canvas", "", "", "", 1},
        {"expect playing /Main Camera false", CommandKind::ExpectPlaying, "/Main Camera", "", "", "", 1},
        {"expect clip /Main Camera Phone_call", CommandKind::ExpectClip, "/Main Camera", "Phone_call", "", "", 0},
        {"expect state /Player Two 0 Grounded", CommandKind::ExpectState, "/Player Two", "Grounded", "", "", 1},
        {"place /Main Camera/Player 400 0.05 390", CommandKind::Place, "/Main Camera/Player", "", "", "", 3},
        {"place \"/Car 2\" 1 2 3 -90", CommandKind::Place, "/Car 2", "", "", "", 4},
        {"repeat 3.5 call @Parking_manager Parking_manager.Update_parking", CommandKind::Repeat, "", "", "", "", 1},
    };
    // Only the number of values is compared here, not what they hold; their typing is covered by
    // the value test.
    for (const Case& c : cases) {
        ScriptCommand cmd = parse_ok(c.line);
        EXPECT_EQ(cmd.kind, c.kind) << c.line;
        EXPECT_EQ(cmd.path, c.path) << c.line;
        EXPECT_EQ(cmd.name, c.name) << c.line;
        EXPECT_EQ(cmd.component, c.component) << c.line;
        EXPECT_EQ(cmd.member, c.member) << c.line;
        EXPECT_EQ(cmd.values.size(), c.values) << c.line;
    }
    // A repeated line is a line of its own, with the repeat's line for its messages.
    const ScriptCommand repeat = parse_ok("repeat 2 send /Main Camera Add 1");
    ASSERT_EQ(repeat.inner.size(), 1u);
    EXPECT_EQ(repeat.inner[0].kind, CommandKind::Send);
    EXPECT_EQ(repeat.inner[0].path, "/Main Camera");
    EXPECT_EQ(repeat.inner[0].source, repeat.source);
    ScriptCommand c;
    std::string error;
    // Blank is the third outcome beside Command and Malformed. A comment line counts as blank even
    // when its # is indented.
    for (const char* skip : {"", "   ", "# a comment", "   # indented"})
        EXPECT_EQ(parse_script_line(skip, 1, c, error), ParsedLine::Blank) << skip;
}

// Each case gives only a fragment of the expected message, so wording around it can change freely,
// but a changed fragment must be changed here too. Where a command has the wrong shape the
// fragment is often its usage line, and where one value is bad it names the accepted range or
// kind.
TEST(RunnerParse, MalformedLinesSayWhatIsWrong) {
    struct Case {
        std::string line;
        std::string says;
    };
    // Limits are tested just outside their edge: touch id 100 against 0 to 99, layer 32 against 0
    // to 31. "C.items[2]" is refused for a call because it stops at a record without naming an
    // operation on it, and "C.items[x]" because an index must be a number.
    const Case cases[] = {
        {"jump 3", "unknown command 'jump'"},
        {"frames -1", "whole number"},
        {"frames 2.5", "whole number"},
        {"wait", "wait SECONDS"},
        {"wait -1", "not below 0"},
        {"seed x", "whole number"},
        {"pref set money double 5", "int, float or string"},
        {"pref set money int 2.5", "whole number"},
        {"send /Main", "send PATH NAME"},
        {"send /A Msg 1 2", "one argument at most"},
        {"send 5", "send PATH NAME"},
        {"call /A Ping", "Component.Operation"},
        {"expect pref money < \"a\"", "compares numbers"},
        {"expect pref money ~ 5", "one of =="},
        {"expect field /A count == 1", "Component.field"},
        {"expect field /A C.items[x] == 1", "expected a field"},
        {"expect text /A < \"x\"", "compares numbers"},
        {"expect active /A maybe", "true or false"},
        {"expect log", "missing log text"},
        {"expect log not", "missing log text"},
        {"expect nothing", "expect pref|field"},
        {"tap @Main Menu", "an @ path is one word"},
        {"tap @1abc", "an @ path is"},
        {"tap /A \"B\"", "quote the whole object path"},
        {"key hold F", "key down|up|press"},
        {"touch begin 0 10", "touch begin|move ID X Y"},
        {"touch end 100", "from 0 to 99"},
        {"axis Vertical fast", "expected a number"},
        {"set system_language", "set NAME VALUE"},
        {"call 5", "call [PATH] Component.Operation"},
        {"enable /A Toggle maybe", "true or false"},
        {"enable /A \"Toggle\" true", "a component type"},
        {"enable Toggle true", "enable PATH Component"},
        {"destroy", "missing object path"},
        {"expect count /A -1", "whole number"},
        {"expect count /A", "expect count PATH N"},
        {"expect exists /A yes", "true or false"},
        {"expect playing /A", "expect playing PATH"},
        {"expect state /A x Idle", "whole number"},
        {"expect state /A 0", "expect state PATH LAYER STATE"},
        {"place /A 1 2", "place PATH X Y Z [YAW]"},
        {"place 1 2 3", "place PATH X Y Z [YAW]"},
        {"repeat 2", "repeat SECONDS call|send"},
        {"repeat 2 wait 1", "repeat SECONDS call|send"},
        {"repeat -1 call /A C.Op", "not below 0"},
        {"repeat 20000 call /A C.Op", "at most 10000 seconds"},
        {"repeat 1 call /A Ping", "Component.Operation"},
        {"active /A", "active PATH true|false"},
        {"active /A maybe", "true or false"},
        {"expect call /A C.Op 5", "expected Component.Operation, got /A"},
        {"expect call /A C.Op ~ 5", "one of =="},
        {"expect call /A C.items[2] == 5", "Component.record.Operation"},
        {"expect param /A == 1", "expect param PATH NAME OP VALUE"},
        {"expect param /A Speed < true", "compares numbers"},
        {"expect layer /A 32", "from 0 to 31"},
        {"expect layer /A", "expect layer PATH N"},
    };
    for (const Case& c : cases) {
        ScriptCommand cmd;
        std::string error;
        EXPECT_EQ(parse_script_line(c.line, 1, cmd, error), ParsedLine::Malformed) << c.line;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.line << " -> " << error;
    }
}

// --- comparisons --------------------------------------------------------------------------------

TEST(RunnerCompare, NumbersFlagsTextsAndReferences) {
    // Expected values are built by the script parser itself, so quoting picks their kind just as
    // it does in a script: value("5") is a number and value("5", true) a text.
    auto value = [](const char* w, bool quoted = false) { return parse_script_value({w, quoted}); };
    struct Case {
        Json actual;
        const char* op;
        ScriptValue expected;
        bool passed;
    };
    // The JSON shape in which a reference to an object arrives: its path under "ref" and the
    // component's type beside it. Comparisons match a text against the path, and an asset is
    // matched by its own path in the same way.
    const Json ref = {{"ref", "/Main Camera/Player"}, {"component", "Player"}};
    // Equality has a margin, and the ordering operators must agree with it. The float 0.8 is
    // really about 0.80000001, so without the margin "<= 0.8" would fail. 1.00005 is 5e-5 away
    // from 1 and counts as equal; 1.0002 is 2e-4 away, so it is unequal and greater. The float
    // nearest to 123456.7 is about 0.003 off, which a fixed 1e-4 alone would reject.
    const Case cases[] = {
        {7, "==", value("7"), true},
        {7, "!=", value("7"), false},
        {7, "<", value("8"), true},
        {7, ">=", value("7.5"), false},
        {0.8f, "==", value("0.8"), true},  // a 32-bit float read back
        {0.8f, "<=", value("0.8"), true},
        {0.8f, "<", value("0.8"), false},
        {1.00005f, "==", value("1"), true},  // within 1e-4
        {1.0002f, "==", value("1"), false},
        {1.0002f, ">", value("1"), true},
        {123456.7f, "==", value("123456.7"), true},
        {true, "==", value("true"), true},
        {false, "!=", value("true"), true},
        {"$200", "==", value("$200", true), true},
        {"$200", "!=", value("$201", true), true},
        {nullptr, "==", value("none"), true},
        {ref, "!=", value("none"), true},
        {ref, "==", value("/Main Camera/Player", true), true},
        {Json{{"asset", "Sounds/UI/Click"}}, "==", value("Sounds/UI/Click"), true},
    };
    for (const Case& c : cases) {
        CompareOutcome r = compare_values(c.actual, *parse_compare_op(c.op), c.expected);
        EXPECT_TRUE(r.problem.empty()) << c.actual.dump() << " " << c.op << " " << c.expected.written << ": " << r.problem;
        EXPECT_EQ(r.passed, c.passed) << c.actual.dump() << " " << c.op << " " << c.expected.written;
    }

    // Values of different kinds never compare equal, and say why.
    const std::pair<Json, ScriptValue> mismatches[] = {
        {"5", value("5")}, {5, value("5", true)}, {1, value("true")}, {ref, value("3")}};
    // Text against number is tried in both directions, then a number against a flag and a
    // reference against a number. Checking `passed` alone would not tell a mismatch of kinds from
    // two plainly different values, hence the check that a problem is reported.
    for (const auto& [actual, expected] : mismatches) {
        CompareOutcome r = compare_values(actual, CompareOp::Eq, expected);
        EXPECT_FALSE(r.passed) << actual.dump();
        EXPECT_FALSE(r.problem.empty()) << actual.dump();
    }
    // Ordering has no meaning for a text, so this too must give a problem and not merely a false
    // result.
    EXPECT_FALSE(compare_values("b", CompareOp::Lt, value("3")).problem.empty());
}

// The leading "f" is split off as the field name and `v` stands for that field's value, so the
// steps start inside `v`. A list of three numbers answers to letters: y gives the second, and b
// gives the third as in a colour, while w has no fourth number to read.
TEST(RunnerCompare, MemberStepsWalkVectorsRecordsAndLists) {
    const Json v = {{"items", Json::array({Json{{"price", 5}}, Json{{"price", 9}}})}, {"pos", {1.0, 2.0, 3.0}}};
    struct Case {
        const char* member;
        Json found;  // null: the walk fails
    };
    const Case cases[] = {
        {"f.items[1].price", 9}, {"f.pos.y", 2.0}, {"f.pos.b", 3.0}, {"f.pos", v["pos"]},
        {"f.pos.w", nullptr},    {"f.items[2]", nullptr}, {"f.items.x", nullptr}, {"f.pos[0].price", nullptr},
        {"f.missing", nullptr},
    };
    // Every path here is well formed, so parsing must succeed even for the cases that fail; the
    // failure has to come from the walk, as a null pointer together with an error text.
    for (const Case& c : cases) {
        std::string field, error;
        std::vector<MemberStep> steps;
        ASSERT_TRUE(parse_member_path(c.member, field, steps, &error)) << c.member;
        const Json* got = walk_member(v, steps, error);
        if (c.found.is_null()) {
            EXPECT_EQ(got, nullptr) << c.member;
            EXPECT_FALSE(error.empty()) << c.member;
        } else {
            ASSERT_NE(got, nullptr) << c.member << ": " << error;
            EXPECT_EQ(*got, c.found) << c.member;
        }
    }
}

// --- running ------------------------------------------------------------------------------------

struct RunnerEntry {
    // A plain record and not a component: scripts reach it only through a component's field, as in
    // RunnerProbe.best or RunnerProbe.items[1]. It binds operations as well as a field, so calls
    // can be tested at that depth.
    int price = 0;
    static void bind(RecordBinder<RunnerEntry>& b) {
        b.field("price", &RunnerEntry::price);
        b.op("Raise", &RunnerEntry::Raise);
        b.op("Price", &RunnerEntry::Price);
    }
    void Raise(int by) { price += by; }
    int Price() const { return price; }
};

// The component that scripts act on. It has a field of each kind the tests write or compare,
// operations with different parameter types and results, a static pair that needs no object, and a
// coroutine. Scripts find members by the strings given in `bind`, so renaming one of those breaks
// the scripts below.
struct RunnerProbe : Component {
    static void bind(Binder<RunnerProbe>& b) {
        b.field("count", &RunnerProbe::count);
        b.field("speed", &RunnerProbe::speed);
        b.field("label", &RunnerProbe::label);
        b.field("target", &RunnerProbe::target);
        b.field("items", &RunnerProbe::items);
        b.field("presses", &RunnerProbe::presses);
        b.field("held", &RunnerProbe::held);
        b.op("Add", &RunnerProbe::Add);
        b.op("Pair", &RunnerProbe::Pair);
        b.op("Label", &RunnerProbe::Label);
        b.op("Aim", &RunnerProbe::Aim);
        b.op("Place", &RunnerProbe::Place);
        b.op("Later", &RunnerProbe::Later);
        b.op("Tally", &RunnerProbe::Tally);
        b.op("Doubled", &RunnerProbe::Doubled);
        b.op("Has_target", &RunnerProbe::Has_target);
        b.op("Greeting", &RunnerProbe::Greeting);
        b.op("Tallied", &RunnerProbe::Tallied);
        b.op("Target_layer", &RunnerProbe::Target_layer);
        b.field("best", &RunnerProbe::best);
        // A property runs code on access, unlike the plain fields: setting "7" goes through
        // set_speed_text and shows up as speed 7.
        b.property("speed_text", &RunnerProbe::speed_text, &RunnerProbe::set_speed_text);
    }
    int Doubled(int n) { return 2 * n; }
    bool Has_target() const { return target.get() != nullptr; }
    std::string Greeting(std::string who) { return "hello " + who; }
    static int Tallied() { return tallies; }
    // Gives -1 without a target. Reading the layer through the reference tells apart objects whose
    // paths read the same, as with the three Slots further down.
    int Target_layer() const { return target ? target->layer() : -1; }
    std::string speed_text() const { return std::to_string(static_cast<int>(speed)); }
    // std::stoi throws when the text does not begin with a number, so scripts must write digits
    // here.
    void set_speed_text(const std::string& s) { speed = static_cast<float>(std::stoi(s)); }
    RunnerEntry best;
    // Static, so it outlives the fixture and carries over from test to test in one process; a test
    // that reads it sets it to 0 first.
    static inline int tallies = 0;
    static void Tally(int n) { tallies += n; }
    int count = 0;
    float speed = 0;
    std::string label;
    Ref<GameObject> target;
    std::vector<RunnerEntry> items;
    int presses = 0;
    int held = 0;

    // `presses` rises only in the frame where the key goes down, `held` in each frame it is down.
    // Together they show both how often and for how long a script pressed F.
    void Update() override {
        if (Input::get_key_down(KeyCode::F)) ++presses;
        if (Input::get_key(KeyCode::F)) ++held;
    }
    void Add(int n) { count += n; }
    void Pair(int n, float s) {
        count = n;
        speed = s;
    }
    void Label(std::string s) { label = std::move(s); }
    void Aim(GameObject* go) { target = go; }
    // The parameter is a Transform while the script hands over an object reference, so the call
    // has to convert one into the other. The pointer is used unchecked and must not be null.
    void Place(Transform* t) { t->set_position({1, 2, 3}); }
    // Raises `count` only after a second has passed, so a script sees the change only if the
    // runner starts the returned routine and its wait really steps frames.
    Routine Later() {
        co_await wait_seconds(1);
        ++count;
    }
};

// A camera object with the probe and a small hierarchy, one branch of it inactive.
class RunnerRun : public ::testing::Test {
 protected:
    // Builds /Main Camera/Canvas with the children Money Label and Hidden. Registering the probe
    // under its name is what lets scripts write @RunnerProbe and RunnerProbe.Add. The blank in the
    // camera's name is there on purpose for unquoted paths; its tag is spelled without one, as in
    // @MainCamera.
    void SetUp() override {
        ClassRegistry::instance().add<RunnerProbe>("RunnerProbe");
        camera = app.create_object("Main Camera");
        camera->set_tag("MainCamera");
        probe = camera->add_component<RunnerProbe>();
        GameObject* canvas = app.create_object("Canvas", camera->transform());
        money = app.create_object("Money Label", canvas->transform());
        GameObject* hidden = app.create_object("Hidden", canvas->transform());
        hidden->set_active(false);
        probe->target = money;
        // Prices 5 and 9 are what the scripts expect in items[0] and items[1]; index 2 and above
        // are past the end.
        probe->items = {{5}, {9}};
    }
    // Settings are static and would otherwise carry a script's "set" commands into the next test.
    void TearDown() override { Settings::reset(); }

    struct ScriptCase {
        std::string script;
        std::string says;  // part of the message
    };
    // Each script stops with `status` and a message that says what it should.
    void expect_each(std::initializer_list<ScriptCase> cases, int status, const std::string& then = "") {
        // The cases run one after another on the same App, so a pref, time scale or object changed
        // by one is still changed for the next, and reordering them can matter. `then` is added
        // behind each script, for lines that must not be reached.
        for (const ScriptCase& c : cases) {
            EXPECT_EQ(run(c.script + then), status) << c.script;
            EXPECT_NE(runner->message().find(c.says), std::string::npos) << c.script << "\n -> " << runner->message();
        }
    }

    // Each call makes a new runner, so message() and failed_line() speak of the latest script
    // only, while the App and both output streams keep what earlier runs left. Messages start with
    // the name given here and the line number, as in "t.scenario:1:".
    int run(const std::string& script) {
        RunnerOptions options;
        options.out = &out;
        options.err = &err;
        runner = std::make_unique<ScenarioRunner>(app, options);
        return runner->run_text(script, "t.scenario");
    }

    // Declaration order matters: `runner` comes last and is destroyed first, while the App and the
    // two streams it was given still exist.
    App app{{.seed = 1, .echo_log = false}};
    GameObject* camera = nullptr;
    GameObject* money = nullptr;
    RunnerProbe* probe = nullptr;
    std::ostringstream out, err;
    std::unique_ptr<ScenarioRunner> runner;
};

TEST_F(RunnerRun, DrivesObjectsByPathTypeAndReference) {
    const int status = run(R"(
send /Main Camera Add 2
send @RunnerProbe Add 3
call @MainCamera RunnerProbe.Pair 7 2.5
call /Main Camera RunnerProbe.Label "a b"
call @RunnerProbe RunnerProbe.Place @RunnerProbe.target
expect field @RunnerProbe RunnerProbe.count == 7
expect field Main Camera RunnerProbe.speed == 2.5
expect field /Main Camera RunnerProbe.label == "a b"
expect field @RunnerProbe RunnerProbe.items[1].price > 8
expect field @RunnerProbe.target Transform.position.y == 2
expect field @RunnerProbe RunnerProbe.target == "/Main Camera/Canvas/Money Label"
call /Main Camera RunnerProbe.Aim @"/Main Camera/Canvas"
expect field @MainCamera RunnerProbe.target == @"/Main Camera/Canvas"
expect active /Main Camera/Canvas/Hidden false
expect active @RunnerProbe.target true
call @RunnerProbe RunnerProbe.Later
wait 1.1
expect field @RunnerProbe RunnerProbe.count == 8
echo done
)");
    EXPECT_EQ(status, ScenarioRunner::kPassed) << runner->message();
    // Ten is the number of "expect" lines in the script, so one added or removed there changes it.
    // It also proves that the expectations were really evaluated and not skipped.
    EXPECT_EQ(runner->expectations_met(), 10);
    EXPECT_NE(out.str().find("done\n"), std::string::npos);
}

TEST_F(RunnerRun, CountsSwitchesAndDestroysObjectsAndCallsClassOperations) {
    // Three objects with one name, one of them inactive: "expect count" sees the two active ones.
    app.create_object("Crate");
    app.create_object("Crate");
    app.create_object("Crate")->set_active(false);
    RunnerProbe::tallies = 0;
    // Destroying takes effect with the next frame, so the count is still 2 right after "destroy"
    // and 1 after "frames 1". An inactive object exists when named by its full path, yet a bare
    // name does not find it, which is why the two Hidden lines differ.
    const int status = run(R"(
expect count Crate 2
expect count @RunnerProbe 1
expect count @MainCamera 1
expect count /Main Camera/Canvas/Money Label 1
expect count /Main Camera/Canvas/Hidden 0
expect count Nobody 0
expect exists /Main Camera/Canvas/Hidden true
expect exists Hidden false
enable @RunnerProbe RunnerProbe false
expect field @RunnerProbe RunnerProbe.enabled == false
destroy Crate
expect count Crate 2
frames 1
expect count Crate 1
call RunnerProbe.Tally 4
call @RunnerProbe RunnerProbe.Tally 1
)");
    EXPECT_EQ(status, ScenarioRunner::kPassed) << runner->message();
    EXPECT_FALSE(probe->enabled());
    // 4 from the call without an object and 1 from the call through one: both forms reach the same
    // static operation.
    EXPECT_EQ(RunnerProbe::tallies, 5);
}

TEST_F(RunnerRun, MissingObjectsAndComponentsStopTheNewCommands) {
    // For these commands a missing object or component counts as a failed run, not as an error,
    // even for "enable" and "destroy", which expect nothing. The echo added to each script must
    // not appear in the output.
    expect_each({
        {"enable /Nowhere RunnerProbe false", "t.scenario:1: error: no object at /Nowhere"},
        {"enable /Main Camera/Canvas RunnerProbe false", "error: /Main Camera/Canvas has no RunnerProbe"},
        {"enable /Main Camera Transform false", "error: a transform cannot be disabled"},
        {"destroy /Nowhere", "error: no object at /Nowhere"},
        {"expect count @NoSuchType 0", "no component type is named 'NoSuchType'"},
        {"expect exists @NoSuchType false", "no component type is named 'NoSuchType'"},
        {"expect playing /Nowhere false", "no object at /Nowhere"},
        {"expect playing /Main Camera false", "/Main Camera has no AudioSource"},
        {"expect clip /Main Camera Ring", "/Main Camera has no AudioSource"},
        {"expect state /Main Camera 0 Idle", "/Main Camera has no Animator"},
        {"expect count /Main Camera 2", "1 active object(s) answer to /Main Camera"},
        {"expect exists /Main Camera false", "/Main Camera exists"},
    }, ScenarioRunner::kFailed, "\necho after");
    EXPECT_EQ(out.str().find("after"), std::string::npos);  // each script stopped at its failure
    // A member operation without an object, and an unknown type, cannot run at all.
    EXPECT_EQ(run("call RunnerProbe.Add 1"), ScenarioRunner::kError);
    EXPECT_NE(runner->message().find("needs an object: call PATH RunnerProbe.Add"), std::string::npos)
        << runner->message();
    EXPECT_EQ(run("call NoSuchType.Go"), ScenarioRunner::kError);
}

// Writing fields and flags, calling for a result, records inside a component, none for a reference, and
// children picked by index among namesakes.
TEST_F(RunnerRun, SetsFieldsCallsForResultsAndReachesIntoRecords) {
    GameObject* canvas = app.find_by_path("/Main Camera/Canvas");
    // Layers 5, 6 and 7 mark the namesakes, so the layer tells which one a path picked. A path
    // without an index means the first, Slot[0].
    for (int i = 0; i < 3; ++i) app.create_object("Slot", canvas->transform())->set_layer(5 + i);
    RunnerProbe::tallies = 0;
    // Commands still reach the probe after its `enabled` flag is cleared. best.price goes from 3
    // to 7 by Raise 4, and items[0] from 5 to 6. The target prints as ".../Slot" without its
    // index, so layer 6 is what proves Slot[1] was taken. Once Slot[0] is inactive, the bare name
    // Slot finds the next one, also layer 6.
    const int status = run(R"(
set @RunnerProbe RunnerProbe.count 4
set /Main Camera RunnerProbe.speed 2.5
set /Main Camera RunnerProbe.label "x y"
set @RunnerProbe RunnerProbe.items[1].price 12
set @RunnerProbe RunnerProbe.best.price 3
set @RunnerProbe RunnerProbe.speed_text "7"
set @RunnerProbe.target Transform.position.y 4
set @RunnerProbe RunnerProbe.enabled false
expect field @RunnerProbe RunnerProbe.count == 4
expect field @RunnerProbe RunnerProbe.label == "x y"
expect field @RunnerProbe RunnerProbe.items[1].price == 12
expect field @RunnerProbe RunnerProbe.items[0].price == 5
expect field @RunnerProbe RunnerProbe.speed == 7
expect field /Main Camera/Canvas/Money Label Transform.position.y == 4
expect field @RunnerProbe RunnerProbe.enabled == false
expect call @RunnerProbe RunnerProbe.Doubled 21 == 42
expect call @RunnerProbe RunnerProbe.Greeting "you" == "hello you"
expect call @RunnerProbe RunnerProbe.Has_target == true
call @RunnerProbe RunnerProbe.best.Raise 4
call @RunnerProbe RunnerProbe.items[0].Raise 1
expect call @RunnerProbe RunnerProbe.best.Price == 7
expect call @RunnerProbe RunnerProbe.items[0].Price >= 6
call RunnerProbe.Tally 2
expect call RunnerProbe.Tallied == 2
call @RunnerProbe RunnerProbe.Aim none
expect call @RunnerProbe RunnerProbe.Has_target == false
set @RunnerProbe RunnerProbe.target @"/Main Camera/Canvas/Slot[1]"
expect field @RunnerProbe RunnerProbe.target == "/Main Camera/Canvas/Slot"
expect call @RunnerProbe RunnerProbe.Target_layer == 6
set @RunnerProbe RunnerProbe.target none
expect field @RunnerProbe RunnerProbe.target == none
expect layer /Main Camera/Canvas/Slot[2] 7
expect layer /Main Camera/Canvas/Slot 5
expect layer Main Camera/Canvas/Slot[1] 6
active /Main Camera/Canvas/Slot[0] false
expect active /Main Camera/Canvas/Slot[0] false
expect layer Slot 6
active /Main Camera/Canvas/Hidden true
expect active /Main Camera/Canvas/Hidden true
)");
    EXPECT_EQ(status, ScenarioRunner::kPassed) << runner->message();
    EXPECT_EQ(probe->best.price, 7);
    EXPECT_EQ(probe->items[0].price, 6);
    EXPECT_FALSE(probe->enabled());
}

TEST_F(RunnerRun, TheNewCommandsSayWhatDoesNotFit) {
    // Commands that cannot be carried out as written: a member that is not bound, a value of the
    // wrong kind, an operation whose result cannot be compared. They end in kError, also where the
    // command is an expectation.
    expect_each(
        {
            {"set /Nowhere RunnerProbe.count 1", "no object at /Nowhere"},
            {"set @RunnerProbe RunnerProbe.nothing 1", "RunnerProbe binds no field 'nothing'"},
            {"set @RunnerProbe RunnerProbe.count \"many\"", "RunnerProbe.count cannot take \"many\""},
            {"set @RunnerProbe RunnerProbe.items[4].price 1", "has no entry [4]"},
            {"set @RunnerProbe RunnerProbe.best.cost 1", "the record RunnerProbe.best has no field 'cost'"},
            {"set @RunnerProbe RunnerProbe.target @/Nowhere", "no object at /Nowhere"},
            {"set /Main Camera/Canvas RunnerProbe.count 1", "/Main Camera/Canvas has no RunnerProbe"},
            {"set @RunnerProbe NoSuchType.count 1", "no component type is named 'NoSuchType'"},
            {"active /Nowhere true", "no object at /Nowhere"},
            {"expect call @RunnerProbe RunnerProbe.Add 1 == 2", "returns no number, flag or text to compare"},
            {"expect call @RunnerProbe RunnerProbe.best.Fly == 2",
             "the record RunnerProbe.best binds no operation 'Fly'"},
            {"expect call @RunnerProbe RunnerProbe.count.Fly == 2", "RunnerProbe.count is no record"},
            {"expect call @RunnerProbe RunnerProbe.items.Price == 2", "is a list of records: pick one with [i]"},
            {"expect call RunnerProbe.best.Price == 2", "lies in a record, which needs an object"},
            {"expect call @RunnerProbe RunnerProbe.Doubled \"x\" == 2", "does not take (string)"},
        },
        ScenarioRunner::kError);
    // Here the command itself is sound but the scene does not meet it, which gives kFailed. For
    // "expect layer" and "expect param" a missing object belongs to this group, whereas "set" and
    // "active" treat it as an error.
    expect_each(
        {
            {"expect call @RunnerProbe RunnerProbe.Doubled 2 == 5", "RunnerProbe.Doubled is 4, expected == 5"},
            {"expect layer /Main Camera 3", "/Main Camera is on layer 0"},
            {"expect param /Nowhere isExit == true", "no object at /Nowhere"},
            {"expect param /Main Camera isExit == true", "/Main Camera has no Animator"},
            {"expect layer /Main Camera/Canvas/Slot[9] 0", "no object at /Main Camera/Canvas/Slot[9]"},
        },
        ScenarioRunner::kFailed);
}

TEST_F(RunnerRun, FirstFailedExpectationStopsAndNamesItsLine) {
    const int status = run("pref set money int 500\n"
                           "expect pref money == 500\n"
                           "\n"
                           "expect pref money == 700\n"
                           "pref set money int 1\n");
    EXPECT_EQ(status, ScenarioRunner::kFailed);
    EXPECT_EQ(runner->failed_line(), 4);
    EXPECT_NE(runner->message().find("t.scenario:4: expectation failed: pref money is 500, expected == 700"),
              std::string::npos)
        << runner->message();
    EXPECT_EQ(app.prefs().get_int("money"), 500);  // nothing after the failure ran
    EXPECT_NE(err.str().find("t.scenario:4:"), std::string::npos);
}

TEST_F(RunnerRun, FailuresOfEachExpectationKind) {
    // An expectation that cannot find its field, component or object fails rather than giving an
    // error, unlike the same gap in a "call" or "send". Sending a message that nobody receives
    // does not stop a script; it only leaves a log line, which the next command then finds.
    expect_each({
        {"expect field @RunnerProbe RunnerProbe.count != 0", "RunnerProbe.count is 0, expected != 0"},
        {"expect field @RunnerProbe RunnerProbe.nothing == 0", "binds no field 'nothing'"},
        {"expect field @RunnerProbe RunnerProbe.items[5].price == 0", "past the end"},
        {"expect field @NoSuchType Transform.position.x == 0", "no component type is named 'NoSuchType'"},
        {"expect field /Main Camera/Canvas RunnerProbe.count == 0", "/Main Camera/Canvas has no RunnerProbe"},
        {"expect field /Nowhere Transform.position.x == 0", "no object at /Nowhere"},
        {"expect active /Main Camera/Canvas/Hidden true", "is inactive"},
        {"expect log \"never logged\"", "no line logged so far contains \"never logged\""},
        {"send @MainCamera Nobody\nexpect log not \"Nobody\"", "the log has \"SendMessage Nobody has no receiver!\""},
        // A float key is not 0 just because an int read of it gives 0.
        {"pref set Muscles float 0.2\nexpect pref Muscles == 0", "pref Muscles is 0.2, expected == 0"},
        {"pref set name string Bob\nexpect pref name == 5", "is a text, not a number"},
    }, ScenarioRunner::kFailed);
}

TEST_F(RunnerRun, CommandsThatCannotRunAreErrors) {
    expect_each({
        {"send /Nowhere Ping", "t.scenario:1: error: no object at /Nowhere"},
        {"frames 1\nsend @Nothing Ping", "t.scenario:2: error: no component type is named 'Nothing'"},
        {"call @RunnerProbe RunnerProbe.Add", "takes 1 argument(s), not 0"},
        {"call @RunnerProbe RunnerProbe.Add \"x\"", "does not take (string)"},
        {"call @RunnerProbe RunnerProbe.Fly", "binds no operation 'Fly'"},
        {"send @MainCamera Add @/Nowhere", "no object at /Nowhere"},
        {"scene /no/such/scene.json", "did not load"},
        {"key press Hyper", "no key is named 'Hyper'"},
        {"save /proc/no/such/dir/save.db", "cannot use /proc/no/such/dir/save.db"},
    }, ScenarioRunner::kError);
}

TEST_F(RunnerRun, RefusesWhatCouldNotFinish) {
    // A wait counts game time, so a tiny scale could keep it going without end. 1e-50 is already 0
    // as a float; 1e-20 is not, but one frame's share of it no longer counts. At 0.0001 the clock
    // does move, yet 100 s would take 100 * 60 / 0.0001 = 60 million frames, far above the limit
    // of one million.
    expect_each({
        {"frames 1000001", "from 0 to 1000000"},
        {"wait 10001", "a wait is at most 10000 seconds"},
        {"wait-real 1e5", "a wait is at most 10000 seconds"},
        {"time-scale 1e-50\nwait 1", "time-scale 1e-50 (line 1) rounds to 0"},
        {"time-scale 1\nframes 1\ntime-scale 1e-20\nwait 1", "a frame's game time rounds to 0"},
        {"time-scale 0.0001\nwait 100", "frames; a command steps at most 1000000"},
    }, ScenarioRunner::kError);
    // The refusals have to come before any stepping; only the single "frames 1" in the list is
    // meant to advance the App.
    EXPECT_LT(app.frame_count(), 10);
    // Paused, a wait runs in real time; a small scale that still moves the clock is fine.
    EXPECT_EQ(run("time-scale 0\nwait 0.1\ntime-scale 0.5\nwait 0.1\n"), ScenarioRunner::kPassed) << runner->message();

    RunnerOptions options;
    options.out = &out;
    options.err = &err;
    // A runner of its own, since run() takes script text and this goes through run_file with a
    // folder as the path.
    ScenarioRunner folder(app, options);
    EXPECT_EQ(folder.run_file(::testing::TempDir()), ScenarioRunner::kError);
    EXPECT_NE(folder.message().find("a folder, not a script"), std::string::npos) << folder.message();
}

TEST_F(RunnerRun, MalformedLinesAreAllListedBeforeAnythingRuns) {
    EXPECT_EQ(run("pref set money int 5\nframes x\nexpect pref money = 5\nframes 1\n"), ScenarioRunner::kError);
    EXPECT_EQ(runner->failed_line(), 2);
    EXPECT_NE(runner->message().find("t.scenario:2: malformed line"), std::string::npos) << runner->message();
    EXPECT_NE(runner->message().find("t.scenario:3: malformed line"), std::string::npos) << runner->message();
    EXPECT_FALSE(app.prefs().has_key("money"));
    EXPECT_EQ(app.frame_count(), 0);
}

TEST_F(RunnerRun, TimeCommandsFollowGameAndRealTime) {
    ASSERT_EQ(run("frames 3\ntime-scale 0\nwait 1\ntime-scale 2\nwait 1\nwait-real 0.5\n"), ScenarioRunner::kPassed)
        << runner->message();
    // 3 frames, 1 s paused (real time), 1 s of game time at twice the pace, then 0.5 s real at scale 2.
    EXPECT_NEAR(app.time(), 3 / 60.0 + 1.0 + 1.0, 1.5 / 60);
    // In real time, the wait for one game second at scale 2 takes 0.5 s, and wait-real adds its
    // own 0.5 s. In game time the same two give 1 s each, while the paused second gives nothing.
    // The margin is one and a half frames.
    EXPECT_NEAR(app.real_time(), 3 / 60.0 + 1.0 + 0.5 + 0.5, 1.5 / 60);
    EXPECT_EQ(app.time_scale(), 2.0f);
}

TEST_F(RunnerRun, PlaceStopsTheBodyAndRepeatCallsEveryFrame) {
    // Gravity is off and the body already moves at 5 units a second, so anything "place" fails to
    // stop would show: a single frame would shift the crate by about 0.08, far more than the 1e-3
    // allowed. The fourth number of "place" is the yaw in degrees.
    GameObject* crate = app.create_object("Crate");
    Rigidbody* body = crate->add_component<Rigidbody>();
    crate->add_component<BoxCollider>();
    body->set_use_gravity(false);
    body->set_velocity({5, 0, 0});
    app.step();
    ASSERT_EQ(run("place Crate 10 2 -4 90\nframes 1\nrepeat 0.5 call @RunnerProbe RunnerProbe.Add 1\n"),
              ScenarioRunner::kPassed)
        << runner->message();
    EXPECT_NEAR(crate->transform()->position().x, 10, 1e-3);
    EXPECT_NEAR(crate->transform()->position().z, -4, 1e-3);
    EXPECT_NEAR(crate->transform()->euler_angles_world().y, 90, 1e-3);
    EXPECT_NEAR(body->velocity().x, 0, 1e-4);
    EXPECT_EQ(probe->count, 30);  // 0.5 s of 1/60-s frames
    // A missing object is a failure for "place", while an unknown operation inside "repeat" is an
    // error, the same as for a plain "call".
    expect_each({{"place /Nowhere 1 2 3", "no object at /Nowhere"}}, ScenarioRunner::kFailed);
    expect_each({{"repeat 1 call @RunnerProbe RunnerProbe.Missing", "binds no operation 'Missing'"}},
                ScenarioRunner::kError);
}

TEST_F(RunnerRun, KeyPressIsDownForOneFrame) {
    // "key press" releases the key by itself after one frame, and "key down" holds it until "key
    // up". That makes two presses, and 1 + 2 = 3 frames held; the remaining frames must add
    // nothing.
    ASSERT_EQ(run("key press F\nframes 3\nkey down F\nframes 2\nkey up F\nframes 1\n"), ScenarioRunner::kPassed)
        << runner->message();
    EXPECT_EQ(probe->presses, 2);
    EXPECT_EQ(probe->held, 3);
}

TEST_F(RunnerRun, SettingsAndTheSaveFile) {
    // The process id keeps test runs at the same time out of each other's folder. The folder is
    // removed and not created again here, so opening the save file has to create it.
    const std::string dir = ::testing::TempDir() + "runner_save_test_" + std::to_string(::getpid());
    std::filesystem::remove_all(dir);
    const std::string first = dir + "/first.db", second = dir + "/second.db";
    ASSERT_EQ(run("set system_language Russian\nset screen_width 1280\nset promotion_host \"7\"\nset save_path " +
                  first + "\npref set player_money int 700\n"),
              ScenarioRunner::kPassed)
        << runner->message();
    EXPECT_EQ(Settings::system_language(), "Russian");
    EXPECT_EQ(Settings::screen_width(), 1280);
    // The quotes around 7 must survive into the setting, which stays a text, while the bare 1280
    // is read back as a number.
    EXPECT_TRUE(Settings::find("promotion_host")->is_string());

    // Each "save" switches the store that later prefs go to: 700 was written to the first file, 5
    // goes to the second and 1 stays in memory. Opening both files afresh below shows that the
    // values reached the disk and that no later write touched an earlier store.
    ASSERT_EQ(run("save " + second + "\npref set player_money int 5\n"), ScenarioRunner::kPassed) << runner->message();
    ASSERT_EQ(run("save memory\npref set player_money int 1\n"), ScenarioRunner::kPassed) << runner->message();
    EXPECT_TRUE(app.prefs().is_memory());
    EXPECT_EQ(PrefsStore::open_file(first)->get_int("player_money"), 700);
    EXPECT_EQ(PrefsStore::open_file(second)->get_int("player_money"), 5);
    std::filesystem::remove_all(dir);
}

}  // namespace
