/*
 * Tests what instantiate builds from templates and from live objects: names, poses, hooks and,
 * above all, where references lead. A reference to something inside the copied tree must point
 * into the new copy, while one to an outside object or an asset keeps its target. Templates nested
 * in other templates and in scenes are covered too, with the overrides laid over them, as is a
 * broken template that must leave nothing behind. Most inputs are fixture files or inline scene
 * JSON, and the journal shows which hooks ran and when.
 */
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/SceneManager.hpp"
#include "tests/platform/scene/test_classes.hpp"

#include <gtest/gtest.h>

using namespace qn;
using namespace qn::scene_test;

namespace {

struct SceneTemplate : SceneFixtureBase, ::testing::Test {
    // Compares axis by axis with a little slack, since poses pass through floating-point rotation
    // maths.
    static void expect_near(Vec3 a, Vec3 b) {
        EXPECT_NEAR(a.x, b.x, 1e-4);
        EXPECT_NEAR(a.y, b.y, 1e-4);
        EXPECT_NEAR(a.z, b.z, 1e-4);
    }
};

TEST_F(SceneTemplate, InstancesReferToTheirOwnPartsAndWakeInsideTheCall) {
    Template* car = Resources::load_template("Prefabs/Car");
    ASSERT_TRUE(car);
    GameObject* parent = app.create_object("Street");
    // Away from the origin, so that local and world positions differ: local {1, 2, 3} under {100,
    // 0, 0} is {101, 2, 3} in the world.
    parent->transform()->set_position({100, 0, 0});

    GameObject* a = instantiate(car, parent->transform());
    // Checked before any step and before the second instance: Awake and OnEnable have run by the
    // time the call returns, while Start waits for the next step.
    EXPECT_EQ(journal(), (std::vector<std::string>{"Awake Car(Clone)", "OnEnable Car(Clone)"}));
    GameObject* b = instantiate(car, Vec3(0, 0, 50), Quat(1, 0, 0, 0));
    ASSERT_TRUE(a && b);

    // The name keeps the template's name before a 7-character suffix.
    EXPECT_EQ(a->name(), "Car(Clone)");
    // "Car(Clone)" has 10 characters, and cutting 7 leaves "Car".
    EXPECT_EQ(a->name().substr(0, a->name().size() - 7), car->name);
    // Both come from one template, so each probe must refer to parts of its own instance and not
    // to those of its sibling.
    for (GameObject* go : {a, b}) {
        auto* p = go->get_component<ScProbe>();
        EXPECT_EQ(p->target.get(), go->transform()->find("Body/Wheel")->game_object());
        EXPECT_EQ(p->other.get(), go->get_component<ScOther>());
        EXPECT_TRUE(p->sound);
        // The probe records this flag in Awake, so it shows that references were filled in before
        // the hooks ran.
        EXPECT_TRUE(p->target_set_at_awake);
    }
    // Local pose kept under the parent; the world pose replaces position and rotation, not the scale.
    EXPECT_EQ(a->transform()->parent(), parent->transform());
    expect_near(a->transform()->local_position(), {1, 2, 3});
    expect_near(a->transform()->position(), {101, 2, 3});
    expect_near(a->transform()->local_euler_angles(), {0, 90, 0});
    expect_near(b->transform()->position(), {0, 0, 50});
    expect_near(b->transform()->euler_angles_world(), {0, 0, 0});
    expect_near(b->transform()->local_scale(), {2, 2, 2});

    journal().clear();
    app.step();
    EXPECT_EQ(journal(), (std::vector<std::string>{"Start Car(Clone)", "Start Car(Clone)"}));
}

TEST_F(SceneTemplate, NestedTemplatesTakeTheirOwnTransformAndOverrides) {
    GameObject* g = instantiate(Resources::load_template("Prefabs/Garage"));
    ASSERT_TRUE(g);
    GameObject* car = g->transform()->find("Spot/Car")->game_object();
    GameObject* wheel = car->transform()->find("Body/Wheel")->game_object();
    // The instance entry's position replaces the template's; its rotation and scale stay.
    expect_near(car->transform()->local_position(), {5, 0, 0});
    expect_near(car->transform()->local_euler_angles(), {0, 90, 0});
    expect_near(car->transform()->local_scale(), {2, 2, 2});
    EXPECT_EQ(wheel->get_component<ScOther>()->value, 9);
    auto* car_probe = car->get_component<ScProbe>();
    EXPECT_EQ(car_probe->label, "parked");
    EXPECT_EQ(car_probe->target.get(), wheel);  // the inner template's own "./" still holds
    ASSERT_EQ(car_probe->targets.size(), 1u);
    EXPECT_EQ(car_probe->targets[0].get(), g->transform()->find("Spot")->game_object());  // "./" of the outer file
    // A reference from the outer template can reach through the nested instance to a part deep
    // inside it.
    EXPECT_EQ(g->get_component<ScProbe>()->target.get(), wheel);

    // A template whose root is an instance of another.
    GameObject* sedan = instantiate(Resources::load_template("Prefabs/Sedan"));
    ASSERT_TRUE(sedan);
    // The outer template's name is used, even though the root is itself an instance of another
    // template.
    EXPECT_EQ(sedan->name(), "Sedan(Clone)");
    EXPECT_EQ(sedan->get_component<ScProbe>()->label, "sedan");
    EXPECT_EQ(sedan->get_component<ScProbe>()->target.get(), sedan->transform()->find("Body/Wheel")->game_object());
}

TEST_F(SceneTemplate, SceneInstancesAreNamedAfterTheTemplateAndSceneRefsReachIntoThem) {
    // Hud comes first but refers to a wheel that exists only once the Lot entry below it is
    // expanded, and Taxi refers back to Hud. This works only if references are resolved after the
    // objects are made.
    ASSERT_TRUE(SceneManager::load_scene_json_now(R"({"objects": [
      {"name": "Hud", "components": [{"type": "ScProbe", "fields": {"target": {"ref": "/Lot/Taxi/Body/Wheel"}}}]},
      {"name": "Lot", "children": [
        {"template": "Prefabs/Car"},
        {"template": "Prefabs/Car", "name": "Taxi", "active": false, "transform": {"scale": [1, 1, 1]},
         "overrides": {"": {"ScProbe": {"target": {"ref": "/Hud"}}}}}]}
    ]})", "lot.json"));
    // The entry gives no name, so the template's is used, without the "(Clone)" that instantiate
    // adds.
    GameObject* plain = app.find_by_path("/Lot/Car");
    GameObject* taxi = app.find_by_path("/Lot/Taxi");
    ASSERT_TRUE(plain && taxi);
    EXPECT_FALSE(taxi->active_self());
    // The entry's transform gives only a scale, so the position is still the template's {1, 2, 3},
    // while {1, 1, 1} replaces its scale of 2.
    expect_near(taxi->transform()->local_position(), {1, 2, 3});
    expect_near(taxi->transform()->local_scale(), {1, 1, 1});
    // The empty key in "overrides" addresses the root of the instance, so it is the taxi's own
    // probe that gets this target.
    EXPECT_EQ(taxi->get_component<ScProbe>()->target.get(), app.find_by_path("/Hud"));
    EXPECT_EQ(app.find_by_path("/Hud")->get_component<ScProbe>()->target.get(), app.find_by_path("/Lot/Taxi/Body/Wheel"));
}

