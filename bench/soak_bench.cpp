// A game week in the city: seven game days at the highest time scale, the player's round of actions
// (the phone, a job, the car, the home's door) repeated all day. Targets: after the first day, memory
// (heap in use and resident) stays within 5% of the first day's, objects do not grow, no error line
// is logged, and the save passes its checks after every day. Prints a row a day; fails on a miss.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/register.hpp"
#include "app/runner/GameSoak.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/register.hpp"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const int days = argc > 1 ? std::atoi(argv[1]) : 7;
    qn::Settings::set_data_dir(QUENNEL_DATA_DIR);
    qn::Settings::load_file(std::string(QUENNEL_DATA_DIR) + "/settings.json");
    qn::register_platform_classes();
    qn::register_game_classes();
    std::string dir = (fs::temp_directory_path() / "qn_soak_bench_XXXXXX").string();
    if (!mkdtemp(dir.data())) return 2;
    const std::string scripts = std::string(QUENNEL_SOURCE_DIR) + "/tests/fixtures/app/soak/";
    int misses = 0;
    {
        qn::GameSoak soak(dir + "/save.db", scripts + "start.scenario", scripts + "day.scenario");
        std::string error;
        if (!soak.start(error)) {
            std::fprintf(stderr, "the start did not pass: %s\n", error.c_str());
            return 2;
        }
        std::printf("day  rounds  ads closed  game h  objects  heap MB  resident MB  errors  save\n");
        qn::GameSoak::Day first;
        for (int d = 1; d <= days; ++d) {
            const qn::GameSoak::Day day = soak.play_day();
            std::printf("%3d  %6d  %10d  %6.1f  %7zu  %7.1f  %11.1f  %6d  %s\n", d, day.rounds, day.ads_closed,
                        day.game_seconds / 59.0, day.objects, day.heap_bytes / 1048576.0,
                        day.resident_bytes / 1048576.0, day.error_lines,
                        day.save_sound ? "sound" : day.save_problem.c_str());
            std::fflush(stdout);
            const auto miss = [&](const std::string& what) {
                std::printf("     MISS: %s\n", what.c_str());
                ++misses;
            };
            if (!day.script_failure.empty()) miss("a round failed: " + day.script_failure);
            if (day.error_lines > 0) miss("error line: " + day.first_error);
            if (!day.save_sound) miss("the save: " + day.save_problem);
            if (d == 1) {
                first = day;
                continue;
            }
            if (day.objects > first.objects) miss("objects grew from " + std::to_string(first.objects));
            if (day.heap_bytes > first.heap_bytes * 1.05) miss("the heap grew more than 5% past the first day's");
            if (day.resident_bytes > first.resident_bytes * 1.05)
                miss("resident memory grew more than 5% past the first day's");
        }
    }
    fs::remove_all(dir);
    std::printf("%s\n", misses ? "soak: targets missed" : "soak: every target met");
    return misses ? 1 : 0;
}
