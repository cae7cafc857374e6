// Animator controller files: what a good file gives, and that every kind of mistake is refused with
// the key that holds it.
#include "platform/anim/AnimatorController.hpp"
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/scene/Resources.hpp"

#include <nlohmann/json.hpp>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qn;

namespace {

// Each test hands JSON text to the controller parser and checks either the resolved result or the
// refusal. On success, names in the text have become indices, omitted fields have defaults and
// event times are fractions of the state's length. On failure parse throws a FieldError, whose
// where holds the path to the key and whose what() holds the reason; through the asset store the
// same kind of mistake comes back as false and an error string. kWalker is the accepted document,
// and the expected indices follow the order of its lists, so moving an entry changes the numbers
// checked.
const char* kWalker = R"({
  "type": "AnimatorController",
  "parameters": [
    {"name": "Forward", "type": "float", "default": 0.25},
    {"name": "OnGround", "type": "bool", "default": true},
    {"name": "CarStatus", "type": "int", "default": 3},
    {"name": "Hit", "type": "trigger"}
  ],
  "layers": [
    {"ikPass": true, "defaultState": "Grounded", "states": [
      {"name": "Airborne", "length": 0.5,
       "transitions": [{"to": "Grounded", "exitTime": 1, "conditions": [{"parameter": "OnGround"}]}]},
      {"name": "Grounded", "length": 2, "loop": true, "speedParameter": "Forward",
       "rootMotion": {"velocity": [0, 0, 1.5], "scaleParameter": "Forward"},
       "events": [{"time": 1.5, "function": "Step", "int": 2}, {"time": 0.5, "function": "Step", "int": 1}],
       "transitions": [{"to": "Airborne", "duration": 0.1,
                        "conditions": [{"parameter": "OnGround", "mode": "false"},
                                       {"parameter": "CarStatus", "mode": "notEqual", "value": 2}]}]}
    ], "anyState": [{"to": "Airborne", "conditions": [{"parameter": "Hit"}]}]},
    {"name": "Arms", "weight": 0.5, "states": [{"name": "Null"}]}
  ]
})";

TEST(AnimController, ParsesLayersStatesAndTransitions) {
    auto c = AnimatorController::parse(Json::parse(kWalker), "Walker");
    // kWalker has no top-level name key, so the name comes from the second argument.
    EXPECT_EQ(c->name, "Walker");
    ASSERT_EQ(c->parameters.size(), 4u);
    EXPECT_FLOAT_EQ(c->parameters[0].default_float, 0.25f);
    EXPECT_TRUE(c->parameters[1].default_bool);
    EXPECT_EQ(c->parameters[2].default_int, 3);
    // Hit is the fourth parameter, hence index 3. A miss gives -1, so a caller must test the
    // result before indexing with it.
    EXPECT_EQ(c->find_parameter("Hit"), 3);
    EXPECT_EQ(c->find_parameter("Nope"), -1);

    ASSERT_EQ(c->layers.size(), 2u);
    const AnimatorLayerDef& base = c->layers[0];
    // The first layer in kWalker has no name and gets this one. A second layer must name itself,
    // as a case in the refusal test shows.
    EXPECT_EQ(base.name, "Base Layer");
    EXPECT_TRUE(base.ik_pass);
    // defaultState names Grounded, the second state listed, so the index is 1 and not the 0 used
    // when the key is absent.
    EXPECT_EQ(base.default_state, 1);
    EXPECT_EQ(c->layers[1].default_state, 0);  // the first state unless named
    EXPECT_FLOAT_EQ(c->layers[1].weight, 0.5f);

    // A transition may name a state that comes later in the file.
    ASSERT_EQ(base.states[0].transitions.size(), 1u);
    EXPECT_EQ(base.states[0].transitions[0].to, 1);
    // A separate flag records that exitTime was given, since 0 is itself an allowed value.
    EXPECT_TRUE(base.states[0].transitions[0].has_exit_time);

    const AnimatorStateDef& g = base.states[1];
    // The path is layer name, dot, state name, so here it includes the layer name filled in by
    // default.
    EXPECT_EQ(g.full_path, "Base Layer.Grounded");
    EXPECT_EQ(g.short_hash, animator_string_hash("Grounded"));
    EXPECT_EQ(base.find_state("Base Layer.Grounded"), 1);
    EXPECT_EQ(base.find_state_hash(animator_string_hash("Grounded")), 1);
    EXPECT_NE(animator_string_hash("Grounded"), animator_string_hash("Airborne"));
    EXPECT_TRUE(g.loop);
    // Forward is the first parameter, so both the speed and the root motion scale resolve to index
    // 0.
    EXPECT_EQ(g.speed_parameter, 0);
    EXPECT_EQ(g.root_motion.scale_parameter, 0);
    // Event times are stored normalised and in order.
    ASSERT_EQ(g.events.size(), 2u);
    // With length 2 the raw times 0.5 and 1.5 become 0.25 and 0.75. The file lists 1.5 first, so
    // the value checked next proves that sorting moves an event's int along with its time.
    EXPECT_FLOAT_EQ(g.events[0].time, 0.25f);
    EXPECT_EQ(g.events[0].value, 1);
    EXPECT_FLOAT_EQ(g.events[1].time, 0.75f);
    ASSERT_EQ(g.transitions[0].conditions.size(), 2u);
    EXPECT_EQ(g.transitions[0].conditions[1].mode, AnimatorConditionMode::NotEqual);
    EXPECT_FLOAT_EQ(g.transitions[0].duration, 0.1f);
    EXPECT_FALSE(g.transitions[0].has_exit_time);
}

