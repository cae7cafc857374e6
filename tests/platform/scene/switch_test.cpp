/*
 * Tests switching between scenes. load_scene only queues a request, which App::step carries out at
 * the end of the frame, while the load calls ending in _now act before they return. The tests
 * therefore make a request, step, and then look at the active index, the name and the objects,
 * using the journal for hook order and the log for errors. The last test swaps the fixture data
 * for the game's own scene index.
 */
#include "platform/engine/Time.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/SceneManager.hpp"
#include "tests/platform/scene/test_classes.hpp"

#include <gtest/gtest.h>

using namespace qn;
using namespace qn::scene_test;

namespace {

struct SceneSwitch : SceneFixtureBase, ::testing::Test {};

TEST_F(SceneSwitch, LoadAtTheEndOfTheFrameReplacesEverythingButTheSaveAndTheClock) {
    SceneManager::load_scene(0);
    EXPECT_EQ(app.find_by_path("/Main Camera"), nullptr);  // not before the frame ends
    app.step();
    ASSERT_EQ(SceneManager::active_scene_index(), 0);
    EXPECT_EQ(SceneManager::active_scene_name(), "Menu");
    GameObject* menu_camera = app.main_camera_object();
    ASSERT_TRUE(menu_camera);
    EXPECT_EQ(menu_camera->get_component<ScProbe>()->label, "menu");
    // Refs turn false when their object is destroyed; the raw pointers would dangle after the
    // switch.
    Ref<GameObject> old_camera(menu_camera);
    Ref<GameObject> made_by_code(app.create_object("Loose"));

    Prefs::set_int("player_money", 700);
    // Moves the clock forward first, so that a switch that reset it would show up as a time below
    // time_before.
    app.run_frames(30);
    const double time_before = Time::time();
    // Cleared right before the switch, so that journal().front() is the first hook the switch
    // itself causes.
    journal().clear();
    log_capture::clear();

    SceneManager::load_scene("QuennelTouch");
    app.step();
    EXPECT_FALSE(old_camera);
    EXPECT_FALSE(made_by_code);
    EXPECT_EQ(journal().front(), "OnDestroy Main Camera");  // the old scene's hooks ran before the new one woke
    EXPECT_EQ(SceneManager::active_scene_index(), 1);
    EXPECT_EQ(SceneManager::active_scene_name(), "QuennelTouch");
    // Only the new scene's objects: a leftover "Loose" or menu camera would raise the count.
    EXPECT_EQ(app.object_count(), 3u);
    EXPECT_EQ(app.main_camera_object()->get_component<ScProbe>()->target.get(), app.find_by_path("/Player"));
    EXPECT_TRUE(log_capture::contains("Scene 'QuennelTouch' loaded (3 objects)"));
    EXPECT_EQ(Prefs::get_int("player_money"), 700);
    EXPECT_GT(Time::time(), time_before);

    SceneManager::load_scene(1);  // the same scene again is a fresh copy
    // The request above is still waiting, so this is the camera of the old copy.
    Ref<GameObject> city_camera(app.main_camera_object());
    app.step();
    EXPECT_FALSE(city_camera);
    EXPECT_TRUE(app.main_camera_object());
}

TEST_F(SceneSwitch, UnknownScenesAndBrokenFilesAreReported) {
    SceneManager::load_scene(0);
    app.step();
    struct Case {
        const char* name;
        std::function<void()> request;
        const char* log;
    };
    // The fixture lists two scenes, 0 and 1, which makes 2 the first index out of range.
    const std::vector<Case> cases = {
        {"index past the end", [] { SceneManager::load_scene(2); }, "Scene index 2 is out of range"},
        {"negative index", [] { SceneManager::load_scene(-1); }, "Scene index -1 is out of range"},
        {"unknown name", [] { SceneManager::load_scene("Garage"); }, "Scene 'Garage' is not listed"},
        {"missing file", [] { SceneManager::load_scene_file_now("/nonexistent/x.json"); }, "cannot read '/nonexistent/x.json'"},
        {"broken file", [] { SceneManager::load_scene_file_now(fixture_data_dir() + "/scenes/Broken.json"); }, "Broken.json: broken JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log_capture::clear();
        c.request();
        // Gives a queued request its chance to take effect, so that the checks below would notice
        // a switch that must not happen.
        app.step();
        EXPECT_TRUE(log_capture::contains(c.log));
        EXPECT_EQ(SceneManager::active_scene_index(), 0);  // the menu stays
        EXPECT_TRUE(app.find_by_path("/Main Camera"));
    }

    // A file of the right shape with wrong data leaves an empty scene.
    std::string error;
    // Unlike broken JSON, this file parses. The menu is already gone when the bad field is met,
    // which leaves no objects and index -1.
    EXPECT_FALSE(SceneManager::load_scene_file_now(fixture_data_dir() + "/scenes/WrongField.json", &error));
    EXPECT_NE(error.find("WrongField.json: object '/A', component 'ScProbe', field 'count'"), std::string::npos) << error;
    EXPECT_EQ(app.object_count(), 0u);
    EXPECT_EQ(SceneManager::active_scene_index(), -1);

    // By path: index -1, named after the file.
    ASSERT_TRUE(SceneManager::load_scene_file_now(fixture_data_dir() + "/scenes/Menu.json"));
    EXPECT_EQ(SceneManager::active_scene_index(), -1);
    EXPECT_EQ(SceneManager::active_scene_name(), "Menu");
}

TEST_F(SceneSwitch, TheGamesIndexListsMenuThenCity) {
    // The fixture's constructor pointed Settings at the test data; this undoes it for the rest of
    // the test.
    Settings::reset();  // the real data/
    ASSERT_EQ(SceneManager::scene_count(), 2);
    EXPECT_EQ(SceneManager::scene_name(0), "Menu");
    EXPECT_EQ(SceneManager::scene_name(1), "QuennelTouch");
}

}  // namespace
