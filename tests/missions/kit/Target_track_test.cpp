/*
 * Steers a Target_track through a live camera and checks where its marker lands, how it is turned
 * and scaled, and when the distance label shows. The fixture wires a marker, an image and a label
 * under one HUD object. The tests then hand over a goal with Set_track_target, move it with
 * place(), which also runs a frame, and read the marker back. Expected positions are in screen
 * pixels worked out from the camera's own size, so they hold at another resolution.
 */
#include "missions/kit/Target_track.hpp"
#include "tests/missions/mission_world.hpp"

namespace qn::test {
namespace {

struct Arrow : ::testing::Test {
    MissionWorld w;
    Target_track* track = nullptr;
    RectTransform* marker = nullptr;
    Image* image = nullptr;
    Text* label = nullptr;
    Camera* cam = nullptr;
    Transform* goal = nullptr;
    Transform* from = nullptr;

    void SetUp() override {
        cam = w.cam->get_component<Camera>();
        w.orbit->set_enabled(false);  // the camera stays at the origin looking along +z
        w.cam->transform()->set_position({0, 0, 0});
        GameObject* hud = w.ui("Track", w.cam);
        GameObject* m = w.ui("Marker", hud);
        marker = static_cast<RectTransform*>(m->transform());
        image = m->add_component<Image>();
        label = w.ui("Distance", hud)->add_component<Text>();
        track = hud->add_component<Target_track>();
        track->indicator_target = marker;
        track->image_target = image;
        track->text_distance = label;
        track->offset_y = 40;
        goal = w.app.create_object("Goal")->transform();
        from = w.app.create_object("From")->transform();
        // Runs one frame with no target set. NoTargetHidesTheMarkerAndTheLabel depends on it, as
        // it checks the hidden state before doing anything else.
        w.app.step(0.02f);
    }
    void place(Vec3 p) {
        goal->set_position(p);
        w.app.step(0.02f);
    }
};

TEST_F(Arrow, NoTargetHidesTheMarkerAndTheLabel) {
    EXPECT_FALSE(image->game_object()->active_self());
    EXPECT_FALSE(label->game_object()->active_self());
    // No frame follows, so the call itself has to bring the image back. The null second argument
    // leaves no point to measure from, and the label stays off.
    track->Set_track_target(goal, nullptr);
    EXPECT_TRUE(image->game_object()->active_self());
    EXPECT_FALSE(label->game_object()->active_self());
}

TEST_F(Arrow, OnScreenAtTheEdgesAndBehind) {
    const float W = static_cast<float>(cam->pixel_width()), H = static_cast<float>(cam->pixel_height());
    // Off-screen goals are pinned to the edge they pass. {100, 100, 10} passes two, so the marker
    // goes to the corner (W, H), and the sideways angle of 90 wins over the 180 of a goal straight
    // above.
    struct Case {
        const char* name;
        Vec3 world;
        bool visible;
        float x, y;  // expected, NAN: the projected coordinate
        float angle;
    } cases[] = {
        {"middle", {0, 0, 10}, true, W / 2, H / 2 + 40, 0},
        {"above the top", {0, 100, 10}, false, W / 2, H, 180},
        {"below the bottom", {0, -100, 10}, false, W / 2, 0, 0},
        {"off the right", {100, 0, 10}, false, W, H / 2, 90},
        {"off the left", {-100, 0, 10}, false, 0, H / 2, -90},
        {"above and right", {100, 100, 10}, false, W, H, 90},
        {"below and left", {-100, -100, 10}, false, 0, 0, -90},
    };
    track->Set_track_target(goal, from);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(c.world);
        EXPECT_EQ(track->isVisible, c.visible);
        EXPECT_NEAR(marker->position().x, c.x, 0.5f);
        EXPECT_NEAR(marker->position().y, c.y, 0.5f);
        // Read as a signed turn from 0, because the table writes a left turn as -90 and not as
        // 270.
        EXPECT_NEAR(delta_angle(0, marker->euler_angles_world().z), c.angle, 0.01f);
        EXPECT_NEAR(marker->local_scale().x, c.visible ? 0.3f : 0.7f, 1e-5f);
        EXPECT_EQ(label->game_object()->active_self(), c.visible);
    }
    // Behind the camera: at the bottom edge, mirrored left to right.
    struct Behind {
        Vec3 world;
    } behind[] = {{{3, 0, -10}}, {{-200, 0, -10}}, {{200, 0, -10}}};
    for (const Behind& b : behind) {
        // An sx past the right edge pins the marker to the left one and the reverse; in between it
        // is flipped. With a W of 800, an sx of 500 would give 300.
        const float sx = cam->WorldToScreenPoint(b.world).x;
        const float expect = sx > W ? 0 : sx < 0 ? W : W - sx;
        place(b.world);
        EXPECT_FALSE(track->isVisible);
        EXPECT_NEAR(marker->position().x, expect, 0.5f);
        EXPECT_NEAR(marker->position().y, 0, 1e-4f);
        EXPECT_NEAR(marker->local_scale().x, 0.7f, 1e-5f);
    }
}

TEST_F(Arrow, TheLabelShowsWholeUnitsAndOnlyWithAPointToMeasureFrom) {
    // The distance is 10 - 0.01 = 9.99, which must read "9 m": the fraction is cut off, where
    // rounding would give "10 m".
    from->set_position({0, 0, 0.01f});
    track->Set_track_target(goal, from);
    place({0, 0, 10});
    EXPECT_EQ(label->text, "9 m");
    EXPECT_TRUE(log_capture::contains("screenPosition = "));
    track->Set_track_target(goal, nullptr);
    place({0, 0, 10});
    EXPECT_FALSE(label->game_object()->active_self());
}

}  // namespace
}  // namespace qn::test
