// The minimap's frame step with 500 registered marks (half of them tracked, most of those beyond the
// rim) must stay within 50 us; the whole HUD map frame, with the screen-edge indicator's placing pass
// over the same marks, is measured beside it.
#include "core/hub/GameUI.hpp"
#include "core/maps/Radar_target.hpp"
#include "core/maps/miniMapBorderUI.hpp"
#include "core/register.hpp"
#include "platform/engine/App.hpp"
#include "platform/register.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "player/cameras/PlayerCamera.hpp"

#include <benchmark/benchmark.h>

#include <memory>

using namespace qn;

namespace {

// Wires by hand the few objects the map code needs: a player, a main camera 8 m behind, a HUD with
// an icon template, and the minimap's camera and plane. The marks are added last, after one frame
// has run, and share one sprite that the scene owns.
struct MapScene {
    App app{{.seed = 7, .echo_log = false}};
    std::unique_ptr<Sprite> sprite = Sprite::create(nullptr, Rect{0, 0, 8, 8});
    GameUI* hud = nullptr;
    miniMapBorderUI* border = nullptr;
    GameObject* player = nullptr;

    explicit MapScene(int marks) {
        register_platform_classes();
        register_core_classes();
        app.begin_build();
        player = app.create_object("Player");
        player->transform()->set_position({400, 0, 400});
        GameObject* cam = app.create_object("Main Camera");
        cam->set_tag("MainCamera");
        cam->add_component<Camera>();
        cam->add_component<PlayerCamera>()->target = player->transform();
        cam->transform()->set_position({400, 3, 392});
        GameObject* canvas = app.create_object("HUD");
        border = canvas->add_component<miniMapBorderUI>();
        GameObject* templ = app.create_object("Icon", canvas->transform());
        templ->add_component<Image>();
        app.create_object("Label", templ->transform())->add_component<Text>();
        // The Image with its Text child serves as the template given to image_target, and is
        // itself switched off.
        templ->set_active(false);
        border->image_target = templ->get_component<Image>();
        hud = cam->add_component<GameUI>();
        hud->mapUI.miniMapView = app.create_object("Mini")->add_component<Camera>();
        hud->mapUI.mapPlane = app.create_object("Plane")->transform();
        hud->mapUI.radar_border_dist = 36;
        hud->scr_miniMapBorderUI = border;
        // The references between hud, border and player are all set by here, before the first
        // frame runs.
        app.end_build();
        app.step();
        for (int i = 0; i < marks; ++i) {
            GameObject* go = app.create_object("Mark_" + std::to_string(i));
            // A fixed scatter over 800 x 800 m, the same on every run: mark 100 lands at x = 3700
            // % 800 = 500 and z = 9100 % 800 = 300. As 37 and 800 share no factor, no two of the
            // 500 marks have the same x.
            go->transform()->set_position({static_cast<float>((i * 37) % 800), 0, static_cast<float>((i * 91) % 800)});
            auto* m = go->add_component<Radar_target>();
            m->radar_source.sprite = Ref<Sprite>(sprite.get());
            m->Add_Remove_Target(true);
            // Even numbers are tracked, which makes 250 of 500.
            m->radar_source.set_IsInBorder(i % 2 == 0);
        }
    }
};

void BM_MinimapFrame500Marks(benchmark::State& state) {
    MapScene s(500);
    float t = 0;
    for (auto _ : state) {
        // Moves the player 1 cm further each iteration, so every pass works from a new position.
        // App::step is not called in the loop, which keeps the rest of the engine out of the time.
        t += 0.01f;
        s.player->transform()->set_position({400 + t, 0, 400});
        s.hud->ShowMiniMapUI();
        s.border->AllignToScreen();
    }
    // Shows how many marks the HUD really holds, as a check that the setup registered them.
    state.counters["marks"] = static_cast<double>(s.hud->radar_count());
}
BENCHMARK(BM_MinimapFrame500Marks)->Unit(benchmark::kMicrosecond);

// Same scene and same movement as the benchmark above but without AllignToScreen, so the
// difference between the two is the cost of the indicator's pass.
void BM_MinimapOnly500Marks(benchmark::State& state) {
    MapScene s(500);
    float t = 0;
    for (auto _ : state) {
        t += 0.01f;
        s.player->transform()->set_position({400 + t, 0, 400});
        s.hud->ShowMiniMapUI();
    }
}
BENCHMARK(BM_MinimapOnly500Marks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
