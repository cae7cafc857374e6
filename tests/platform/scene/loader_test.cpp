/*
 * Loads scenes from JSON text written in the tests and checks the objects, field values, hook
 * order and errors that result. The tests go through the fixture's load, which acts at once
 * instead of at the end of a frame, and then find objects by their path in the app. Hook calls are
 * read from journal() and log lines from log_capture; a test that needs just the part after a
 * certain step clears them first. Hooks such as Start need an app.step() after the load, while
 * Awake and OnEnable have run by the time it returns.
 */
#include "platform/scene/Layers.hpp"
#include "platform/scene/SceneManager.hpp"
#include "tests/platform/scene/test_classes.hpp"

#include <gtest/gtest.h>

#include <optional>

using namespace qn;
using namespace qn::scene_test;

namespace {

struct SceneLoader : SceneFixtureBase, ::testing::Test {
    // Gives false when the scene is refused and puts the reason in error if the caller passes one.
    // The name test.json is what errors must mention, and the log calls the scene 'test'.
    bool load(const std::string& json, std::string* error = nullptr) {
        return SceneManager::load_scene_json_now(json, "test.json", error);
    }
};

// Hud comes first in the text but refers to World and Car further down, so references can only be
// resolved once all objects exist. The scene uses each kind of value a field can hold: plain
// values, vectors, colours, references, assets, lists, records and events.
TEST_F(SceneLoader, SetsEveryKindOfFieldAndReachesObjectsLaterInTheFile) {
    std::string error;
    ASSERT_TRUE(load(R"({"objects": [
      {"name": "Hud", "tag": "MainCamera", "layer": "UI", "components": [
        {"type": "ScProbe", "fields": {
          "count": 7, "speed": 2.5, "label": "money", "flag": true, "offset": [1, 2, 3],
          "tint": "#FF000080", "turn": {"x": 0, "y": 0, "z": 0, "w": 2}, "mood": 2,
          "target": {"ref": "/World/Car"}, "other": {"ref": "/World/Car", "component": "ScOther"},
          "prefab": {"asset": "Prefabs/Car"}, "sound": {"asset": "Sounds/Horn"},
          "numbers": [1, 2, 3], "targets": [{"ref": "/World"}, null, {"ref": "/World/Car"}],
          "price": {"amount": 5, "currency": "$"}, "prices": [{"amount": 1}, {"currency": "R"}],
          "on_click": [{"target": {"ref": "/World/Car"}, "op": "Hit", "arg": 3}]}}]},
      {"name": "World", "layer": 9, "active": false,
       "transform": {"position": [10, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2]},
       "children": [{"name": "Car", "components": [{"type": "ScOther", "enabled": false}, {"type": "ScProbe"}],
                     "transform": {"position": [0, 0, 1]}}]}
    ]})", &error)) << error;

