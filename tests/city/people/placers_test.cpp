// The random placers and props: groups placed one per interval, single-pose groups and entries, the
// authoring round trip, the prop that jumps away, the turntable, the room box and the load check.
#include "city/people/Custom_placer.hpp"
#include "city/people/Dynamic_obj.hpp"
#include "city/people/InfoToReflMaterial.hpp"
#include "city/people/ResLoadtest.hpp"
#include "city/people/Rotator.hpp"
#include "city/people/object_placer.hpp"
#include "platform/engine/Time.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Material.hpp"
#include "tests/city/people/people_fixture.hpp"

#include <nlohmann/json.hpp>

using namespace qn;

namespace {

// Three groups with one pose each, at x = 1, 2 and 3. An unplaced object still sits at 0, so its
// position alone tells whether its turn has come.
TEST(PlacersTest, GroupsArePlacedOnePerIntervalThenThePlacerRests) {
    test::PeopleWorld w(false);
    GameObject* go = w.app->create_object("Placer");
    auto* placer = go->add_component<object_placer>();
    std::vector<GameObject*> objects;
    for (int g = 0; g < 3; ++g) {
        GameObject* o = w.app->create_object("Group", go->transform());
        objects.push_back(o);
        object_placer::Object_place group;
        group.target_obj = o->transform();
        group.place.push_back({Vec3(static_cast<float>(g + 1), 0, 0), euler(0, 90, 0)});
        placer->obj_place.push_back(group);
    }
    w.frames(1);
    // Read only after a frame has run, since the placer's interval is drawn at random and the
    // waits below are built from it.
    const float interval = placer->add_time;
    EXPECT_GE(interval, 1);
    EXPECT_LE(interval, 2.5f);
    // The first group goes on the first frame after start (the timer starts at now), the rest one
    // interval apart.
    w.frames(1);
    EXPECT_EQ(objects[0]->transform()->local_position(), Vec3(1, 0, 0));
    EXPECT_EQ(objects[1]->transform()->local_position(), Vec3(0, 0, 0));
    // The extra 0.05 s is about three frames of slack. Over both waits it adds up to 0.1 s, far
    // less than the shortest interval of 1 s, so the next group cannot come early.
    w.seconds(interval + 0.05f);
    EXPECT_EQ(objects[1]->transform()->local_position(), Vec3(2, 0, 0));
    EXPECT_EQ(objects[2]->transform()->local_position(), Vec3(0, 0, 0));
    w.seconds(interval + 0.05f);
    EXPECT_EQ(objects[2]->transform()->local_position(), Vec3(3, 0, 0));
    EXPECT_NEAR(euler_angles(objects[2]->transform()->local_rotation()).y, 90, 1e-3);
    EXPECT_FALSE(placer->enabled());
}

// No frame is stepped here: both authoring calls must have their full effect on the child list by
// the time they return. The copies stand at x = 0, 2 and 4; the first call records those poses and
// keeps one copy, the second uses up the poses and brings the count back to three.
TEST(PlacersTest, AuthoringTurnsCopiesIntoPosesAndBack) {
    test::PeopleWorld w(false);
    GameObject* go = w.app->create_object("Placer");
    auto* placer = go->add_component<object_placer>();
    object_placer::Object_place group;
    for (int i = 0; i < 3; ++i) {
        GameObject* copy = w.app->create_object("Bench", go->transform());
        copy->transform()->set_local_position({static_cast<float>(i) * 2, 0, 1});
        group.temp_obj.push_back(copy->transform());
    }
    placer->obj_place.push_back(group);
    placer->Generate_positions();
    ASSERT_EQ(placer->obj_place[0].place.size(), 3u);
    EXPECT_EQ(go->transform()->children().size(), 1u) << "only the first copy stays";
    EXPECT_EQ(placer->obj_place[0].place[2].position, Vec3(4, 0, 1));
    placer->ReGenerate_Objects();
    EXPECT_TRUE(placer->obj_place[0].place.empty());
    std::vector<float> xs;
    for (Transform* c : go->transform()->children()) xs.push_back(c->local_position().x);
    // Sorted because the order of the children is not part of the promise, only that each pose is
    // filled once.
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{0, 2, 4})) << "one object on every recorded pose";
}

