#pragma once
// Shared by the drawing tests: an App with the game's classes, scenes run through the scenario runner,
// and pictures of the frame.
#include "app/register.hpp"
#include "app/runner/ScenarioRunner.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/register.hpp"
#include "platform/ui/Canvas.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/window/Snapshot.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace qn::test {

inline float luminance(Color c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

inline float mean_luminance(const Picture& p) {
    double sum = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) sum += luminance(p.at(x, y));
    return static_cast<float>(sum / (static_cast<double>(p.width) * p.height));
}

inline bool near(Color a, Color b, float tol = 0.02f) {
    return std::fabs(a.r - b.r) <= tol && std::fabs(a.g - b.g) <= tol && std::fabs(a.b - b.b) <= tol;
}

struct DrawFixture : ::testing::Test {
    App app{{.seed = 5, .echo_log = false}};
    std::ostringstream runner_out;
    Snapshot snapshot;

    void SetUp() override {
        register_platform_classes();
        register_game_classes();
        Settings::set_data_dir(QUENNEL_DATA_DIR);
        Settings::set("screen_width", 320);
        Settings::set("screen_height", 180);
    }
    void TearDown() override { Settings::reset(); }

    // Runs script lines against this App; fails the test on a failed line.
    void run(const std::string& script) {
        ScenarioRunner runner(app, {.echo_log = false, .save_path = "", .out = &runner_out, .err = &runner_out});
        ASSERT_EQ(runner.run_text(script), 0) << runner.message() << "\n" << runner_out.str();
    }
    // A widget object: the root of a new screen canvas when `parent` is none.
    RectTransform* widget(const char* name, GameObject* parent = nullptr) {
        GameObject* go = app.create_object_with_transform(name, ClassRegistry::of<RectTransform>(), parent ? parent->transform() : nullptr);
        if (!parent) go->add_component<Canvas>();
        return static_cast<RectTransform*>(go->transform());
    }
    Picture picture() {
        std::string why;
        Picture p = snapshot.capture(app, &why);
        EXPECT_GT(p.width, 0) << why;
        return p;
    }
};

}  // namespace qn::test