TEST_F(SceneTemplate, BrokenTemplateLogsOneErrorAndBuildsNothing) {
    GameObject* holder = app.create_object("Holder");
    const size_t before = app.object_count();
    Template* bad = Resources::load_template("Prefabs/BadField");
    ASSERT_TRUE(bad);  // the file is a template; its entries are checked when it is made
    EXPECT_EQ(instantiate(bad, holder->transform()), nullptr);
    EXPECT_EQ(log_capture::count("could not be instantiated"), 1);
    EXPECT_TRUE(log_capture::contains("field 'nope'"));
    // No step has run yet, so outside a build nothing of the failed instance may remain once the
    // call returns.
    EXPECT_EQ(app.object_count(), before);
    EXPECT_EQ(holder->transform()->child_count(), 0);
    // The cast picks the Template overload, as instantiate also takes a GameObject pointer. Null
    // in gives null out.
    EXPECT_EQ(instantiate(static_cast<Template*>(nullptr)), nullptr);

    // Inside someone else's build the broken parts stay asleep and are gone by the end of the frame.
    app.begin_build();
    EXPECT_EQ(instantiate(bad, holder->transform()), nullptr);
    GameObject* good = instantiate(Resources::load_template("Prefabs/Car"), holder->transform());
    app.end_build();
    // The journal was not cleared during this test, so this also proves that neither failed
    // attempt ran a hook.
    EXPECT_EQ(journal(), (std::vector<std::string>{"Awake Car(Clone)", "OnEnable Car(Clone)"}));
    app.step();
    EXPECT_EQ(app.object_count(), before + 3);  // the car, its body and wheel
    EXPECT_EQ(holder->transform()->child_count(), 1);
    EXPECT_EQ(holder->transform()->get_child(0)->game_object(), good);
}