    GameObject* hud = app.find_by_path("/Hud");
    GameObject* world = app.find_by_path("/World");
    GameObject* car = app.find_by_path("/World/Car");
    // World is switched off and still found by its path. Asserted because everything below
    // dereferences these pointers.
    ASSERT_TRUE(hud && world && car);
    auto* p = hud->get_component<ScProbe>();
    EXPECT_EQ(p->count, 7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_EQ(p->label, "money");
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->offset, Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(p->tint.r, 1.0f);
    // The last two digits of #FF000080 are the alpha: hex 80 is 128, out of 255.
    EXPECT_NEAR(p->tint.a, 128 / 255.0f, 1e-6);
    // The file gives (0, 0, 0, 2), of length 2, and dividing by that leaves w at 1.
    EXPECT_FLOAT_EQ(p->turn.w, 1.0f);  // normalised
    EXPECT_EQ(p->mood, Mood::Angry);
    // A reference without a component gives the object itself; with one, as in the next line, it
    // gives that component on the object.
    EXPECT_EQ(p->target.get(), car);
    EXPECT_EQ(p->other.get(), car->get_component<ScOther>());
    ASSERT_TRUE(p->prefab);
    EXPECT_EQ(p->prefab->path, "Prefabs/Car");
    ASSERT_TRUE(p->sound);
    EXPECT_FLOAT_EQ(p->sound->length, 1.5f);
    EXPECT_EQ(p->numbers, (std::vector<int>{1, 2, 3}));
    // The null in the list keeps its place as an empty reference, so the entries after it do not
    // move up.
    ASSERT_EQ(p->targets.size(), 3u);
    EXPECT_EQ(p->targets[0].get(), world);
    EXPECT_FALSE(p->targets[1]);
    EXPECT_EQ(p->price.amount, 5);
    // This record leaves out its amount, and the one before it its currency; members may be
    // missing.
    EXPECT_EQ(p->prices[1].currency, "R");
    // Sends Hit with the argument 3 to Car. It arrives even though Car's parent is switched off
    // and another component comes first on Car.
    p->on_click.invoke();
    EXPECT_EQ(car->get_component<ScProbe>()->hits, 3);

    EXPECT_EQ(hud->tag(), "MainCamera");
    EXPECT_EQ(app.main_camera_object(), hud);
    EXPECT_EQ(hud->layer(), 5);
    EXPECT_EQ(world->layer(), 9);
    EXPECT_FALSE(world->active_self());
    // Car is not switched off itself; it is inactive because World, above it, is.
    EXPECT_FALSE(car->active_in_hierarchy());
    EXPECT_FALSE(car->get_component<ScOther>()->enabled());
    Vec3 pos = car->transform()->position();  // (10,0,0) + rotated 90° about y, scaled 2: (12, 0, 0)
    EXPECT_NEAR(pos.x, 12, 1e-4);
    EXPECT_NEAR(pos.z, 0, 1e-4);
}

// A refers to B, which comes later, and B to A1, which comes earlier, so neither could see its
// target in Awake if fields were set object by object with the hooks in between.
TEST_F(SceneLoader, HooksRunAfterEveryFieldIsSetInFileOrderAndStartWaitsForTheFrame) {
    ASSERT_TRUE(load(R"({"objects": [
      {"name": "A", "components": [{"type": "ScProbe", "fields": {"target": {"ref": "/B"}}}],
       "children": [{"name": "A1", "components": [{"type": "ScProbe"}]}]},
      {"name": "Off", "active": false, "components": [{"type": "ScProbe"}]},
      {"name": "B", "components": [{"type": "ScProbe", "fields": {"target": {"ref": "/A/A1"}}}]}
    ]})"));
    // All Awake calls come before the first OnEnable, and a parent comes before its children and
    // the next root. Off is missing because an inactive object gets no hooks yet.
    EXPECT_EQ(journal(), (std::vector<std::string>{"Awake A", "Awake A1", "Awake B", "OnEnable A", "OnEnable A1",
                                                   "OnEnable B"}));
    EXPECT_TRUE(app.find_by_path("/B")->get_component<ScProbe>()->target_set_at_awake);
    journal().clear();
    app.step();
    EXPECT_EQ(journal(), (std::vector<std::string>{"Start A", "Start A1", "Start B"}));
    journal().clear();
    // The hooks held back at load run inside this call, without waiting for a frame.
    app.find_by_path("/Off")->set_active(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"Awake Off", "OnEnable Off"}));
    // The four are A, A1, Off and B: children and inactive objects count too.
    EXPECT_TRUE(log_capture::contains("Scene 'test' loaded (4 objects)"));
}

