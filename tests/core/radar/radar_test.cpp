/*
 * Tests a radar that gives each target an arrow and a rim marker and shows one or the other by
 * distance. Targets sign themselves up on the frame after they are added, and the radar keeps them
 * in parallel lists, so one index leads to the object, its arrow and its rim marker. Visibility is
 * read in two ways: by the layer for near and far, and by the colour's alpha for switched-off
 * targets and police on the rim.
 */
#include "core/radar/Radar.hpp"
#include "core/radar/RadarTarget.hpp"
#include "core/register.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/register.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/SpriteRenderer.hpp"
#include "platform/scene/Layers.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace qn;

namespace {

// A radar with its three named helpers, a main target at the origin and targets added by their own
// RadarTarget at start.
struct ArrowRadar : ::testing::Test {
    App app{{.seed = 9, .echo_log = false}};
    Radar* radar = nullptr;
    GameObject* player = nullptr;

    void SetUp() override {
        register_platform_classes();
        register_core_classes();
        // The radar's visible and hidden layers are looked up by name, so both names need a number
        // before the radar is created.
        Settings::set("layers", nlohmann::json{{"9", "Radar"}, {"10", "Invisible"}});
        app.begin_build();
        app.create_object("helpTransform");
        app.create_object("RadarCamera")->add_component<Camera>();
        app.create_object("radarBG");
        radar = app.create_object("Radar")->add_component<Radar>();
        // This is also the radius of the rim: a target farther than 40 from the main target is
        // shown there.
        radar->radarDistance = 40;
        player = app.create_object("Player");
        auto* main = player->add_component<RadarTarget>();
        main->MainTarget = true;
        app.end_build();
        app.step();
    }
    void TearDown() override { Settings::reset(); }
    // The flags are set before the step because the target signs up with the radar when it starts.
    // Set later, they would miss that moment.
    RadarTarget* add(const char* name, Vec3 at, bool cops = false, bool main = false) {
        GameObject* go = app.create_object(name);
        go->transform()->set_position(at);
        auto* t = go->add_component<RadarTarget>();
        t->Cops = cops;
        t->MainTarget = main;
        app.step();
        return t;
    }
    // Returns -1 for an object the radar does not know, so the result needs a check before it is
    // used as an index.
    int index_of(GameObject* go) const {
        for (size_t i = 0; i < radar->enemyTargets.size(); ++i)
            if (radar->enemyTargets[i].get() == go) return static_cast<int>(i);
        return -1;
    }
    SpriteRenderer* arrow(int i) const { return radar->target[i]->get_component<SpriteRenderer>(); }
    SpriteRenderer* rim(int i) const { return radar->borders[i]->get_component<SpriteRenderer>(); }
};

// The main target stands at the origin. A target 50 away is beyond the 40 of the radar, so its
// marker sits on the rim at distance 40 in the same direction; one 20 away keeps its arrow. The
// marker that is not needed moves to the hidden layer.
TEST_F(ArrowRadar, FarTargetsShowOnTheRimAndNearOnesInPlace) {
    EXPECT_EQ(radar->mainTarget.get(), player);
    RadarTarget* far = add("Far", {50, 0, 0});
    RadarTarget* near = add("Near", {0, 0, 20});
    const int radar_layer = layer_from_name("Radar"), hidden = layer_from_name("Invisible");
    app.step();
    const int f = index_of(far->game_object()), n = index_of(near->game_object());
    ASSERT_GE(f, 0);
    const Vec3 r = radar->borders[f]->transform()->position();
    EXPECT_NEAR(distance(r, radar->transform()->position()), 40, 1e-3) << "on the rim";
    EXPECT_NEAR(r.z, 0, 1e-3) << "toward the target";
    EXPECT_EQ(radar->borders[f]->layer(), radar_layer);
    EXPECT_EQ(radar->target[f]->layer(), hidden);
    EXPECT_EQ(radar->target[n]->layer(), radar_layer);
    EXPECT_EQ(radar->borders[n]->layer(), hidden);

    // A disabled target keeps its place in the lists, so the index stays valid, but both of its
    // markers become fully transparent.
    near->set_enabled(false);
    app.step();
    EXPECT_FLOAT_EQ(arrow(n)->color.a, 0);
    EXPECT_FLOAT_EQ(rim(n)->color.a, 0);
}

TEST_F(ArrowRadar, PoliceBlinkRedThenBlueAndAMainPoliceCarIsNoMainTarget) {
    RadarTarget* cop = add("Police", {10, 0, 0}, true, true);
    EXPECT_EQ(radar->mainTarget.get(), player) << "a police car is never followed";
    const int c = index_of(cop->game_object());
    ASSERT_GE(c, 0);
    // The blinking is tested with both flags on: a chase is running and police are within radar
    // distance.
    radar->Cops = true;
    radar->PoliceOnRadarDistance = true;
    struct Step {
        int frames;
        Color colour;
    } steps[] = {{30, {1, 0, 0, 1}}, {60, {0, 0, 1, 1}}, {60, {1, 0, 0, 1}}};
    // The frame counts add up, so the samples fall at 30, 90 and 150 frames, sixty apart, and each
    // meets the next colour in turn.
    for (const Step& s : steps) {
        app.run_frames(s.frames);
        EXPECT_EQ(arrow(c)->color, s.colour);
        EXPECT_FLOAT_EQ(rim(c)->color.a, 0) << "rim arrows of police are hidden";
    }
    radar->Cops = false;
    app.step();
    EXPECT_EQ(arrow(c)->color, (Color{1, 0, 0, 1})) << "after the chase the police stay red";
    EXPECT_TRUE(radar->CopsSearch);
}

}  // namespace
