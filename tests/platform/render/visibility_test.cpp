#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/render/SpriteRenderer.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qn;

namespace {

struct VisibilityLog : Component {
    std::vector<std::string> events;
    void OnBecameVisible() override { events.push_back("visible"); }
    void OnBecameInvisible() override { events.push_back("invisible"); }
};

class VisibilityTest : public ::testing::Test {
 protected:
    App app{{.seed = 1, .echo_log = false}};
    Camera* cam = nullptr;
    GameObject* thing = nullptr;
    MeshRenderer* mesh = nullptr;
    VisibilityLog* log = nullptr;

    void SetUp() override {
        cam = app.create_object("Cam")->add_component<Camera>();
        cam->farClipPlane = 500;
        thing = app.create_object("Thing");
        mesh = thing->add_component<MeshRenderer>();
        mesh->set_local_bounds({{0, 0, 0}, {2, 2, 2}});
        log = thing->add_component<VisibilityLog>();
    }
    void place(Vec3 p) { thing->transform()->set_position(p); }
    std::vector<std::string> take() { return std::exchange(log->events, {}); }
};

using Events = std::vector<std::string>;

}  // namespace

TEST_F(VisibilityTest, CallbacksWhenEnteringAndLeavingTheView) {
    place({0, 0, 20});
    app.step();
    EXPECT_EQ(take(), Events{"visible"});
    EXPECT_TRUE(mesh->is_visible());
    app.step();
    EXPECT_EQ(take(), Events{});  // only changes are told

    place({0, 0, -20});  // behind
    app.step();
    EXPECT_EQ(take(), Events{"invisible"});
    EXPECT_FALSE(mesh->is_visible());

    place({0, 0, 20});
    app.step();
    mesh->set_enabled(false);  // a switched-off renderer leaves the view
    app.step();
    EXPECT_EQ(take(), (Events{"visible", "invisible"}));
    mesh->set_enabled(true);
    app.step();
    EXPECT_EQ(take(), Events{"visible"});

    // An object switched off hears nothing; back on, it is seen again.
    thing->set_active(false);
    app.step();
    EXPECT_EQ(take(), Events{});
    EXPECT_FALSE(mesh->is_visible());
    thing->set_active(true);
    app.step();
    EXPECT_EQ(take(), Events{"visible"});

    // Without any enabled camera nothing is seen.
    cam->set_enabled(false);
    app.step();
    EXPECT_EQ(take(), Events{"invisible"});
}

