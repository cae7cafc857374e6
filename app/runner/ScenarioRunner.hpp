#pragma once
// Runs scenario scripts against a headless App: sets up save, seed, settings and scenes, steps time,
// feeds input, sends messages and calls operations by name, and checks expectations. The first failed
// expectation or broken command stops the script, naming its line.
#include "app/runner/ScriptParser.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

class App;
class Snapshot;
class Component;
class GameObject;
class Arg;

struct RunnerOptions {
    uint32_t seed = 1;
    bool echo_log = true;
    // Where the save starts: "" an in-memory store, else a file store at that path.
    std::string save_path;
    // Echo lines and the summary go to `out`, failures to `err` (default: standard output and error).
    std::ostream* out = nullptr;
    std::ostream* err = nullptr;
};

class ScenarioRunner {
 public:
    // Exit status of a script.
    enum Status : int { kPassed = 0, kFailed = 1, kError = 2 };

    // With an App of its own, made now.
    explicit ScenarioRunner(RunnerOptions options = {});
    // Drives an App the caller owns (tests that build objects in code); the App's seed and save stay.
    explicit ScenarioRunner(App& app, RunnerOptions options = {});
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // "-" reads standard input. Relative scene files are looked for from the working directory, then
    // from the script's folder.
    int run_file(const std::string& path);
    // `name` stands for the script in messages ("name:12: ...").
    int run_text(std::string_view text, const std::string& name = "script");

    // The line of the first failure (0 when none) and the message printed for it.
    int failed_line() const { return failed_line_; }
    const std::string& message() const { return message_; }
    int expectations_met() const { return expectations_met_; }
    App& app() { return *app_; }

    // Every command, for --help.
    static std::string help();

 private:
    struct Pending {
        int frames_left;
        std::function<void()> action;
    };

    int run_commands(const std::vector<ScriptCommand>& commands);
    int refuse_file(std::string why);
    // False (an error) when a wait of that many seconds could not end at the current time scale.
    bool wait_can_finish(const ScriptCommand& c, double seconds);
    // False with the status and message set.
    bool execute(const ScriptCommand& c);
    bool fail(const ScriptCommand& c, Status status, const std::string& why);
    bool expect(const ScriptCommand& c, bool passed, const std::string& why);
    void step();

    GameObject* object(const ScriptCommand& c, const std::string& path, Status status_if_missing);
    Component* component(const ScriptCommand& c, GameObject* go, const std::string& type, Status status);
    bool to_arg(const ScriptCommand& c, const ScriptValue& v, Arg& out);

    bool do_scene(const ScriptCommand& c);
    bool do_save(const ScriptCommand& c);
    bool open_save(const ScriptCommand& c, const std::string& path);
    bool do_input(const ScriptCommand& c);
    bool do_tap(const ScriptCommand& c);
    bool do_screenshot(const ScriptCommand& c);
    bool do_expect_layout(const ScriptCommand& c);
    bool do_send(const ScriptCommand& c);
    bool do_call(const ScriptCommand& c);
    bool invoke(const ScriptCommand& c, size_t argc, nlohmann::json* result);
    bool do_expect_call(const ScriptCommand& c);
    bool do_set_field(const ScriptCommand& c);
    bool do_expect_param(const ScriptCommand& c);
    bool do_place(const ScriptCommand& c);
    bool do_expect_pref(const ScriptCommand& c);
    bool do_expect_field(const ScriptCommand& c);
    bool do_expect_text(const ScriptCommand& c);
    // expect playing, clip and state.
    bool do_expect_media(const ScriptCommand& c);
    bool check(const ScriptCommand& c, const std::string& what, const nlohmann::json& actual);

    RunnerOptions options_;
    std::unique_ptr<App> owned_app_;
    std::unique_ptr<Snapshot> snapshot_;  // opened by the first screenshot
    App* app_ = nullptr;
    std::ostream* out_;
    std::ostream* err_;
    std::string script_name_;
    std::string script_dir_;
    std::vector<Pending> pending_;
    // The last time-scale the script asked for, before the App's float took it.
    double asked_time_scale_ = 1;
    int asked_time_scale_line_ = 0;
    int status_ = kPassed;
    int failed_line_ = 0;
    int expectations_met_ = 0;
    std::string message_;
};

}  // namespace qn