TEST_F(SceneLoader, ColourStringsAreExactlyHashAndSixOrEightHexDigits) {
    // Loads a scene with one probe whose tint is the given text and returns the colour, or nothing
    // if the load was refused. The text goes into the JSON as it stands, so it must not contain
    // quotes or backslashes.
    auto tint = [&](const std::string& text) {
        const bool ok = load(R"({"objects": [{"name": "A", "components": [{"type": "ScProbe", "fields": {"tint": ")" + text +
                             R"("}}]}]})");
        return ok ? std::optional<Color>(app.find_by_path("/A")->get_component<ScProbe>()->tint) : std::nullopt;
    };
    // Several of these have the right length and would pass a lenient number parser taking two
    // characters at a time, which accepts a sign, a leading space or 0x. The others have five or
    // seven digits, no digits, no hash or spaces.
    for (const char* bad : {"#-1-1-1", "#ffffffzz", "#+1+1+1", "# fffff", "#ffff f", "#0xffff", "#fffff", "#fffffff",
                            "ffffff", "#", "", "#ffffff ", "#ff ff ff"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(tint(bad));
    }
    const std::optional<Color> c = tint("#FF8000c0");
    ASSERT_TRUE(c);
    // Hex 80 is 128 and c0 is 192; upper and lower case digits may be mixed.
    EXPECT_FLOAT_EQ(c->g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(c->a, 192 / 255.0f);
    // Six digits leave the alpha at full. It also shows that /A is now the newly loaded object, as
    // the one before had 192.
    EXPECT_FLOAT_EQ(tint("#00ff00")->a, 1.0f);
}

// An object has one transform. ScRect becomes it, the object's "transform" block still applies to
// it, and the entry of type Transform in the list sets fields on that same component instead of
// adding a second.
TEST_F(SceneLoader, SpecialisedTransformTakesThePlaceOfThePlainOne) {
    ASSERT_TRUE(load(R"({"objects": [{"name": "Panel", "transform": {"position": [1, 2, 3]},
      "components": [{"type": "ScRect", "fields": {"width": 300}}, {"type": "Transform", "fields": {"localScale": [2, 2, 2]}}],
      "children": [{"name": "Label"}]}]})"));
    GameObject* panel = app.find_by_path("/Panel");
    auto* rect = dynamic_cast<ScRect*>(panel->transform());
    ASSERT_TRUE(rect);
    EXPECT_FLOAT_EQ(rect->width, 300);
    EXPECT_EQ(rect->local_position(), Vec3(1, 2, 3));
    EXPECT_EQ(rect->local_scale(), Vec3(2, 2, 2));
    // The child must hang from the ScRect itself, not from a plain transform that was there before
    // it.
    EXPECT_EQ(app.find_by_path("/Panel/Label")->transform()->parent(), rect);
}

// The flag marks texts refused before the current scene is touched: broken JSON, too much nesting,
// a repeated key, a number out of range or no list of objects. Other mistakes show up while the
// new scene is being built, when the old one has already been given up.
struct BrokenCase {
    const char* name;
    std::string json;
    std::vector<const char*> expected;  // each must appear in the error
    bool keeps_old_scene = false;       // text that is no scene at all leaves the old one in place
};

