// Lamps and the sun's shadow, read back from pictures of the frame.
#include "core/hub/UI_element.hpp"
#include "platform/input/Screen.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Light.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/RenderSettings.hpp"
#include "tests/window/window_test_util.hpp"

#include <algorithm>

using namespace qn;
using namespace qn::test;

namespace {

// A grey ground seen from straight above at night, and what lights it.
struct GroundFixture : DrawFixture {
    Camera* cam = nullptr;
    Material grey{"Grey"};
    void SetUp() override {
        DrawFixture::SetUp();
        GameObject* c = app.create_object("Camera");
        c->transform()->set_position({0, 30, 0});
        c->transform()->look_at({0, 0, 0.001f});
        cam = c->add_component<Camera>();
        cam->clearFlags = CameraClearFlags::SolidColor;
        cam->backgroundColor = Color{0, 0, 0, 1};
        grey.set_color({0.6f, 0.6f, 0.6f, 1});
        ground(&grey);
        RenderSettings::set_ambient_sky_color({0.05f, 0.05f, 0.06f, 1});
    }
    MeshRenderer* ground(Material* m) {
        auto* r = app.create_object("Ground")->add_component<MeshRenderer>();
        r->set_mesh("Plane");
        r->transform()->set_local_scale({10, 1, 10});
        r->set_shared_material(m);
        return r;
    }
    Light* light(const char* name, LightType type, Vec3 at) {
        GameObject* go = app.create_object(name);
        go->transform()->set_position(at);
        auto* l = go->add_component<Light>();
        l->type = type;
        l->range = 12;
        l->intensity = 1.2f;
        return l;
    }
    // A sun that casts shadows and a white box 4 m tall at the origin.
    Material white{"White"};
    Light* sun_over_a_box() {
        Light* sun = light("Sun", LightType::Directional, {0, 0, 0});
        sun->intensity = 1;
        sun->shadows = LightShadows::Soft;
        auto* box = app.create_object("Box")->add_component<MeshRenderer>();
        box->set_mesh("Box");
        box->transform()->set_position({0, 2, 0});
        box->transform()->set_local_scale({2, 4, 2});
        box->set_shared_material(&white);
        return sun;
    }
    float at_world(const Picture& p, Vec3 w) const {
        const Vec3 s = cam->WorldToScreenPoint(w) * (static_cast<float>(p.width) / static_cast<float>(Screen::width()));
        return luminance(p.at(static_cast<int>(s.x), static_cast<int>(s.y)));
    }
};

TEST_F(GroundFixture, LampsLightTheGroundBeneathThemWithinTheirRange) {
    Light* point = light("Lamp", LightType::Point, {-6, 4.8f, 0});
    Light* spot = light("Spot", LightType::Spot, {6, 4.8f, 0});
    spot->spotAngle = 40;
    spot->transform()->look_at({6, 0, 0});
    app.step();
    Picture p = picture();
    const float under_point = at_world(p, {-6, 0, 0}), under_spot = at_world(p, {6, 0, 0}),
                between = at_world(p, {0, 0, 8});
    EXPECT_GT(under_point, between + 0.2f);
    EXPECT_GT(under_spot, between + 0.2f);
    // The spot's cone: lit beneath, dark a few metres aside, where a point light of its range would reach.
    EXPECT_GT(under_spot, at_world(p, {6, 0, 5}) + 0.2f);
    EXPECT_GT(at_world(p, {-6, 0, 5}), at_world(p, {6, 0, 5}) + 0.1f);

    point->game_object()->set_active(false);
    spot->set_enabled(false);
    p = picture();
    EXPECT_NEAR(at_world(p, {-6, 0, 0}), between, 0.03f);
    EXPECT_NEAR(at_world(p, {6, 0, 0}), between, 0.03f);
    EXPECT_EQ(snapshot.renderer()->scene_stats().lamps, 0);
}

TEST_F(GroundFixture, OnlyTheNearestLampsWithinTheBudgetAreDrawn) {
    // A row of lamps along x, the camera over the first: the far end of the row goes unlit.
    const int n = SceneRenderer::kLampBudget + 4;
    for (int i = 0; i < n; ++i)
        light("Lamp", LightType::Point, {-12.0f + 2.0f * static_cast<float>(i), 1, 0})->range = 1.5f;
    cam->transform()->set_position({-12, 30, 0});
    cam->transform()->look_at({-12, 0, 0.001f});
    cam->fieldOfView = 80;
    // A map camera drawn after the view, over ground with no lamps, does not hide the view's count.
    GameObject* map = app.create_object("Map_camera");
    map->transform()->set_position({200, 30, 0});
    map->transform()->look_at({200, 0, 0.001f});
    Camera* map_cam = map->add_component<Camera>();
    map_cam->orthographic = true;
    map_cam->depth = 1;
    map_cam->rect = {0, 0, 0.2f, 0.2f};
    app.step();
    const Picture p = picture();
    EXPECT_EQ(snapshot.renderer()->scene_stats().cameras, 2);
    EXPECT_EQ(snapshot.renderer()->scene_stats().lamps, SceneRenderer::kLampBudget);
    const float lit_near = at_world(p, {-12, 0, 0}),
                unlit_far = at_world(p, {-12.0f + 2.0f * static_cast<float>(n - 1), 0, 0});
    EXPECT_GT(lit_near, unlit_far + 0.1f);
}

// A sun low in the west (shining toward +x and down) and a tall box: its shadow falls to the east.
TEST_F(GroundFixture, TheSunCastsAShadowAwayFromItselfAtEachQuality) {
    Light* sun = sun_over_a_box();
    sun->transform()->set_rotation(euler(45, 90, 0));
    app.step();
    for (int quality = 0; quality <= 3; ++quality) {
        Settings::set("shadow_quality", quality);
        const Picture p = picture();
        const float east = at_world(p, {3, 0, 0}), west = at_world(p, {-3, 0, 0});
        if (quality == 0) EXPECT_NEAR(east, west, 0.02f);
        else EXPECT_LT(east, west - 0.2f) << "quality " << quality;
        EXPECT_EQ(snapshot.renderer()->scene_stats().shadow_draw_calls > 0, quality > 0) << "quality " << quality;
    }
    // Without shadows from the light, none.
    Settings::set("shadow_quality", 2);
    sun->shadows = LightShadows::None;
    const Picture p = picture();
    EXPECT_NEAR(at_world(p, {3, 0, 0}), at_world(p, {-3, 0, 0}), 0.02f);
}

// The hub's clock turns the sun: a box's shadow falls north-west in the morning, north-east in the
// afternoon, short and to the north at noon.
TEST_F(GroundFixture, TheClocksSunMovesTheShadowAcrossTheDay) {
    Light* sun = sun_over_a_box();
    auto* hub = app.create_object("Hub")->add_component<UI_element>();
    hub->dir_Light = sun;
    app.step();
    struct Case {
        int hour;
        Vec3 shaded, lit;
    };
    const Vec3 north_west{-2, 0, 2}, north_east{2, 0, 2}, far_north{0, 0, 4.6f}, far_south{0, 0, -4.6f};
    for (const Case& c : {Case{8, north_west, north_east}, Case{16, north_east, north_west}}) {
        UI_element::Set_World_Time(c.hour, 0);
        app.step();
        const Picture p = picture();
        EXPECT_LT(at_world(p, c.shaded), at_world(p, c.lit) - 0.1f) << c.hour << ":00";
    }
    // Noon: the sun high in the south, the shadow short and to the north.
    UI_element::Set_World_Time(12, 0);
    app.step();
    const Picture p = picture();
    EXPECT_NEAR(at_world(p, far_north), at_world(p, far_south), 0.03f);
    EXPECT_LT(at_world(p, {0, 0, 1.8f}), at_world(p, {0, 0, -1.8f}) - 0.1f);
}

// The city at 23:00: under a lit lamp the street is brighter than away from the lamps, and once the
// clock switches the lamps off it is as dark there as elsewhere.
TEST_F(DrawFixture, CityLampsLightTheStreetAtNight) {
    run("save memory\npref set Story_mission int 5\npref set time_world_h float 23\nscene 1\nwait 6\n");
    GameObject* player = app.find("Player");
    ASSERT_NE(player, nullptr);
    const Vec3 p0 = player->transform()->position();
    const GameObject* lamp = nullptr;
    float best = 1e30f;
    app.visit_objects([&](const GameObject* go) {
        if (!go->active_in_hierarchy()) return false;
        const Vec3 d = go->transform()->position() - p0;
        if (go->name() == "Night_light" && glm::dot(d, d) < best) best = glm::dot(d, d), lamp = go;
        return true;
    });
    ASSERT_NE(lamp, nullptr) << "no lamp is lit near the player at 23:00";
    const Vec3 foot = lamp->transform()->position() * Vec3{1, 0, 1};
    Camera* cam = app.main_camera_object()->get_component<Camera>();
    const auto street = [&](const Picture& p, Vec3 w) {
        const Vec3 s = cam->WorldToScreenPoint(w) * (static_cast<float>(p.width) / static_cast<float>(Screen::width()));
        return luminance(p.at(static_cast<int>(s.x), static_cast<int>(s.y)));
    };
    const auto look_down = [&] {
        cam->transform()->set_position(foot + Vec3{0, 25, 0});
        cam->transform()->look_at(foot + Vec3{0, 0, 0.001f});
    };
    look_down();
    Picture p = picture();
    const float under = street(p, foot + Vec3{0.8f, 0, 0.8f});
    float away = 1;
    for (Vec3 d : {Vec3{9, 0, 0}, Vec3{-9, 0, 0}, Vec3{0, 0, 9}, Vec3{0, 0, -9}})
        away = std::min(away, street(p, foot + d));
    EXPECT_GT(under, away + 0.1f) << "under the lamp " << under << ", away from it " << away;

    // Morning by the clock (no new hour, so the sky stays dark): the lamps go out at their next look.
    UI_element::time_world_h = 6.5f;
    run("wait 4\n");
    ASSERT_FALSE(lamp->active_self());
    look_down();
    p = picture();
    EXPECT_LT(street(p, foot + Vec3{0.8f, 0, 0.8f}), under - 0.1f);
}

}  // namespace
