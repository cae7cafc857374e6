// The parking check: rays down from a vehicle's corners onto a spot's collider, and 3 s of holding.
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/physics/BoxCollider.hpp"
#include "platform/register.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "player/parking/Parking.hpp"
#include "player/parking/Parking_manager.hpp"
#include "player/register.hpp"

#include <gtest/gtest.h>

using namespace qn;

namespace {

constexpr int kSpotLayer = 8;

// A 4 x 6 spot on layer 8 at the origin (its top at y = 0), a car whose corners stand 1 m up.
class ParkingTest : public ::testing::Test {
 protected:
    App app{{.seed = 1, .echo_log = false}};
    GameObject* car = nullptr;
    std::vector<Ref<Transform>> corners;
    Parking p;
    Image *inside = nullptr, *hold = nullptr;
    Text* label = nullptr;

    void SetUp() override {
        register_platform_classes();
        register_player_classes();
        GameObject* spot = app.create_object("Spot");
        spot->set_layer(kSpotLayer);
        spot->transform()->set_position({0, -0.5f, 0});
        spot->add_component<BoxCollider>()->set_size({4, 1, 6});
        car = app.create_object("Car");
        for (Vec3 c : {Vec3(-1, 1, 2), Vec3(1, 1, 2), Vec3(-1, 1, -2), Vec3(1, 1, -2)}) {
            GameObject* k = app.create_object("Corner", car->transform());
            k->transform()->set_local_position(c);
            corners.emplace_back(k->transform());
        }
        GameObject* panel = app.create_object("Panel");
        inside = bar("Inside", panel);
        hold = bar("Hold", panel);
        label = app.create_object("Label", panel->transform())->add_component<Text>();
        p.layerMask = 1 << kSpotLayer;
        p.image_parking = inside;
        p.image_parking_hold = hold;
        p.text_hold = label;
        p.panel_parking = panel;
        p.Start();
        p.name_hold = "Hold";
        p.name_complete = "Completed";
        p.GetRayPoints(corners);
    }
    Image* bar(const char* name, GameObject* panel) {
        GameObject* parent = app.create_object(std::string(name) + "_bar", panel->transform());
        return app.create_object(name, parent->transform())->add_component<Image>();
    }
    // One frame of `dt` and one step of the check.
    bool step(float dt = 0.1f) {
        app.step(dt);
        return p.Update();
    }
    void put_car(Vec3 at) { car->transform()->set_position(at); }
};

TEST_F(ParkingTest, ThreeCornersInsideDriveTheShareTowardSeventyFiveSmoothly) {
    put_car({2.5f, 0, 0});  // the right corners hang past the spot's edge
    EXPECT_EQ(p.hit_count, 0);
    float last = 0;
    put_car({1.5f, 0, 0});
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(step());
    EXPECT_EQ(p.hit_count, 2);
    put_car({0, 0, 2.5f});  // the front two hang over: still two
    EXPECT_TRUE(step());
    EXPECT_EQ(p.hit_count, 2);
    // Three of four: the front-right corner alone off the spot.
    corners[1]->set_local_position({3, 1, 2});
    put_car({0, 0, 0});
    for (int i = 0; i < 60; ++i) {
        EXPECT_TRUE(step());
        EXPECT_GE(inside->fill_amount(), last - 1e-5f);
        EXPECT_LE(inside->fill_amount(), 0.75f + 1e-5f);
        last = inside->fill_amount();
    }
    EXPECT_NEAR(inside->fill_amount(), 0.75f, 0.01f);
    EXPECT_EQ(label->text, std::to_string(static_cast<int>(inside->fill_amount() * 100)) + " %");
    EXPECT_EQ(p.timer, 0);
}

TEST_F(ParkingTest, HoldingThreeSecondsCompletesAndAMissStartsTheHoldAgain) {
    put_car({0, 0, 0});
    // Steps of 1/8 s add up exactly.
    for (int i = 0; i < 23; ++i) EXPECT_TRUE(step(0.125f));  // 2.875 s
    EXPECT_EQ(label->text, "Hold");
    EXPECT_NEAR(hold->fill_amount(), 2.875f / 3, 1e-4f);
    put_car({3, 0, 0});  // one miss
    EXPECT_TRUE(step(0.125f));
    EXPECT_EQ(p.timer, 0);
    put_car({0, 0, 0});
    for (int i = 0; i < 24; ++i) EXPECT_TRUE(step(0.125f));  // a further 3 s
    EXPECT_EQ(p.timer, 3);
    EXPECT_FALSE(step(0.125f));  // at exactly 3 s the next step answers false
    EXPECT_EQ(label->text, "Completed");
    EXPECT_FALSE(p.isWork);
    EXPECT_FALSE(step(0.125f));  // and keeps answering so while all rays hit
}

TEST_F(ParkingTest, AGroundFurtherThanFiveUnitsIsNotInside) {
    put_car({0, 5.2f, 0});  // corners 6.2 above the spot
    EXPECT_TRUE(step());
    EXPECT_EQ(p.hit_count, 0);
    put_car({0, 3.5f, 0});
    EXPECT_TRUE(step());
    EXPECT_EQ(p.hit_count, 4);
}

TEST_F(ParkingTest, WithoutCornerPointsNothingIsEverParked) {
    p.GetRayPoints({});
    for (int i = 0; i < 50; ++i) EXPECT_TRUE(step());
    EXPECT_EQ(inside->fill_amount(), 0);
    EXPECT_EQ(label->text, "0 %");
}

TEST_F(ParkingTest, TheManagerShowsItsPanelWhileHoldingAndHidesItOnRequest) {
    GameObject* cam = app.create_object("Main Camera");
    auto* m = cam->add_component<Parking_manager>();
    m->layerMask = 1 << kSpotLayer;
    m->panel_parking = p.panel_parking;
    m->image_parking = inside;
    m->image_parking_hold = hold;
    m->text_hold = label;
    app.step(0.1f);  // Start hides the panel
    EXPECT_FALSE(p.panel_parking->active_self());
    // Bound by name, as scene events and scripts call it: four wheel objects stand for their transforms.
    const OpInfo* set_points = m->class_info()->find_op("SetRayPoints");
    ASSERT_NE(set_points, nullptr);
    std::vector<Arg> wheels;
    for (const Ref<Transform>& c : corners) wheels.emplace_back(c->game_object());
    ASSERT_TRUE(set_points->accepts(wheels, true));
    set_points->call(m, wheels);
    ASSERT_EQ(m->raycastPoint.size(), 4u);
    EXPECT_EQ(m->raycastPoint[2].get(), corners[2].get());
    put_car({0, 0, 0});
    app.step(0.1f);
    EXPECT_TRUE(m->Update_parking());
    EXPECT_EQ(m->hit_count, 4);
    EXPECT_TRUE(p.panel_parking->active_self());
    m->Hide_parking_panel();
    EXPECT_FALSE(p.panel_parking->active_self());
    EXPECT_FALSE(m->isWork);
    EXPECT_EQ(m->timer, 0);
    EXPECT_EQ(hold->fill_amount(), 0);
}

}  // namespace