TEST_F(SceneLoader, BrokenDataFailsWithOneErrorNamingThePlaceAndLeavesNothing) {
    // Errors give the place twice: as the object's path, such as /A/B, and as the position in the
    // JSON, such as objects[0].children[0]. Inside a template the position counts from the
    // template's own file. Two numbers are picked by size: 4294967297 is 2^32 + 1 and would wrap
    // to 1 in a 32-bit int, and 1e300 fits a double but not a float, which ends near 3.4e38.
    const std::vector<BrokenCase> cases = {
        {"broken JSON", R"({"objects": [{"name": "A"},]})", {"test.json", "broken JSON", "line 1"}, true},
        {"nested too deep", R"({"objects": [{"components": [{"type": "ScProbe", "fields": {"numbers": )" +
                                std::string(300, '[') + std::string(300, ']') + "}}]}]}",
         {"test.json", "nested deeper than 256 levels"}, true},
        {"no objects list", R"({"object": []})", {"test.json", "needs a list \"objects\""}, true},
        {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})", {"object '/A'", "unknown key 'colour'", "objects[0]"}},
        {"unknown component type", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Nope"}]}]}]})",
         {"object '/A/B'", "component 'Nope'", "unknown component type", "objects[0].children[0].components[0].type"}},
        {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "ScProbe", "fields": {"cuont": 1}}]}]})",
         {"object '/A'", "component 'ScProbe'", "field 'cuont'", "unknown field"}},
        {"wrong value type", R"({"objects": [{"name": "A", "components": [{"type": "ScProbe", "fields": {"count": "3"}}]}]})",
         {"field 'count'", "expected an int", "objects[0].components[0].fields.count"}},
        {"wrong list element", R"({"objects": [{"name": "A", "components": [{"type": "ScProbe", "fields": {"numbers": [1, "x"]}}]}]})",
         {"field 'numbers[1]'", "expected an int"}},
        {"wrong record member", R"({"objects": [{"name": "A", "components": [{"type": "ScProbe", "fields": {"prices": [{}, {"amount": true}]}}]}]})",
         {"field 'prices[1].amount'"}},
        {"dangling reference", R"({"objects": [{"name": "A", "components": [{"type": "ScProbe", "fields": {"target": {"ref": "/A/Gone"}}}]}]})",
         {"field 'target'", "'/A/Gone' resolves to no object"}},
        {"component the target lacks", R"({"objects": [{"name": "A", "components": [{"type": "ScProbe", "fields": {"other": {"ref": "/A"}}}]}]})",
         {"field 'other'", "nothing of the expected type"}},
        {"template path in a scene", R"({"objects": [{"name": "A", "components": [{"type": "ScProbe", "fields": {"target": {"ref": "./A"}}}]}]})",
         {"field 'target'", "for templates"}},
        {"missing asset", R"({"objects": [{"name": "A", "components": [{"type": "ScProbe", "fields": {"sound": {"asset": "Sounds/Gone"}}}]}]})",
         {"field 'sound'", "no asset at 'Sounds/Gone'"}},
        {"asset of another kind", R"({"objects": [{"name": "A", "components": [{"type": "ScProbe", "fields": {"prefab": {"asset": "Sounds/Horn"}}}]}]})",
         {"field 'prefab'", "nothing of the expected type"}},
        {"scene event without receiver", R"({"objects": [{"name": "A", "components": [{"type": "ScProbe", "fields": {"on_click": [{"target": {"ref": "/A"}, "op": "Jump"}]}}]}]})",
         {"field 'on_click[0]'", "'Jump'"}},
        {"unknown layer", R"({"objects": [{"name": "A", "layer": "Radar"}]})", {"object '/A'", "\"layer\"", "objects[0].layer"}},
        {"layer out of range", R"({"objects": [{"name": "A", "layer": 32}]})", {"\"layer\" must be 0 to 31"}},
        {"short position", R"({"objects": [{"name": "A", "transform": {"position": [1, 2]}}]})",
         {"component 'Transform'", "3 numbers", "objects[0].transform"}},
        {"missing template", R"({"objects": [{"template": "Prefabs/Gone", "name": "X"}]})", {"object '/X'", "no asset at 'Prefabs/Gone'"}},
        {"template with a broken file", R"({"objects": [{"template": "Prefabs/Broken"}]})", {"Broken.json", "broken JSON"}},
        {"template containing itself", R"({"objects": [{"template": "Prefabs/Loop"}]})", {"Loop.json", "contains itself"}},
        {"wrong field inside a template", R"({"objects": [{"name": "Root", "children": [{"template": "Prefabs/BadField"}]}]})",
         {"BadField.json", "object '/Root/BadField/Inner'", "field 'nope'", "object.children[0].components[0].fields"}},
        {"override of a missing object", R"({"objects": [{"template": "Prefabs/Car", "overrides": {"Body/Tyre": {"ScOther": {"value": 1}}}}]})",
         {"test.json", "/Car/Body/Tyre", "no such object"}},
        {"empty key", R"({"objects": [{"name": "A", "": 1}]})", {"object '/A'", "unknown key ''"}},
        {"empty key in a component", R"({"objects": [{"name": "A", "components": [{"type": "ScProbe", "": 1}]}]})",
         {"component 'ScProbe'", "unknown key ''"}},
        {"key twice", R"({"objects": [{"name": "A", "components": [], "components": [{"type": "ScProbe"}]}]})",
         {"test.json", "duplicate key 'components'", "objects[0]"}, true},
        {"number past the double range", R"({"objects": [{"name": "A", "transform": {"position": [1e400, 0, 0]}}]})",
         {"test.json", "1e400", "objects[0].transform.position[0]"}, true},
        {"event argument past int", R"({"objects": [{"name": "A", "components": [{"type": "ScProbe", "fields": {"on_click": [{"target": {"ref": "/A"}, "op": "Hit", "arg": 4294967297}]}}]}]})",
         {"field 'on_click[0].arg'", "int out of range"}},
        {"event argument past float", R"({"objects": [{"name": "A", "components": [{"type": "ScProbe", "fields": {"on_click": [{"target": {"ref": "/A"}, "op": "Hit", "arg": 1e300}]}}]}]})",
         {"field 'on_click[0].arg'", "float out of range"}},
        {"event argument the operation cannot take", R"({"objects": [{"name": "A", "components": [{"type": "ScProbe", "fields": {"on_click": [{"target": {"ref": "/A"}, "op": "Hit", "arg": "not an int"}]}}]}]})",
         {"field 'on_click[0].arg'", "'Hit' cannot take the argument \"not an int\""}},
        {"every mistake at once", R"({"objects": [{"name": "A", "tag": 3}, {"name": "B", "components": [{"type": "ScProbe", "fields": {"flag": 1}}]}]})",
         {"2 errors", "object '/A'", "field 'flag'"}},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Something of a previous scene that must go either way.
        ASSERT_TRUE(load(R"({"objects": [{"name": "Old"}]})"));
        // Cleared after Old has loaded, so that the counts below belong to the broken scene alone.
        log_capture::clear();
        journal().clear();
        std::string error;
        EXPECT_FALSE(load(c.json, &error));
        for (const char* e : c.expected) EXPECT_NE(error.find(e), std::string::npos) << e << " not in: " << error;
        // One log line for each load, even in the last case, where two mistakes are gathered under
        // "2 errors".
        EXPECT_EQ(log_capture::count("failed to load"), 1);
        EXPECT_TRUE(journal().empty()) << "a hook ran on a broken scene";
        EXPECT_EQ(SceneManager::active_scene_index(), -1);
        app.step();
        // Counted after a frame, so leftovers that appear late are caught as well. The 1 is Old,
        // still in place; 0 means that both Old and the half-built scene are gone.
        EXPECT_EQ(app.object_count(), c.keeps_old_scene ? 1u : 0u);
    }
}