TEST(PlacersTest, ASinglePoseOrEntryIsAlwaysTakenAndNoneIsHarmless) {
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        test::PeopleWorld w(false);
        // Seeded after the App is built, because the App is given a seed of its own, and before
        // the frame in which the place is chosen.
        random::seed(seed);
        GameObject* go = w.app->create_object("Prop");
        auto* c = go->add_component<Custom_placer>();
        // The second part is Euler angles in degrees, unlike the poses of object_placer, which
        // hold a rotation made by euler().
        c->random_places.push_back({{3, 0, 4}, {0, 45, 0}});
        w.frames(1);
        EXPECT_EQ(c->random_value, 0);
        EXPECT_EQ(go->transform()->local_position(), Vec3(3, 0, 4));
        EXPECT_NEAR(go->transform()->local_euler_angles().y, 45, 1e-3);
    }
    // A new world also empties the captured log, so the messages checked below come from these two
    // components and not from the loop.
    test::PeopleWorld w(false);
    w.app->create_object("Empty")->add_component<Custom_placer>();
    auto* placer = w.app->create_object("Empty_groups")->add_component<object_placer>();
    // A default group has neither a target nor poses; the placer has to report it and carry on.
    placer->obj_place.emplace_back();
    w.seconds(3);
    EXPECT_TRUE(log_capture::contains("no places to choose from"));
    EXPECT_TRUE(log_capture::contains("has no object"));
}

// One world serves four unrelated props in turn. Each is given its references before the next
// frame is stepped, so that its first update already finds them.
TEST(PropsTest, JumpsAwaySpinsAndFeedsTheRoomBox) {
    test::PeopleWorld w;
    GameObject* prop = w.point("Box_prop", {0, 0.5f, 0});
    // As a trigger the prop does not hold the ball up; the ball's Rigidbody supplies the moving
    // body for the contact. Falling 2.5 m takes about 0.7 s under normal gravity, well inside the
    // 2 s limit.
    prop->add_component<BoxCollider>()->set_is_trigger(true);
    // The test waits for y below -50, halfway down to this height, which tells the jump from any
    // small shift near the ground.
    prop->add_component<Dynamic_obj>()->unused_pos = {0, -100, 0};
    GameObject* ball = w.point("Ball", {0, 3, 0});
    ball->add_component<BoxCollider>()->set_size({0.3f, 0.3f, 0.3f});
    ball->add_component<Rigidbody>();
    ASSERT_TRUE(w.run_until([&] { return prop->transform()->position().y < -50; }, 2)) << "never jumped away";

    GameObject* table = w.point("Turntable", {0, 0, 0});
    table->add_component<Rotator>();
    // Thirty frames make half a second, so the 30 degrees expected equal 60 degrees per second at
    // this step.
    w.frames(30);
    EXPECT_NEAR(table->transform()->euler_angles_world().y, 30, 1e-2);

    Resources::add_from_json("Materials/Test/Mirror", Json{{"type", "Material"}});
    GameObject* room = w.point("Room_box", {10, 2, 4});
    // The scale is read as the full size of the room, so half of it goes each way from the centre:
    // x runs from 10 - 3 = 7 to 13, y from 2 - 2 = 0 to 4, z from 4 - 4 = 0 to 8.
    room->transform()->set_local_scale({6, 4, 8});
    auto* refl = w.app->create_object("Mirror")->add_component<InfoToReflMaterial>();
    refl->boundingBox = room;
    refl->material = Resources::load<Material>("Materials/Test/Mirror");
    w.frames(1);
    EXPECT_EQ(refl->material->GetVector("_BBoxMin"), Vec4(7, 0, 0, 0));
    EXPECT_EQ(refl->material->GetVector("_BBoxMax"), Vec4(13, 4, 8, 0));
    EXPECT_EQ(refl->material->GetVector("_EnviCubeMapPos"), Vec4(10, 2, 4, 0));

    w.app->create_object("Check")->add_component<ResLoadtest>();
    w.frames(1);
    EXPECT_TRUE(log_capture::contains("have"));
    EXPECT_TRUE(log_capture::contains("-------have"));
}

}  // namespace
