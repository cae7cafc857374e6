// The quennel executable: the game in a window (headless where there is no display) and the scenario
// runner.
#include "app/register.hpp"
#include "app/runner/ScenarioRunner.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/log/Log.hpp"
#include "platform/nav/NavMeshSurface.hpp"
#include "platform/prefs/PrefsStore.hpp"
#include "platform/register.hpp"
#include "platform/input/Application.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/window/FramePacer.hpp"
#include "platform/window/FrameRenderer.hpp"
#include "platform/window/Window.hpp"

#include <CLI/CLI.hpp>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

volatile std::sig_atomic_t g_stop = 0;
void on_interrupt(int) { g_stop = 1; }

struct GameOptions {
    std::string save_path;
    uint32_t seed = 0;
    std::optional<int64_t> frames;
    std::optional<double> seconds;
};

// What the game logs (the scene loader announces each scene), as it happens, stamped with game time;
// the capture is emptied each frame since nothing else reads it here.
void print_log(double game_time) {
    for (const qn::LogLine& l : qn::log_capture::lines()) {
        switch (l.level) {
            case qn::LogLevel::Debug: break;
            case qn::LogLevel::Info: std::printf("[%8.2f s] %s\n", game_time, l.text.c_str()); break;
            case qn::LogLevel::Warning: std::fprintf(stderr, "[%8.2f s] warning: %s\n", game_time, l.text.c_str()); break;
            case qn::LogLevel::Error: std::fprintf(stderr, "[%8.2f s] error: %s\n", game_time, l.text.c_str()); break;
        }
    }
    std::fflush(stdout);
    qn::log_capture::clear();
}

std::string save_file(const GameOptions& o) {
    std::string save = o.save_path;
    if (save.empty()) save = qn::Settings::get_string("save_path");
    if (save.empty()) save = qn::PrefsStore::default_path();
    return save;
}

// The window's place is kept in the save between runs.
std::optional<qn::WindowPlace> kept_place(const qn::PrefsStore& prefs) {
    if (!prefs.has_key("window_width") || !prefs.has_key("window_height")) return std::nullopt;
    return qn::WindowPlace{.x = prefs.get_int("window_x"),
                           .y = prefs.get_int("window_y"),
                           .width = prefs.get_int("window_width"),
                           .height = prefs.get_int("window_height"),
                           .fullscreen = prefs.get_int("window_fullscreen") != 0};
}

void keep_place(qn::PrefsStore& prefs, const qn::WindowPlace& p) {
    prefs.set_int("window_x", p.x);
    prefs.set_int("window_y", p.y);
    prefs.set_int("window_width", p.width);
    prefs.set_int("window_height", p.height);
    prefs.set_int("window_fullscreen", p.fullscreen ? 1 : 0);
}

// Builds the navigation meshes of these scenes as their first frame does and keeps them in the data
// folder, where that frame finds them next time (the build runs this for the city).
int bake_navmeshes(const std::vector<std::string>& scenes) {
    int failed = 0;
    for (const std::string& file : scenes) {
        qn::App app({.seed = 1, .echo_log = false});
        qn::register_platform_classes();
        qn::register_game_classes();
        app.service<qn::RenderSystem>().set_tracks_visibility(false);
        std::string error;
        if (!qn::SceneManager::load_scene_file_now(file, &error)) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
            ++failed;
            continue;
        }
        std::vector<qn::NavMeshSurface*> surfaces;
        for (qn::Transform* root : app.roots())
            for (qn::NavMeshSurface* s : root->game_object()->get_components_in_children<qn::NavMeshSurface>(true))
                surfaces.push_back(s);
        for (qn::NavMeshSurface* s : surfaces) s->use_kept_mesh = false;
        app.step(1.0f / 60.0f);
        int kept = 0;
        for (qn::NavMeshSurface* s : surfaces) {
            if (!s->build_on_start) continue;
            if (s->bake()) ++kept;
            else ++failed;
        }
        print_log(app.time());
        std::printf("%s: %d navigation mesh(es) kept\n", file.c_str(), kept);
    }
    return failed ? 1 : 0;
}

