/*
 * Runs a small component through whole frames and reads back the list of GUI draws that each frame
 * left behind. The component draws once plainly, once under a rotated matrix and once without a
 * texture, and the test compares the recorded rects, names and turns. The GUI matrix and the
 * current event are global state, so the test also checks that both are back at their resting
 * values after a step.
 */
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/render/GUI.hpp"
#include "platform/render/GuiDrawer.hpp"
#include "platform/render/Texture2D.hpp"

#include <gtest/gtest.h>

using namespace qn;

namespace {

struct RadarDrawer : Component, GuiDrawer {
    Texture2D* map = nullptr;
    Texture2D* skin = nullptr;
    Material* mat = nullptr;
    float angle = 30;
    int calls = 0;
    bool saw_repaint = false;
    void OnGUI() override {
        ++calls;
        saw_repaint = Event::current().type == EventType::Repaint;
        Graphics::DrawTexture({10, 20, 200, 200}, map, mat);
        // RotateAroundPivot changes the shared GUI matrix, so it is saved here and put back;
        // otherwise the turn would leak into later draws.
        const Mat4 saved = GUI::matrix();
        GUIUtility::RotateAroundPivot(angle, {110, 120});
        GUI::DrawTexture({9, 19, 202, 202}, skin);
        GUI::set_matrix(saved);
        // A null texture adds no entry to the list and only logs a message, so three draw calls
        // leave two records.
        GUI::DrawTexture({0, 0, 1, 1}, nullptr);
    }
};

}  // namespace

TEST(GuiTest, DrawsAreRecordedPerFrameWithTheirTurn) {
    App app({.seed = 1, .echo_log = false});
    log_capture::clear();
    Texture2D map(4, 4), skin(4, 4);
    map.name = "miniMapTexture";
    skin.name = "radarSkin";
    Material mat("miniMapMat");
    auto* d = app.create_object("Radar")->add_component<RadarDrawer>();
    d->map = &map;
    d->skin = &skin;
    d->mat = &mat;
    EXPECT_EQ(Event::current().type, EventType::Layout);

    app.step();
    EXPECT_EQ(d->calls, 1);
    EXPECT_TRUE(d->saw_repaint);
    EXPECT_EQ(Event::current().type, EventType::Layout);
    const auto& draws = GUI::draws();
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0].texture, "miniMapTexture");
    EXPECT_EQ(draws[0].material, "miniMapMat");
    EXPECT_EQ(draws[0].rect, (Rect{10, 20, 200, 200}));
    EXPECT_EQ(draws[0].rotation, 0);
    EXPECT_EQ(draws[1].texture, "radarSkin");
    EXPECT_TRUE(draws[1].material.empty());
    EXPECT_NEAR(draws[1].rotation, 30, 1e-4f);
    EXPECT_NEAR(draws[1].pivot.x, 110, 1e-3f);
    EXPECT_NEAR(draws[1].pivot.y, 120, 1e-3f);
    // The pivot stays where it is under the matrix.
    Vec4 p = draws[1].matrix * Vec4(110, 120, 0, 1);
    EXPECT_NEAR(p.x, 110, 1e-3f);
    EXPECT_NEAR(p.y, 120, 1e-3f);
    EXPECT_EQ(GUI::matrix(), Mat4(1.0f));
    EXPECT_EQ(log_capture::count("GUI: DrawTexture with no texture"), 1);

    // The next frame's list replaces the last; a turn of 360 - heading reads back in (-180, 180].
    d->angle = 360 - 90;
    app.step();
    ASSERT_EQ(GUI::draws().size(), 2u);
    EXPECT_NEAR(GUI::draws()[1].rotation, -90, 1e-3f);
    // The second frame made the same null draw, yet the count stays at 1: the message is not
    // repeated per frame.
    EXPECT_EQ(log_capture::count("GUI: DrawTexture with no texture"), 1);

    d->set_enabled(false);
    app.step();
    EXPECT_EQ(d->calls, 2);
    // The list is emptied even when nothing draws, so the last frame's entries do not linger.
    EXPECT_TRUE(GUI::draws().empty());
    // Enabled again first, so that only the inactive object can be what holds the call back.
    d->set_enabled(true);
    d->game_object()->set_active(false);
    app.step();
    EXPECT_EQ(d->calls, 2);
}
