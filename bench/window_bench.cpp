// Drawing on the software GL of a virtual display (run under xvfb-run -a): a city frame at 1280 x 720
// with the streamed city around the player, the city HUD's UI alone, the whole frame shown in the
// game's window with the HUD and without it, and a grid of houses of growing size to show that draw
// calls follow the kinds of things in view, not their number.
#include "app/register.hpp"
#include "core/hub/UI_element.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/register.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/ui/UiService.hpp"
#include "platform/window/Snapshot.hpp"
#include "platform/window/Window.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "bench/BenchClock.hpp"

using namespace qn;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

double median_ms(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2] * 1000.0;
}

double percentile_ms(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))] * 1000.0;
}

double p99_ms(const std::vector<double>& v) { return percentile_ms(v, 0.99); }

// One measured frame: its time for the manual timer, kept for the median, p90 and p99.
void take(benchmark::State& state, std::vector<double>& times, double seconds) {
    times.push_back(seconds);
    state.SetIterationTime(seconds);
}

void report(benchmark::State& state, const std::vector<double>& times) {
    state.counters["median_ms"] = median_ms(times);
    state.counters["p90_ms"] = percentile_ms(times, 0.90);
    state.counters["p99_ms"] = p99_ms(times);
}

// The story's opening shots aim the camera elsewhere: the frame measured is the player's view, from
// behind and above, down the street.
void aim_at_player(App& app) {
    GameObject* cam = app.main_camera_object();
    GameObject* player = app.find("Player");
    if (!cam || !player) return;
    const Vec3 p = player->transform()->position();
    cam->transform()->set_position(p + Vec3{0, 3, -6});
    cam->transform()->look_at(p + Vec3{0, 1.5f, 10});
}

// The game's classes and data, at the measured screen size.
void prepare_game() {
    register_platform_classes();
    register_game_classes();
    Settings::set_data_dir(QUENNEL_DATA_DIR);
    Settings::set("screen_width", kWidth);
    Settings::set("screen_height", kHeight);
}

struct City {
    std::unique_ptr<App> app;
    Snapshot snapshot;
    FrameRenderer* renderer = nullptr;

    bool open(benchmark::State& state) {
        app = std::make_unique<App>(AppOptions{.seed = 1, .echo_log = false});
        prepare_game();
        std::string why;
        renderer = snapshot.renderer(&why);
        if (!renderer) {
            state.SkipWithError(("no display to draw with (run under xvfb-run -a): " + why).c_str());
            return false;
        }
        SceneManager::load_scene(1);
        // Long enough for the streamers to place what is around the player.
        app->run_frames(240);
        if (SceneManager::active_scene_index() != 1) {
            state.SkipWithError("the city scene did not load");
            return false;
        }
        return true;
    }
};