TEST(AnimController, RefusesMistakesNamingTheKey) {
    struct Case {
        const char* json;
        const char* where;
        const char* what;
    };
    // Each is one layer of states after the shared parameters.
    const std::vector<Case> cases = {
        {R"([{"name": "A", "transitions": [{"to": "Jump", "exitTime": 1}]}])", "layers[0].states[0].transitions[0].to",
         "unknown state 'Jump'"},
        {R"([{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "Speed", "mode": "greater", "value": 1}]}]}])",
         "layers[0].states[0].transitions[0].conditions[0].parameter", "unknown parameter 'Speed'"},
        {R"([{"name": "A", "length": -1}])", "layers[0].states[0].length", "above 0"},
        {R"([{"name": "A", "length": 0}])", "layers[0].states[0].length", "above 0"},
        {R"([{"name": "A", "lenght": 1}])", "layers[0].states[0].lenght", "unknown key"},
        {R"([{"name": "A"}, {"name": "A"}])", "layers[0].states[1].name", "duplicate state"},
        {R"([{"name": "A", "transitions": [{"to": "A"}]}])", "layers[0].states[0].transitions[0]", "conditions or an exit time"},
        {R"([{"name": "A", "transitions": [{"to": "A", "exitTime": -0.5}]}])", "layers[0].states[0].transitions[0].exitTime", "0 or more"},
        {R"([{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "b", "mode": "greater", "value": 1}]}]}])",
         "conditions[0].mode", "does not fit parameter 'b'"},
        {R"([{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "f", "mode": "equals", "value": 1}]}]}])",
         "conditions[0].mode", "does not fit parameter 'f'"},
        {R"([{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "i", "mode": "equals", "value": 1.5}]}]}])",
         "conditions[0].value", "expected an int"},
        {R"([{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "i", "mode": "less"}]}]}])",
         "conditions[0].value", "missing"},
        {R"([{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "t", "mode": "false"}]}]}])",
         "conditions[0].mode", "does not fit parameter 't'"},
        {R"([{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "b", "value": 1}]}]}])",
         "conditions[0].value", "takes no value"},
        {R"([{"name": "A", "length": 2, "events": [{"time": 2.5, "function": "Step"}]}])", "layers[0].states[0].events[0].time",
         "within the state's length"},
        {R"([{"name": "A", "events": [{"time": 0.5}]}])", "layers[0].states[0].events[0].function", "missing"},
        {R"([{"name": "A", "speedParameter": "b"}])", "layers[0].states[0].speedParameter", "is not a float"},
        {R"([{"name": "A", "rootMotion": {"velocity": [0, 1]}}])", "layers[0].states[0].rootMotion.velocity", "vector3"},
        {R"([])", "layers[0].states", "at least one state"},
        // Numbers that would run normalised time past what a double can count, or ints past 32 bits.
        {R"([{"name": "A", "length": 1e-30}])", "layers[0].states[0].length", "0.001 at least"},
        {R"([{"name": "A", "speed": 1e30}])", "layers[0].states[0].speed", "within +-1000"},
        {R"([{"name": "A", "speed": 1e39}])", "layers[0].states[0].speed", "out of range"},
        {R"([{"name": "A", "events": [{"time": 0.5, "function": "Step", "int": 4294967297}]}])",
         "layers[0].states[0].events[0].int", "int out of range"},
        {R"([{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "i", "mode": "equals", "value": -3000000000}]}]}])",
         "conditions[0].value", "int out of range"},
    };
    // One parameter of each type, so a case can pair a mode or value with a type it does not fit.
    const std::string params = R"("parameters": [{"name": "b", "type": "bool"}, {"name": "i", "type": "int"},
        {"name": "f", "type": "float"}, {"name": "t", "type": "trigger"}])";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The case's list becomes the states of a single layer, which is why full paths in the
        // table start at layers[0].
        const std::string text = "{" + params + R"(, "layers": [{"states": )" + c.json + "}]}";
        try {
            AnimatorController::parse(Json::parse(text));
            // Reached only when parse did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const FieldError& e) {
            // A substring match lets a case give just the tail of a long path, such as
            // conditions[0].mode.
            EXPECT_NE(e.where.find(c.where), std::string::npos) << e.where;
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
        }
    }

    // Mistakes outside the states.
    const std::vector<Case> outer = {
        {R"({"layers": []})", "layers", "at least one layer"},
        {R"({"states": []})", "states", "unknown key"},
        {R"({"parameters": [{"name": "t", "type": "trigger", "default": true}], "layers": [{"states": [{"name": "A"}]}]})",
         "parameters[0].default", "no default"},
        {R"({"parameters": [{"name": "x", "type": "vector"}], "layers": [{"states": [{"name": "A"}]}]})", "parameters[0].type",
         "unknown parameter type"},
        {R"({"parameters": [{"name": "x", "type": "int"}, {"name": "x", "type": "bool"}], "layers": [{"states": [{"name": "A"}]}]})",
         "parameters[1].name", "duplicate parameter"},
        {R"({"layers": [{"defaultState": "B", "states": [{"name": "A"}]}]})", "layers[0].defaultState", "unknown state 'B'"},
        {R"({"layers": [{"states": [{"name": "A"}], "anyState": [{"to": "A", "exitTime": 1}]}]})", "layers[0].anyState[0].exitTime",
         "unknown key"},
        {R"({"layers": [{"states": [{"name": "A"}]}, {"states": [{"name": "A"}]}]})", "layers[1].name", "missing"},
        {R"({"layers": [{"states": [{"name": "A"}]}, {"name": "Top", "weight": 2, "states": [{"name": "A"}]}]})", "layers[1].weight",
         "[0, 1]"},
    };
    // These texts are whole documents and go to parse as they stand, because their mistakes lie in
    // the parts that the loop above supplies itself: the top level, the parameters and the layers.
    for (const Case& c : outer) {
        SCOPED_TRACE(c.json);
        try {
            AnimatorController::parse(Json::parse(c.json));
            ADD_FAILURE() << "accepted";
        } catch (const FieldError& e) {
            EXPECT_NE(e.where.find(c.where), std::string::npos) << e.where;
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
        }
    }
}

TEST(AnimController, LoadsByPathThroughTheAssetStore) {
    App app({.seed = 1, .echo_log = false});
    register_platform_classes();
    auto* label = Resources::load<AnimatorController>("Animators/MoneyLabel");
    // Fatal on null, since the lines below dereference the pointer.
    ASSERT_TRUE(label);
    EXPECT_EQ(label->name, "MoneyLabel");
    // Any index will do, so the asset's states may be reordered; a miss, -1, fails. The bare state
    // name is enough here, while the walker test looks up by full path.
    EXPECT_GE(label->layers[0].find_state("add"), 0);

    std::string error;
    // The only state is A, so the transition to B cannot be resolved. The store reports this
    // through its return value and error instead of letting the FieldError out.
    EXPECT_FALSE(Resources::add_from_json("Animators/Broken", Json::parse(R"({"type": "AnimatorController",
        "layers": [{"states": [{"name": "A", "transitions": [{"to": "B", "exitTime": 1}]}]}]})"), &error));
    // The error text joins the key's path and the reason with a colon.
    EXPECT_NE(error.find("layers[0].states[0].transitions[0].to: unknown state 'B'"), std::string::npos) << error;
}

}  // namespace
