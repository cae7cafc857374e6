#pragma once
// A long session of the city, for the soak test and benchmark: a new game on a file save at the highest
// time scale there is, a round of the player's actions (a script) repeated until a game day has passed,
// and after each day the figures a long session is judged by. Between the round's lines the player
// closes an ad on show as soon as it can be closed: an ad's panel covers the screen, and taps on what
// it covers reach nothing.
#include <cstddef>
#include <deque>
#include <memory>
#include <sstream>
#include <string>

namespace qn {

class ScenarioRunner;

class GameSoak {
 public:
    struct Day {
        int rounds = 0;
        // Ads the player closed.
        int ads_closed = 0;
        double game_seconds = 0;
        // Objects alive after the day's first round and at its end.
        std::size_t objects_first_round = 0;
        std::size_t objects = 0;
        // Heap in use (0 where it cannot be told, as under a sanitizer) and resident memory.
        std::size_t heap_bytes = 0;
        std::size_t resident_bytes = 0;
        int error_lines = 0;
        std::string first_error;
        // The save file read from outside: it passes SQLite's check and every value its checksum.
        bool save_sound = false;
        std::string save_problem;
        // A round's script that did not pass, with its message.
        std::string script_failure;
    };

    // The game's classes must be registered. `start_script` begins the game, `round_script` is one round.
    GameSoak(std::string save_path, std::string start_script, std::string round_script);
    ~GameSoak();
    GameSoak(const GameSoak&) = delete;
    GameSoak& operator=(const GameSoak&) = delete;

    // False with `error` set when the start script did not pass.
    bool start(std::string& error);
    Day play_day();

    // A game day: 24 hours of 59 s (the clock's hour turns at minute 59).
    static constexpr double kDaySeconds = 24 * 59;

 private:
    int run(const std::string& text, const std::string& name);
    // The round's lines one by one, each followed by the player's look for an ad to close.
    int run_round(Day& day);
    bool close_ads(Day& day);
    void count_errors(Day& day);

    std::string save_path_, start_script_, round_script_;
    std::string round_text_;
    // The log's last lines, shown with a round that failed.
    static constexpr size_t kRecentLines = 16;
    std::deque<std::string> recent_;
    std::ostringstream out_, err_;
    std::unique_ptr<ScenarioRunner> runner_;
};

}  // namespace qn