// The player's view by day (the sun's shadows at the quality given: 0 none, 2 the default) and at
// night (the street lamps lit, the sun too low to cast); with the HUD drawn over it (1), as the game
// shows it, or the world alone (0).
void city_frame(benchmark::State& state, bool night) {
    Settings::set("shadow_quality", static_cast<int>(state.range(0)));
    const bool hud = state.range(1) != 0;
    state.SetLabel(hud ? "with the HUD" : "world only");
    City city;
    if (!city.open(state)) return;
    if (night) {
        // The clock turns 23:00 at once; the lamps look at it within 3 s, the sky fades over 20.
        UI_element::time_world_h = 22;
        UI_element::time_world_m = 58.5f;
        city.app->run_frames(1500);
    }
    std::vector<double> times;
    GLuint fbo = 0;
    for (auto _ : state) {
        city.app->step();
        aim_at_player(*city.app);
        const auto t0 = std::chrono::steady_clock::now();
        if (hud) {
            city.renderer->render_offscreen(*city.app, kWidth, kHeight);
        } else {
            // The frame buffer is made (or kept) by a full frame first, then drawn into by the world alone.
            if (!fbo) fbo = city.renderer->render_offscreen(*city.app, kWidth, kHeight);
            glBindFramebuffer(GL_FRAMEBUFFER, fbo);
            glViewport(0, 0, kWidth, kHeight);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            city.renderer->scene().draw(city.app->service<RenderSystem>(), fbo, kWidth, kHeight);
        }
        glFinish();
        take(state, times, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    report(state, times);
    state.counters["draw_calls"] = city.renderer->scene_stats().draw_calls + city.renderer->ui_draw_calls();
    state.counters["world_draw_calls"] = city.renderer->scene_stats().draw_calls;
    state.counters["shadow_draw_calls"] = city.renderer->scene_stats().shadow_draw_calls;
    state.counters["lamps"] = city.renderer->scene_stats().lamps;
    state.counters["instances"] = city.renderer->scene_stats().instances;
    Settings::reset();
}

void BM_CityFrame(benchmark::State& state) { city_frame(state, false); }
BENCHMARK(BM_CityFrame)->ArgsProduct({{0, 2}, {1, 0}})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);

void BM_CityNightFrame(benchmark::State& state) { city_frame(state, true); }
BENCHMARK(BM_CityNightFrame)
    ->ArgsProduct({{2}, {1, 0}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(120);

void BM_CityHudUiFrame(benchmark::State& state) {
    City city;
    if (!city.open(state)) return;
    const GLuint fbo = city.renderer->render_offscreen(*city.app, kWidth, kHeight);
    UiService& ui = city.app->service<UiService>();
    std::vector<double> times;
    for (auto _ : state) {
        city.app->step();
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFinish();
        const auto t0 = std::chrono::steady_clock::now();
        city.renderer->ui().draw(ui, kWidth, kHeight);
        glFinish();
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        times.push_back(dt);
        state.SetIterationTime(dt);
    }
    state.counters["median_ms"] = median_ms(times);
    state.counters["ui_draw_calls"] = city.renderer->ui_draw_calls();
}
BENCHMARK(BM_CityHudUiFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

// The frame as the game's window shows it: the game's step, the world and the UI drawn into a visible
// 1280 x 720 window, and the swap that puts it on the screen (without vsync, so that the drawing is
// measured, not the display's pace). Args: 1 with the HUD (0: the camera's canvas switched off), and
// 1 at night (the street lamps lit), 0 by day.
void BM_WindowFrame(benchmark::State& state) {
    const bool hud = state.range(0) != 0;
    const bool night = state.range(1) != 0;
    App app({.seed = 1, .echo_log = false});
    prepare_game();
    std::string why;
    std::unique_ptr<Window> window = Window::open({.width = kWidth, .height = kHeight, .vsync = false}, &why);
    if (!window) {
        state.SkipWithError(("no display to draw with (run under xvfb-run -a): " + why).c_str());
        return;
    }
    FrameRenderer renderer;
    SceneManager::load_scene(1);
    for (int i = 0; i < 240; ++i) {
        window->poll_events();
        app.step(1.0f / 60);
        renderer.render(app, 0, window->width(), window->height());
        window->swap();
    }
    if (SceneManager::active_scene_index() != 1) {
        state.SkipWithError("the city scene did not load");
        return;
    }
    if (night) {
        // As in the city frame: 23:00 at once, the lamps within 3 s, the sky's fade over 20.
        UI_element::time_world_h = 22;
        UI_element::time_world_m = 58.5f;
        for (int i = 0; i < 1500; ++i) app.step(1.0f / 60);
    }
    GameObject* cam = app.main_camera_object();
    if (!hud)
        if (Transform* canvas = cam ? cam->transform()->find("Canvas") : nullptr)
            canvas->game_object()->set_active(false);
    std::vector<double> times, steps;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        window->poll_events();
        const double s0 = bench::thread_seconds();
        app.step(1.0f / 60);
        steps.push_back(bench::thread_seconds() - s0);
        aim_at_player(app);
        renderer.render(app, 0, window->width(), window->height());
        window->swap();
        glFinish();
        take(state, times, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    report(state, times);
    state.counters["step_median_ms"] = median_ms(steps);
    state.counters["world_draw_calls"] = renderer.scene_stats().draw_calls;
    state.counters["ui_draw_calls"] = renderer.ui_draw_calls();
    state.counters["lamps"] = renderer.scene_stats().lamps;
    Settings::reset();
}
BENCHMARK(BM_WindowFrame)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Args({0, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

// The game's step alone (this thread's CPU time): as the headless game runs it (0), with the culling a
// window keeps on (1), with the sound device on (2), with both (3), and with both in an open window
// that nothing is drawn into (7), against BM_WindowFrame's step_median_ms, to tell what a window adds.
void BM_CityStep(benchmark::State& state) {
    const bool culling = (state.range(0) & 1) != 0;
    const bool sound = (state.range(0) & 2) != 0;
    const bool windowed = (state.range(0) & 4) != 0;
    state.SetLabel(std::string(culling ? "culling" : "no culling") + (sound ? ", sound device" : "") +
                   (windowed ? ", in a window not drawn into" : ""));
    App app({.seed = 1, .echo_log = false});
    prepare_game();
    std::unique_ptr<Window> window;
    if (windowed) {
        std::string why;
        window = Window::open({.width = kWidth, .height = kHeight, .vsync = false}, &why);
        if (!window) {
            state.SkipWithError(("no display to draw with (run under xvfb-run -a): " + why).c_str());
            return;
        }
    }
    if (sound) Settings::set("sound_device", 1);
    app.service<RenderSystem>().set_tracks_visibility(culling);
    SceneManager::load_scene(1);
    for (int i = 0; i < 240; ++i) app.step(1.0f / 60);
    if (SceneManager::active_scene_index() != 1) {
        state.SkipWithError("the city scene did not load");
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        if (window) window->poll_events();
        const double t0 = bench::thread_seconds();
        app.step(1.0f / 60);
        take(state, times, bench::thread_seconds() - t0);
        aim_at_player(app);  // as the window's frame aims it
    }
    report(state, times);
    Settings::reset();
}
BENCHMARK(BM_CityStep)->DenseRange(0, 3)->Arg(7)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

// An N x N grid of houses in four colours, all in view from above.
void BM_GridDrawCalls(benchmark::State& state) {
    App app({.seed = 1, .echo_log = false});
    register_platform_classes();
    Settings::set("screen_width", kWidth);
    Settings::set("screen_height", kHeight);
    Snapshot snapshot;
    std::string why;
    FrameRenderer* renderer = snapshot.renderer(&why);
    if (!renderer) {
        state.SkipWithError(("no display to draw with (run under xvfb-run -a): " + why).c_str());
        return;
    }
    const int n = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<Material>> materials;
    for (int k = 0; k < 4; ++k) {
        materials.push_back(std::make_unique<Material>("House " + std::to_string(k)));
        materials.back()->set_color({0.3f + 0.15f * k, 0.5f, 0.7f - 0.1f * k, 1});
    }
    const float side = 400;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            GameObject* go = app.create_object("House");
            go->transform()->set_position({(i + 0.5f) * side / n - side / 2, 0, (j + 0.5f) * side / n - side / 2});
            go->transform()->set_local_scale(Vec3{side / n * 0.6f});
            auto* r = go->add_component<MeshRenderer>();
            r->set_mesh("Box");
            r->set_shared_material(materials[(i + j) % 4].get());
        }
    GameObject* cam = app.create_object("Camera");
    cam->add_component<Camera>()->farClipPlane = 2000;
    cam->transform()->set_position({0, 500, 0});
    cam->transform()->set_rotation(euler(90, 0, 0));
    app.step();
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        renderer->render_offscreen(app, kWidth, kHeight);
        glFinish();
        const double dt = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        times.push_back(dt);
        state.SetIterationTime(dt);
    }
    state.counters["median_ms"] = median_ms(times);
    state.counters["draw_calls"] = renderer->scene_stats().draw_calls;
    state.counters["instances"] = renderer->scene_stats().instances;
}
BENCHMARK(BM_GridDrawCalls)->Arg(10)->Arg(40)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(60);

}  // namespace

BENCHMARK_MAIN();
