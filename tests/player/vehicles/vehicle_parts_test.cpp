// Small vehicle pieces: the walk to a door round the body, dents, and the lights that follow the clock.
#include "core/hub/UI_element.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/register.hpp"
#include "platform/render/SkinnedMeshRenderer.hpp"
#include "player/entry/Path_find_at_car.hpp"
#include "player/register.hpp"
#include "player/vehicles/Deformation.hpp"
#include "player/vehicles/Enabler_lights.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qn;

namespace {

// A car at the origin facing +z with its six points: corners at (+-1.5, +-3), doors at (+-1.5, 0.5).
class DoorPath : public ::testing::Test {
 protected:
    App app{{.seed = 1, .echo_log = false}};
    GameObject* car = nullptr;
    GameObject* seeker = nullptr;
    std::vector<Ref<Transform>> points;
    // The order is part of the contract: four corners clockwise from the front left, then the left
    // and the right door. The tests reach the doors as points[4] and points[5].
    const char* names[6] = {"FL", "FR", "RR", "RL", "LD", "RD"};
    void SetUp() override {
        car = app.create_object("Car");
        // The car stands unrotated at the origin, so these local positions are also world
        // positions and can be compared directly with the seeker's.
        const Vec3 at[6] = {{-1.5f, 0, 3}, {1.5f, 0, 3}, {1.5f, 0, -3}, {-1.5f, 0, -3}, {-1.5f, 0, 0.5f}, {1.5f, 0, 0.5f}};
        for (int i = 0; i < 6; ++i) {
            GameObject* p = app.create_object(names[i], car->transform());
            p->transform()->set_local_position(at[i]);
            points.emplace_back(p->transform());
        }
        seeker = app.create_object("Seeker");
    }
    // Runs one of the three route functions and flattens its answer into text such as "FL FR RD
    // right": the points in walking order, then the side of the door. The callback writes to a
    // local string, so it has to run before the function returns; if it never runs, the result is
    // empty.
    std::string route(bool (*op)(const std::vector<Ref<Transform>>&, Transform*, Transform*, const Path_find_at_car::Callback&),
                      Vec3 at) {
        seeker->transform()->set_position(at);
        std::string out;
        op(points, car->transform(), seeker->transform(), [&](Path_find_at_car::Route r, bool right) {
            for (auto& t : r) out += t->game_object()->name() + " ";
            out += right ? "right" : "left";
        });
        return out;
    }
};

TEST_F(DoorPath, RoutesGoRoundTheBodyToTheChosenDoor) {
    // The last three fields are the expected routes of GetIn, GetIn_Right_door and GetIn_Left_door
    // from the same spot.
    struct Case {
        const char* name;
        Vec3 at;
        bool left_usable, right_usable;
        const char* get_in;
        const char* right;
        const char* left;
    };
    // From (-2.5, 1) the left door is about 1.1 away and the front left corner about 2.2, so the
    // walk goes straight to the door. From (-3, 5) the corner is 2.5 away and the door about 4.7,
    // so the corner comes first. A route to the far side passes both corners of the nearer end.
    const Case cases[] = {
        {"beside the left door, nearer to it than the corner", {-2.5f, 0, 1}, true, true, "LD left", "FL FR RD right", "LD left"},
        {"front left, nearer to the corner", {-3, 0, 5}, true, true, "FL LD left", "FL FR RD right", "FL LD left"},
        {"rear right", {3, 0, -5}, true, true, "RR RD right", "RR RD right", "RR RL LD left"},
        {"front right", {2, 0, 4}, true, true, "FR RD right", "FR RD right", "FR FL LD left"},
        {"rear left", {-2, 0, -4}, true, true, "RL LD left", "RL RR RD right", "RL LD left"},
        {"in front on the centre line counts as front left", {0, 0, 6}, true, true, "FL LD left", "FL FR RD right", "FL LD left"},
        {"left door shut: from the left side, round to the right", {-2.5f, 0, 1}, false, true, "FL FR RD right", "FL FR RD right", "LD left"},
        {"left door shut and the right one too: still the right", {-2, 0, -4}, false, false, "RL RR RD right", "RL RR RD right", "RL LD left"},
        {"right door shut: round to the left", {2, 0, 4}, true, false, "FR FL LD left", "FR RD right", "FR FL LD left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A door is shut by deactivating its point. GetIn alone reacts to that: with the left door
        // shut, GetIn_Left_door still answers "LD left".
        points[4]->game_object()->set_active(c.left_usable);
        points[5]->game_object()->set_active(c.right_usable);
        EXPECT_EQ(route(&Path_find_at_car::GetIn, c.at), c.get_in);
        EXPECT_EQ(route(&Path_find_at_car::GetIn_Right_door, c.at), c.right);
        EXPECT_EQ(route(&Path_find_at_car::GetIn_Left_door, c.at), c.left);
    }
}

TEST_F(DoorPath, AVehicleWithoutItsSixPointsGivesNoRoute) {
    log_capture::clear();
    // Dropping the right door leaves five points. The function must report failure by its return
    // value and the log, and must not call back with a partial route.
    points.pop_back();
    bool called = false;
    EXPECT_FALSE(Path_find_at_car::GetIn(points, car->transform(), seeker->transform(),
                                         [&](Path_find_at_car::Route, bool) { called = true; }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(log_capture::contains("a vehicle needs six path points"));
}

class Dents : public ::testing::Test {
 protected:
    App app{{.seed = 1, .echo_log = false}};
    Deformation* d = nullptr;
    SkinnedMeshRenderer* skin = nullptr;
    // The object is built here and not in SetUp because its type differs per test and has to be
    // set before the first frame runs.
    void make(int type) {
        register_platform_classes();
        register_player_classes();
        GameObject* go = app.create_object("Dented");
        skin = go->add_component<SkinnedMeshRenderer>();
        d = go->add_component<Deformation>();
        d->type = type;
        d->deform_skin = skin;
        d->deformation_value = 30;
    }
    void seconds(float s) {
        for (int i = 0; i < static_cast<int>(s * 50); ++i) app.step(0.02f);
    }
};

TEST_F(Dents, ACarTakesDentsAfterThreeSecondsUntilTheShapeIsFull) {
    make(Deformation::Car);
    // 145 frames reach 2.9 s and the next ten reach 3.1 s, so the two calls fall on either side of
    // the three-second arming time.
    seconds(2.9f);
    d->dent_from({0, 0, -3});
    EXPECT_EQ(skin->GetBlendShapeWeight(4), 0);  // not armed yet
    seconds(0.2f);
    // Each accepted hit adds deformation_value, 30, to both rear shapes. Fullness is tested before
    // adding, so a shape at 90 still takes a hit and ends at 120, above 100.
    for (int hit = 1; hit <= 5; ++hit) d->dent_from({0, 0, -3});  // from behind
    // 30, 60, 90, 120: the fifth hit finds shape 4 full and changes neither.
    EXPECT_EQ(skin->GetBlendShapeWeight(4), 120);
    EXPECT_EQ(skin->GetBlendShapeWeight(5), 120);
    EXPECT_EQ(skin->GetBlendShapeWeight(0), 0);
    // The front has its own pair of shapes, so full rear shapes do not stop a hit from this side.
    d->dent_from({0, 0, 2});  // from the front
    EXPECT_EQ(skin->GetBlendShapeWeight(0), 30);
    EXPECT_EQ(skin->GetBlendShapeWeight(1), 30);
}

TEST_F(Dents, AStreetLightBendsOnceTowardTheHit) {
    make(Deformation::Street_light);
    // No time passes before this hit, so a street light needs no arming. The weights here come to
    // 20 per unit of offset, 2 to the right giving 40 and 1 in front giving 20, and not to the
    // deformation_value of 30.
    d->dent_from({2, 0, 1});  // two to the right, one in front
    EXPECT_EQ(skin->GetBlendShapeWeight(3), 40);
    EXPECT_EQ(skin->GetBlendShapeWeight(2), 20);
    EXPECT_TRUE(d->bent());
    // This hit comes from the opposite side and would move the other two shapes; both stay at 0
    // because the light has already bent.
    d->dent_from({-3, 0, -3});
    EXPECT_EQ(skin->GetBlendShapeWeight(1), 0);
    EXPECT_EQ(skin->GetBlendShapeWeight(0), 0);
}

TEST(NightLights, OnFromNineInTheEveningOffFromSixInTheMorning) {
    App app({.seed = 1, .echo_log = false});
    GameObject* lamp = app.create_object("Lamp");
    GameObject* light = app.create_object("Light", lamp->transform());
    auto* e = lamp->add_component<Enabler_lights>();
    // The component sits on the lamp and switches a child object, so it keeps running while the
    // light is off and can turn it on again.
    e->disable_object = light;
    struct Case {
        float hour;
        bool on;
    };
    // The hub's hour is whole between its rolls; 20 stands for 20:59.
    const Case cases[] = {{20, false}, {21, true}, {23, true}, {0, true}, {5, true}, {6, false}, {12, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hour);
        UI_element::time_world_h = c.hour;
        for (int i = 0; i < 190; ++i) app.step(1 / 60.f);  // past the next look, every 3 s
        EXPECT_EQ(light->active_self(), c.on);
    }
    // The world hour is static, so it is put back for whatever test runs next.
    UI_element::time_world_h = 0;
}

}  // namespace