TEST_F(SceneTemplate, CopiesOfLiveObjectsPointIntoThemselves) {
    // The bag's probe refers to its own child, to the bag itself, to an outside object and to an
    // asset, so a single copy shows how each kind of reference is treated.
    ASSERT_TRUE(SceneManager::load_scene_json_now(R"({"objects": [
      {"name": "Outside"},
      {"name": "Bag", "tag": "Pick_up", "layer": 9, "transform": {"position": [1, 0, 0]}, "components": [
        {"type": "ScProbe", "enabled": false, "fields": {"count": 3, "target": {"ref": "/Bag/Handle"},
          "other": {"ref": "/Bag/Handle", "component": "ScOther"}, "targets": [{"ref": "/Outside"}, {"ref": "/Bag"}],
          "sound": {"asset": "Sounds/Horn"}, "on_click": [{"target": {"ref": "/Bag"}, "op": "Hit", "arg": 2}]}}],
       "children": [{"name": "Handle", "active": false, "transform": {"position": [0, 1, 0]},
                     "components": [{"type": "ScOther", "fields": {"value": 5}}]}]}
    ]})", "bag.json"));
    GameObject* bag = app.find_by_path("/Bag");
    bag->get_component<ScProbe>()->count = 4;  // changed at run time: the copy takes the live value
    GameObject* holder = app.create_object("Hand");
    holder->transform()->set_position({0, 10, 0});
    journal().clear();

    GameObject* copy = instantiate(bag, holder->transform());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "Bag(Clone)");
    EXPECT_EQ(copy->tag(), "Pick_up");
    EXPECT_EQ(copy->layer(), 9);
    EXPECT_EQ(journal(), (std::vector<std::string>{"Awake Bag(Clone)"}));  // disabled: woken, not enabled
    // The bag's local {1, 0, 0} is kept under the hand at {0, 10, 0}, which gives {1, 10, 0}.
    expect_near(copy->transform()->position(), {1, 10, 0});
    GameObject* handle = copy->transform()->find("Handle")->game_object();
    EXPECT_FALSE(handle->active_self());
    expect_near(handle->transform()->local_position(), {0, 1, 0});
    EXPECT_EQ(handle->get_component<ScOther>()->value, 5);

    auto* p = copy->get_component<ScProbe>();
    EXPECT_FALSE(p->enabled());
    EXPECT_EQ(p->count, 4);
    EXPECT_EQ(p->target.get(), handle);
    EXPECT_EQ(p->other.get(), handle->get_component<ScOther>());
    EXPECT_EQ(p->targets[0].get(), app.find_by_path("/Outside"));
    // The list keeps its order, and each entry is treated by itself: the first still points
    // outside, the second moved from the bag to the copy.
    EXPECT_EQ(p->targets[1].get(), copy);
    EXPECT_EQ(p->sound.get(), bag->get_component<ScProbe>()->sound.get());
    // The event's target was the bag and is now the copy. Hit with argument 2 therefore takes the
    // copy's hits from 0 to 2 and leaves the bag's at 0, even though the probe is disabled.
    p->on_click.invoke();
    EXPECT_EQ(p->hits, 2);
    EXPECT_EQ(bag->get_component<ScProbe>()->hits, 0);

    // With a pose given, position and rotation are set in world space and replace the bag's own
    // {1, 0, 0}.
    GameObject* placed = instantiate(bag, Vec3(5, 5, 5), euler({0, 180, 0}));
    expect_near(placed->transform()->position(), {5, 5, 5});
    expect_near(placed->transform()->euler_angles_world(), {0, 180, 0});
}

}  // namespace