TEST_F(VisibilityTest, WhatCountsAsSeen) {
    struct Case {
        const char* name;
        Vec3 position;
        int layer;
        int mask;
        float cull15;
        bool ortho;
        bool seen;
    };
    const Case cases[] = {
        {"ahead", {0, 0, 20}, 0, -1, 0, false, true},
        {"beyond the far plane", {0, 0, 600}, 0, -1, 0, false, false},
        {"box reaching back over the far plane", {0, 0, 500.5f}, 0, -1, 0, false, true},
        {"inside the near plane", {0, 0, -1.2f}, 0, -1, 0, false, false},
        {"far off to the side", {100, 0, 20}, 0, -1, 0, false, false},
        {"box overlapping the left edge", {-(std::tan(30 * kDeg2Rad) * 20 * 16 / 9.0f) - 0.9f, 0, 20}, 0, -1, 0,
         false, true},
        {"layer masked out", {0, 0, 20}, 9, ~(1 << 9), 0, false, false},
        {"layer past its cull distance", {0, 0, 140}, 15, -1, 130, false, false},
        {"layer within its cull distance", {0, 0, 120}, 15, -1, 130, false, true},
        {"other layer ignores that distance", {0, 0, 140}, 16, -1, 130, false, true},
        {"orthographic, inside the size", {8, 4, 100}, 0, -1, 0, true, true},
        {"orthographic, above the size", {0, 6.5f, 100}, 0, -1, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        place(c.position);
        thing->set_layer(c.layer);
        cam->cullingMask = c.mask;
        cam->layerCullDistances[15] = c.cull15;
        cam->orthographic = c.ortho;
        cam->orthographicSize = c.ortho ? -5.0f : 5.0f;  // the sign only mirrors
        app.step();
        EXPECT_EQ(mesh->is_visible(), c.seen);
    }
}

TEST_F(VisibilityTest, AnyEnabledCameraCountsAndSpritesHaveTheirOwnBox) {
    place({0, 0, -20});
    auto* back = app.create_object("Back");
    back->transform()->set_rotation(euler(0, 180, 0));
    back->add_component<Camera>();
    app.step();
    EXPECT_TRUE(mesh->is_visible());  // the second camera looks that way

    // A sprite 4 units wide with its pivot at the left edge reaches right into the view.
    auto owned = std::make_unique<Sprite>();
    Sprite* sprite = owned.get();
    sprite->rect = {0, 0, 400, 100};
    sprite->pivot = {0, 0.5f};
    auto* go = app.create_object("Sprite");
    auto* sr = go->add_component<SpriteRenderer>();
    sr->sprite = sprite;
    EXPECT_NEAR(sr->bounds().center.x, 2, 1e-5f);
    EXPECT_NEAR(sr->bounds().size.x, 4, 1e-5f);
    sr->flipX = true;
    EXPECT_NEAR(sr->bounds().center.x, -2, 1e-5f);
    go->transform()->set_local_scale({2, 2, 2});
    EXPECT_NEAR(sr->bounds().size.x, 8, 1e-5f);
}

// Renderers that stand still are filed by where they stand; the view still finds exactly those it
// holds, hears of one that moves again, and turning the camera away hides them all.
TEST_F(VisibilityTest, StillRenderersAreFiledAndMovesAreStillSeen) {
    std::vector<MeshRenderer*> row;
    for (int i = 0; i < 40; ++i) {
        auto* go = app.create_object("Row" + std::to_string(i));
        go->transform()->set_position({static_cast<float>(i % 8) * 40 - 140, 0, static_cast<float>(i / 8) * 40 + 20});
        row.push_back(go->add_component<MeshRenderer>());
        row.back()->set_local_bounds({{0, 0, 0}, {2, 2, 2}});
    }
    place({0, 0, 20});
    for (int i = 0; i < 40; ++i) app.step();
    RenderSystem& rs = RenderSystem::get();
    EXPECT_GE(rs.filed_count(), 41u);
    auto seen_now = [&](MeshRenderer* r) { return rs.seen_by_a_camera(*r); };
    for (MeshRenderer* r : row) {
        SCOPED_TRACE(r->game_object()->name());
        EXPECT_EQ(r->is_visible(), seen_now(r));
    }
    EXPECT_TRUE(mesh->is_visible());
    take();

    place({0, 0, -20});  // a filed one moves out of the view
    app.step();
    EXPECT_EQ(take(), Events{"invisible"});
    place({0, 0, 30});
    app.step();
    EXPECT_EQ(take(), Events{"visible"});

    // A parent that moves takes its filed child along.
    auto* parent = app.create_object("Parent");
    thing->transform()->set_parent(parent->transform());
    for (int i = 0; i < 40; ++i) app.step();
    take();
    parent->transform()->set_position({0, 0, -80});
    app.step();
    EXPECT_EQ(take(), Events{"invisible"});

    cam->transform()->set_rotation(euler(0, 180, 0));
    app.step();
    for (MeshRenderer* r : row) EXPECT_FALSE(r->is_visible()) << r->game_object()->name();
    EXPECT_EQ(take(), Events{"visible"});  // behind the camera before, ahead of it now
}

// More columns than the grid keeps ready: the ones past them are made as they come, and filing and
// seeing work the same on both sides.
TEST_F(VisibilityTest, RenderersFiledAcrossMoreColumnsThanKeptReadyAreSeenAlike) {
    std::vector<MeshRenderer*> field;
    for (int x = 0; x < 25; ++x)
        for (int z = 0; z < 24; ++z) {
            auto* go = app.create_object("Field");
            go->transform()->set_position({static_cast<float>(x) * 32 - 400, 0, static_cast<float>(z) * 32 + 16});
            field.push_back(go->add_component<MeshRenderer>());
            field.back()->set_local_bounds({{0, 0, 0}, {2, 2, 2}});
        }
    for (int i = 0; i < 35; ++i) app.step();
    RenderSystem& rs = RenderSystem::get();
    EXPECT_GE(rs.filed_count(), field.size());
    int seen = 0;
    for (MeshRenderer* r : field) {
        EXPECT_EQ(r->is_visible(), rs.seen_by_a_camera(*r))
            << r->transform()->position().x << ", " << r->transform()->position().z;
        seen += r->is_visible() ? 1 : 0;
    }
    EXPECT_GT(seen, 50);
    EXPECT_LT(seen, static_cast<int>(field.size()));
}

// Without tracking (a game with no window) nothing is culled or told, yet asking still answers.
TEST_F(VisibilityTest, WithoutTrackingNothingIsToldAndAskingStillAnswers) {
    RenderSystem::get().set_tracks_visibility(false);
    place({0, 0, 20});
    app.step();
    EXPECT_EQ(take(), Events{});
    EXPECT_TRUE(mesh->is_visible());
    place({0, 0, -20});
    app.step();
    EXPECT_FALSE(mesh->is_visible());
    EXPECT_EQ(take(), Events{});
}