TEST_F(SceneLoader, LayerNamesComeFromTheTableAndTheSettings) {
    // The key is the layer's number written as text and the value its name. These add to the names
    // in the table, such as UI for 5, and do not replace them.
    Settings::set("layers", Json{{"9", "Radar"}, {"13", "Furniture"}});
    const std::vector<std::pair<const char*, int>> cases = {
        {"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}, {"Radar", 9}, {"Furniture", 13}, {"Nope", -1}};
    for (auto [name, layer] : cases) {
        EXPECT_EQ(layer_from_name(name), layer) << name;
        // Names are checked in both directions, but -1 stands for an unknown name and has none to
        // give back.
        if (layer >= 0) {
            EXPECT_EQ(layer_name(layer), name);
        }
    }
    EXPECT_TRUE(log_capture::contains("Unknown layer name 'Nope'"));
    // Layer 3 is in range but unnamed, and 99 is past the last layer, 31. Both give an empty name
    // instead of an error.
    EXPECT_EQ(layer_name(3), "");
    EXPECT_EQ(layer_name(99), "");
    // The loader takes names from the settings too: the test of broken data refuses a layer of
    // this same name, because there the setting is not made.
    ASSERT_TRUE(load(R"({"objects": [{"name": "Icon", "layer": "Radar"}]})"));
    EXPECT_EQ(app.find_by_path("/Icon")->layer(), 9);
}

}  // namespace
