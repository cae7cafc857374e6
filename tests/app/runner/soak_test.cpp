#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/register.hpp"
#include "app/runner/GameSoak.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/register.hpp"

namespace qn {
namespace {

namespace fs = std::filesystem;

// A game day of the player's round at the highest time scale (the week runs in bench/soak_bench).
TEST(GameSoakTest, AGameDayOfPlayLeavesNoErrorNoGrowthAndASoundSave) {
    Settings::load_file(Settings::data_dir() + "/settings.json");
    register_platform_classes();
    register_game_classes();
    std::string dir = (fs::temp_directory_path() / "qn_soak_XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string scripts = std::string(QUENNEL_SOURCE_DIR) + "/tests/fixtures/app/soak/";
    {
        GameSoak soak(dir + "/save.db", scripts + "start.scenario", scripts + "day.scenario");
        std::string error;
        ASSERT_TRUE(soak.start(error)) << error;
        const GameSoak::Day day = soak.play_day();
        EXPECT_EQ(day.script_failure, "");
        EXPECT_GE(day.game_seconds, GameSoak::kDaySeconds);
        EXPECT_GE(day.rounds, 3);
        EXPECT_GE(day.ads_closed, 1) << "the city's ad moments come every few minutes";
        EXPECT_EQ(day.error_lines, 0) << day.first_error;
        // The first day still fills the pools; flat is judged from the first day on (bench/soak_bench).
        EXPECT_LE(day.objects, day.objects_first_round * 21 / 20) << "objects keep growing";
        EXPECT_TRUE(day.save_sound) << day.save_problem;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace qn