// With a window the game follows the wall clock and draws each frame; without one it steps 1/60 s.
// `prefs` is the save, opened already when the window needed its kept place.
int run_game(const GameOptions& o, qn::Window* window, std::unique_ptr<qn::PrefsStore> prefs) {
    qn::App app({.seed = o.seed, .echo_log = false});
    qn::register_platform_classes();
    qn::register_game_classes();
    // Nothing is drawn without a window, so nothing is culled either.
    if (!window) app.service<qn::RenderSystem>().set_tracks_visibility(false);
    // The game in its window is heard too, unless the settings say otherwise.
    if (window && !qn::Settings::find("sound_device")) qn::Settings::set("sound_device", 1);

    app.set_prefs(prefs ? std::move(prefs) : qn::PrefsStore::open_file(save_file(o)));
    std::printf("Quennel%s. Save: %s\n", window ? "" : ", headless", app.prefs().is_memory() ? "in memory (the file could not be used)"
                                                                         : app.prefs().path().c_str());

    // On a terminal with no limit given, the game runs at its own pace until Ctrl-C; anywhere else
    // (pipes, CI) it runs flat out and stops by itself.
    const bool interactive = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    std::optional<int64_t> frame_limit = o.frames;
    std::optional<double> seconds_limit = o.seconds;
    if (!frame_limit && !seconds_limit && !interactive && !window) seconds_limit = 60.0;
    const bool paced = interactive && !frame_limit && !seconds_limit && !window;
    if (paced) std::printf("Running until Ctrl-C.\n");

    if (qn::SceneManager::scene_count() > 0 && !qn::SceneManager::scene_name(0).empty()) {
        qn::SceneManager::load_scene(0);
    } else {
        std::printf("data/scenes/index.json names no scene 0: nothing to load.\n");
    }

    std::signal(SIGINT, on_interrupt);
    constexpr float kFrame = 1.0f / 60.0f;
    const auto started = std::chrono::steady_clock::now();
    double progress = 0;  // game time, or real time while the game is paused
    int64_t frames = 0;
    print_log(app.time());
    std::unique_ptr<qn::FrameRenderer> renderer;
    qn::FramePacer pacer;
    if (window) {
        renderer = std::make_unique<qn::FrameRenderer>();
        pacer.tick();
    }
    while (!g_stop) {
        if (window && !window->poll_events()) break;
        if (frame_limit && frames >= *frame_limit) break;
        if (seconds_limit && progress >= *seconds_limit - 1e-9) break;
        const double before = app.time();
        const float dt = window ? pacer.tick() : kFrame;
        app.step(dt > 0 ? dt : kFrame);
        ++frames;
        progress += app.time_scale() > 0 ? app.time() - before : dt;
        print_log(app.time());
        if (window) {
            renderer->render(app, 0, window->width(), window->height());
            window->swap();
            pacer.wait(qn::Application::target_frame_rate());
        }
        if (paced) {
            std::this_thread::sleep_until(started + std::chrono::duration<double>(frames * static_cast<double>(kFrame)));
        }
    }
    if (window) keep_place(app.prefs(), window->place());
    std::printf("Stopped after %lld frames, %.2f s of game time.\n", static_cast<long long>(frames), app.time());
    return 0;
}

int run_main(int argc, char** argv) {
    CLI::App cli{"Quennel, a city life simulation. With no command it opens the game's window; where there is no "
                 "display it plays the headless walk-through (--demo)."};
    cli.set_help_flag("-h,--help", "Prints this help (quennel run --help lists the script commands)");
    std::string data_dir;
    std::vector<std::string> overrides;
    GameOptions game;
    int64_t frames = -1;
    double seconds = -1;
    cli.add_option("--data", data_dir, "The data folder (default: the source tree's data/)")->check(CLI::ExistingDirectory);
    cli.add_option("--save", game.save_path,
                   "The save file (default: the save_path setting, else $XDG_DATA_HOME/quennel/save.db); a script "
                   "starts on it instead of an in-memory store")
        ->check(CLI::Validator(
            [](std::string& p) -> std::string {
                // A folder that cannot be searched hides what the path names: say so rather than guess.
                std::error_code ec;
                const std::filesystem::file_type t = std::filesystem::status(p, ec).type();
                if (t == std::filesystem::file_type::none) return "it cannot be looked at: " + ec.message();
                return t == std::filesystem::file_type::directory ? "it names a folder; give the save file in it" : "";
            },
            "FILE"));
    cli.add_option("--set", overrides, "Overrides a setting, NAME=VALUE (repeatable), after data/settings.json");
    cli.add_option("--seed", game.seed, "Seeds the random source (default: the clock; scripts start on 1)");
    constexpr int64_t kMostFrames = 1'000'000'000;
    constexpr double kMostSeconds = 10'000'000;
    auto* frames_opt = cli.add_option("--frames", frames, "Game: stops after N frames (of 1/60 s when headless), 0 to 1000000000")
                           ->check(CLI::Range(int64_t{0}, kMostFrames));
    cli.add_option("--seconds", seconds, "Game: stops after S seconds of game time, 0 to 10000000 (default off a "
                                         "terminal: 60)")
        ->check(CLI::Validator(
            [kMostSeconds](std::string& text) {
                double v = 0;
                const bool number = CLI::detail::lexical_cast(text, v);
                return number && v >= 0 && v <= kMostSeconds ? std::string()
                                                             : "expected a number of seconds from 0 to 10000000";
            },
            "SECONDS"))
        ->excludes(frames_opt);

    bool headless = false;
    cli.add_flag("--headless", headless, "Runs the game from the menu without a window, printing what a player would see change");
    bool demo = false;
    cli.add_flag("--demo", demo,
                 "Plays the built-in walk-through of a new game on a fresh in-memory save (data/demo/new_game.scenario)");
    std::string script;
    CLI::App* run = cli.add_subcommand("run", "Runs a scenario script (- reads it from standard input)");
    run->add_option("script", script, "The script file, or -")->required();
    run->footer("\n" + qn::ScenarioRunner::help());
    std::vector<std::string> bake_scenes;
    CLI::App* bake = cli.add_subcommand(
        "bake-navmesh", "Builds the navigation meshes of scene files and keeps them in the data folder");
    bake->add_option("scenes", bake_scenes, "The scene files")->required()->check(CLI::ExistingFile);
    cli.footer("\nScript commands: see quennel run --help.");

    // A command line that makes no sense exits with status 2, as a script that cannot run does.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e) == 0 ? 0 : 2;
    }

    if (!data_dir.empty()) qn::Settings::set_data_dir(data_dir);
    const std::string settings_file = (std::filesystem::path(qn::Settings::data_dir()) / "settings.json").string();
    std::error_code ec;
    const std::filesystem::file_type settings_type = std::filesystem::status(settings_file, ec).type();
    if (settings_type == std::filesystem::file_type::none) {
        std::fprintf(stderr, "Cannot look at %s: %s\n", settings_file.c_str(), ec.message().c_str());
        return 2;
    }
    if (settings_type != std::filesystem::file_type::not_found) {
        qn::Settings::load_file(settings_file);
    } else {
        qn::log_warning("Settings: no {}; using the built-in defaults", settings_file);
    }
    for (const std::string& o : overrides) {
        const size_t eq = o.find('=');
        if (eq == std::string::npos || eq == 0) {
            std::fprintf(stderr, "--set takes NAME=VALUE, not '%s'\n", o.c_str());
            return 2;
        }
        qn::Settings::set_from_text(o.substr(0, eq), o.substr(eq + 1), "--set");
    }
    if (!data_dir.empty()) qn::Settings::set_data_dir(data_dir);

    // The game opens its window; where it cannot, the walk-through shows what it would have done.
    std::unique_ptr<qn::Window> window;
    std::unique_ptr<qn::PrefsStore> prefs;
    if (!run->parsed() && !bake->parsed() && !demo && !headless) {
        std::string why;
        // A size given on the command line is taken as it is; otherwise the kept place, else the display's.
        const bool sized = std::any_of(overrides.begin(), overrides.end(), [](const std::string& o) {
            return o.starts_with("screen_width=") || o.starts_with("screen_height=");
        });
        prefs = qn::PrefsStore::open_file(save_file(game));
        qn::WindowOptions wo{.width = qn::Settings::screen_width(), .height = qn::Settings::screen_height()};
        wo.fit_display = !sized;
        if (!sized) wo.place = kept_place(*prefs);
        window = qn::Window::open(wo, &why);
        // With a frame or time limit the headless game runs instead (CI, pipes).
        const bool limited = frames >= 0 || seconds >= 0;
        if (!window) {
            prefs.reset();
            std::printf("No display found (%s): %s.\n", why.empty() ? "no window" : why.c_str(),
                        limited ? "running headless" : "playing the headless walk-through");
            std::fflush(stdout);
            demo = !limited;
        }
    }
    if (bake->parsed()) return bake_navmeshes(bake_scenes);
    if (demo && !run->parsed()) {
        // No one taps the headless menu, so the walk-through plays a new game the way a player would.
        script = (std::filesystem::path(qn::Settings::data_dir()) / "demo" / "new_game.scenario").string();
    }
    if (run->parsed() || demo) {
        qn::register_platform_classes();
        qn::register_game_classes();
        qn::RunnerOptions ro;
        if (cli.count("--seed")) ro.seed = game.seed;
        ro.save_path = game.save_path;
        qn::ScenarioRunner runner(ro);
        return runner.run_file(script);
    }
    if (frames >= 0) game.frames = frames;
    if (seconds >= 0) game.seconds = seconds;
    return run_game(game, window.get(), std::move(prefs));
}

}  // namespace

int main(int argc, char** argv) {
    // A path the user gave that the system will not let us look at is the user's to mend, as a bad
    // option is: reported, with the same status.
    try {
        return run_main(argc, argv);
    } catch (const std::filesystem::filesystem_error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
}
