/*
 * Runs a scenario script against the game without a window: text is split into lines, the lines
 * are parsed into commands, and the commands are carried out in order until one fails. Parsing
 * finishes before the first command runs, so a script with a malformed line changes nothing in the
 * app. Commands that take time advance the app through step(), which also runs actions held back
 * for a frame; the rest act at once on the scene, prefs, input or log. Failures go through fail(),
 * which stores the status, line and message that run_commands prints and returns. Expectations
 * that compare a value end in check(), which leaves the comparison to compare_values and the
 * counting to expect().
 */
#include "app/runner/ScenarioRunner.hpp"

#include "app/runner/MemberAccess.hpp"
#include "app/runner/ObjectPath.hpp"
#include "app/runner/ValueCompare.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/anim/AnimatorController.hpp"
#include "platform/audio/AudioLog.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Settings.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/Screen.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/math/Random.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/PrefsStore.hpp"
#include "platform/register.hpp"
#include "platform/render/RenderSystem.hpp"
#include "platform/scene/AssetStore.hpp"
#include "platform/scene/SceneManager.hpp"
#include "platform/ui/PointerDispatcher.hpp"
#include "platform/ui/UiService.hpp"
#include "platform/ui/UiTap.hpp"
#include "platform/window/LayoutCheck.hpp"
#include "platform/window/Snapshot.hpp"

#include <fmt/format.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace qn {

namespace {

// The fixed length of a step in seconds. It is the same whatever the machine's speed, so frames 60
// covers one second of real time and a script takes the same number of frames on each run.
constexpr float kFrame = 1.0f / 60.0f;

// A script's own text shown in a message: a line of a few hundred characters is plenty to find it by,
// and a runaway line (megabytes of one word) must not flood the terminal.
std::string shown(std::string_view text) {
    constexpr size_t kMost = 240;
    if (text.size() <= kMost) return std::string(text);
    // The cut is in bytes, so it may land inside a UTF-8 character. Bytes of the form 10xxxxxx
    // continue a character, and stepping back over them ends the text before it: a two-byte
    // character at bytes 239 and 240 moves the cut from 240 to 239.
    size_t cut = kMost;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    // A plain line of 300 letters comes out as its first 240 letters followed by "... (300 bytes
    // in all)".
    return fmt::format("{}... ({} bytes in all)", text.substr(0, cut), text.size());
}

// Above the ids that scripts may give their own fingers (0 to 99).
[[maybe_unused]] constexpr int kTapFinger = 100;

// The text that help() returns. In this raw string quotes and backslashes stand as written, but a
// closing parenthesis directly followed by a double quote would end it, so examples must not
// contain that pair. Limits such as 1000000 frames are spelled out here by hand and have to follow
// the constants when those change.
const char* kHelp = R"(Scenario scripts: one command a line; blank lines and lines starting with # are skipped.
Time only passes in frames, wait and wait-real (and the frames that tap and scene take); a frame is
1/60 s of real time.

Set-up (before a scene starts):
  save memory                        the save is an in-memory store (the default)
  save FILE                          the save is a file store at FILE
  seed N                             reseeds the random source (the runner starts on seed 1)
  set NAME VALUE                     overrides a setting: system_language Russian, device_platform
                                     Android, screen_width 1280 ... ("7" in quotes stays a text);
                                     set save_path FILE also switches the save, as save FILE
  pref set KEY int|float|string V    writes a pref ("text" in quotes for blanks)
  pref delete KEY | pref delete-all
  scene N | scene NAME               loads scene N of data/scenes/index.json (or by name) and steps
                                     the one frame at whose end the load happens
  scene FILE.json                    loads a scene file from any path at once (relative: from the
                                     working directory, else from the script's folder)

Time (a command steps at most 1000000 frames, a wait is at most 10000 s):
  frames N                           steps N frames
  wait S                             steps frames until S seconds of game time passed (real time
                                     while the time scale is 0); refused when the time scale is so
                                     small that a frame's game time rounds to 0 or the wait would take
                                     more than 1000000 frames
  wait-real S                        steps frames until S seconds of real time passed
  time-scale S                       sets the time scale (0 pauses game time)

Input (takes effect at the next frame's input phase):
  tap PATH                           touch down at the widget's screen point, one frame, touch up,
                                     one frame; hidden, inactive, non-interactable or covered widgets
                                     get no click, and a point that hits nothing logs a warning
  key down|up NAME                   holds or releases a key (W, Space, LeftShift, Alpha1, F ...)
  key press NAME                     down for the next frame, released after it
  axis NAME VALUE | axis NAME clear  a scripted value for an axis (Vertical, Horizontal ...)
  touch begin|move ID X Y            finger ID (0 to 99) at pixel X Y (origin bottom left)
  touch end|cancel ID
  mouse move X Y | mouse down|up [BUTTON] | mouse scroll DY

Objects:
  send PATH NAME [ARG]               sends a message by name (an error in the log when none answers)
  call PATH Component.Operation [ARG...]   calls a bound operation; one returning a routine starts it
  call Component.Operation [ARG...]  calls a class operation, which needs no instance in the scene
                                     (call UI_element.Set_World_Time 5 0)
  call PATH Component.record.Operation [ARG...]
                                     an operation of a record the component holds (.list[i].Op for
                                     an entry of a list of records)
  set PATH Component.field VALUE     writes a bound field or property as scene data would: .x .y .z
                                     (.r .g .b .a) a vector's part, .name a record's field, [i] a
                                     list's entry (set /Player Transform.position.y 2, set @Car
                                     CarController.maxSpeed 30, set PATH Comp.target none or @/A/B)
  active PATH true|false             sets the object's own active flag (expect active reads it back)
  enable PATH Component true|false   enables or disables the object's first component of that type
  destroy PATH                       destroys the object at the end of the next frame, as the game does
  place PATH X Y Z [YAW]             puts the object at that world position (and heading, in degrees
                                     about the vertical), its body stopped; a path that ends in a
                                     number is quoted ("/Car 2")
  repeat S call|send ...             runs that call or send before every frame while S seconds of
                                     game time pass (an owner that steps a check each frame)
  echo TEXT                          prints TEXT
  screenshot FILE.png                draws the current frame off screen at the screen size (the
                                     screen_width and screen_height settings) and writes it as a
                                     PNG; draws with OpenGL, so it needs a display (xvfb-run -a
                                     gives one) or SDL's off-screen driver

Expectations (the first one that fails stops the script, exit status 1):
  expect pref KEY OP VALUE           a pref, read as the type it holds (a key never written reads as
                                     0 or "")
  expect field PATH Component.field OP VALUE
                                     a bound field; .x .y .z .w (.r .g .b .a) pick a vector's part,
                                     .name a record's field, [i] a list's entry: Transform.position,
                                     Transform.rotation (Euler degrees), Transform.localPosition;
                                     Component.enabled for any component
  expect call [PATH] Component.Operation [ARG...] OP VALUE
                                     calls an operation (of the component, a record in it, or a class
                                     operation) and compares the number, flag or text it returns
  expect param PATH NAME OP VALUE    a parameter of the object's animator (float, int, bool or
                                     trigger, as the controller declares it)
  expect layer PATH N                the object's layer (0 to 31)
  expect text PATH ==|!= "TEXT"      the text of the object's Text widget
  expect active PATH true|false      whether the object is active in the hierarchy
  expect log "TEXT"                  some line logged so far contains TEXT
  expect log not "TEXT"              no line logged so far contains TEXT
  expect count PATH N                how many active objects answer to PATH (every one of that name,
                                     path, tag or @Type, not the first); 0 for none
  expect exists PATH true|false      whether PATH names an object
  expect playing PATH true|false     whether an audio source on the object plays
  expect clip PATH NAME              the clip last played by a source on the object (Play or one-shot)
  expect state PATH LAYER STATE      the current state of the object's animator on that layer (STATE
                                     or Layer.State)
  expect layout [except PATH...] [over PATH...]
                                     the UI as it stands, by its rectangles and the font's metrics:
                                     shown texts and controls inside the screen, texts inside their
                                     rectangles, no overlaps but a panel and what is on it (or the
                                     parts of one control), a picture on a control without a label;
                                     what an except PATH holds (marks that follow the world) may
                                     overlap anything and pass the edge, an over PATH (a dialog over
                                     the HUD) may lie over what it does not hold; one word per path;
                                     lists each problem by object (needs a display, as screenshot)

OP is one of == != < <= > >=. Numbers compare as 32-bit floats, == within 1e-4 (exactly for two
whole numbers); flags, texts, none and objects compare with == and != only. A reference field
compares with none, with its object's path ("/A/B") or with @PATH.

Values: 5 int, 2.5 float, true/false, "text" (with \" and \\), none, @PATH an object. A bare word
is a text in an expectation; as an argument of send or call, text must be quoted. none stands for
no object wherever an operation or a field takes a reference.

PATH names an object:
  /A/B/C        by names from a root, inactive objects too
  Name or A/B   the first active object of that name (or path)
  @MainCamera   the first active object tagged MainCamera
  @Type         the first active object, in scene order, carrying a component of that type (@Main_Menu)
  @Type.field   the object that a reference field of that component points to
                (@UI_element.text_time_world)
  @/A/B         a path written as one word (an argument)
  A/Name[2]     a step may pick among children of the same name by index, from 0 (the third Name
                under A); a name that really ends in [2] is found as written first
A path may hold blanks (/Main Camera/Canvas/Money): it takes every word up to those the command
needs after it, and for send and call up to the last word that is not an argument. Quote it
("/Main  Camera") to give it exactly; write @"/A B" for an object argument with blanks.

Exit status: 0 when every expectation was met, 1 at the first failed one (and when enable, destroy or
an expectation names an object or component that is not there), 2 for a malformed line (all are
listed before anything runs) or a command that could not run.)";

// The size is tested first because the subtraction is unsigned: with a tail longer than the text
// it would wrap to a huge offset and substr would throw.
bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The leading slash makes this a path from a root, the form scripts use for exact names. check()
// also compares reference fields with this text, so its form matters beyond messages.
std::string shown(const GameObject* go) { return "/" + go->transform()->path(); }

// Tells a scene's index from its name. Empty text does not count as a number, so std::stoi in
// do_scene gets at least one digit; "-1" holds a sign and is therefore taken as a name.
bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string ScenarioRunner::help() { return kHelp; }

// Builds and owns the app that the script runs in. The remaining code uses app_, so it need not
// know whether the app is owned or borrowed.
ScenarioRunner::ScenarioRunner(RunnerOptions options)
    : options_(std::move(options)),
      out_(options_.out ? options_.out : &std::cout),
      err_(options_.err ? options_.err : &std::cerr) {
    owned_app_ = std::make_unique<App>(AppOptions{.seed = options_.seed, .echo_log = options_.echo_log});
    app_ = owned_app_.get();
    // A script runs the game without a window: nothing is culled (a screenshot draws from every renderer).
    app_->service<RenderSystem>().set_tracks_visibility(false);
    // Commands look components up by name in ClassRegistry, so the platform's classes have to be
    // registered before a script runs.
    register_platform_classes();
    // An empty path leaves the app with the store it started with. Otherwise the file store is in
    // place before the first command, and a save command can still replace it.
    if (!options_.save_path.empty()) app_->set_prefs(PrefsStore::open_file(options_.save_path));
}

// Borrows an app that the caller owns and must keep alive as long as the runner. The seed, log
// echo and save path in the options are not applied here; the app stays as the caller set it up.
ScenarioRunner::ScenarioRunner(App& app, RunnerOptions options)
    : options_(std::move(options)),
      app_(&app),
      out_(options_.out ? options_.out : &std::cout),
      err_(options_.err ? options_.err : &std::cerr) {
    register_platform_classes();
}

ScenarioRunner::~ScenarioRunner() = default;

// Reads the script whole and hands it to run_text. A dash stands for standard input, which has no
// folder, so script_dir_ is emptied and relative scene files are then looked for from the working
// directory alone.
int ScenarioRunner::run_file(const std::string& path) {
    std::stringstream text;
    if (path == "-") {
        text << std::cin.rdbuf();
        script_dir_.clear();
    } else {
        std::error_code ec;
        // Asked before opening, since on some systems a folder opens like a file and fails at the
        // first read. With an error code the call does not throw: a path that does not exist gives
        // false and is reported by the open test below.
        if (std::filesystem::is_directory(path, ec)) return refuse_file(fmt::format("{}: a folder, not a script", path));
        std::ifstream in(path, std::ios::binary);
        if (!in) return refuse_file(fmt::format("{}: cannot read the script", path));
        // Bounded, so that a device that never ends (/dev/zero) is refused rather than read for ever.
        constexpr std::streamsize kMostBytes = 16 << 20;
        // One byte more than the limit, so that too long can be told from just fitting: a file of
        // exactly 16777216 bytes passes, and one more byte makes gcount exceed the limit.
        std::string bytes(static_cast<size_t>(kMostBytes) + 1, '\0');
        in.read(bytes.data(), kMostBytes + 1);
        if (in.gcount() > kMostBytes) return refuse_file(fmt::format("{}: longer than 16 MiB, not a script", path));
        // A file shorter than the buffer ends the read early and sets the stream's fail bit, which
        // is expected here; gcount tells how much of the buffer is script, and the zero bytes
        // after it are dropped.
        bytes.resize(static_cast<size_t>(in.gcount()));
        text << bytes;
        // Kept for do_scene, which tries a relative scene file from here when the working
        // directory has none. For a bare file name this is empty, and that second try is skipped.
        script_dir_ = std::filesystem::path(path).parent_path().string();
    }
    return run_text(text.str(), path == "-" ? "<stdin>" : path);
}

// Ends a run before a line was read, hence failed_line_ 0. It returns the status so that run_file
// can return the call directly.
int ScenarioRunner::refuse_file(std::string why) {
    status_ = kError;
    failed_line_ = 0;
    message_ = std::move(why);
    *err_ << message_ << '\n';
    return status_;
}

// Works in two passes: the first parses each line and gathers the errors, the second runs the
// commands if there were none. A slip in the last line is thus reported at once instead of after
// minutes of play. Results of an earlier run are cleared here, but the app is not: a second text
// goes on with the scene and prefs it finds.
int ScenarioRunner::run_text(std::string_view text, const std::string& name) {
    script_name_ = name;
    status_ = kPassed;
    failed_line_ = 0;
    expectations_met_ = 0;
    message_.clear();

    std::vector<ScriptCommand> commands;
    std::string errors;
    int line_number = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        ++line_number;
        // A fresh command for each line, since a parsed one is moved into the list.
        ScriptCommand c;
        std::string error;
        switch (parse_script_line(text.substr(pos, nl - pos), line_number, c, error)) {
            case ParsedLine::Blank: break;
            case ParsedLine::Command: commands.push_back(std::move(c)); break;
            case ParsedLine::Malformed:
                // Keeps the first malformed line as the one reported through failed_line_, while
                // errors goes on to list the later ones.
                if (!failed_line_) failed_line_ = line_number;
                errors += fmt::format("{}{}:{}: malformed line: {}\n    {}", errors.empty() ? "" : "\n", name,
                                      line_number, shown(error), shown(c.source));
                break;
        }
        // Steps over the newline. At the end of the text nl equals the size, so pos becomes size +
        // 1 and the loop stops.
        pos = nl + 1;
    }
    if (!errors.empty()) {
        status_ = kError;
        message_ = errors;
        *err_ << message_ << '\n';
        return status_;
    }
    // Cleared after parsing and right before the first command, so that expect log sees what this
    // script caused and not lines from the app's start or an earlier run.
    log_capture::clear();
    return run_commands(commands);
}

// Runs the commands in script order and stops at the first that returns false. By then fail() has
// set status_ and message_, so a new command must not return false without having gone through it.
int ScenarioRunner::run_commands(const std::vector<ScriptCommand>& commands) {
    for (const ScriptCommand& c : commands) {
        bool ok = false;
        // Game code runs inside commands and may throw. Catching it here ties the error to the
        // script line that set it off and ends the run with kError instead of ending the process.
        try {
            ok = execute(c);
        } catch (const std::exception& e) {
            ok = fail(c, kError, fmt::format("the command threw: {}", e.what()));
        }
        if (!ok) {
            *err_ << message_ << '\n';
            return status_;
        }
    }
    *out_ << fmt::format("{}: passed ({} expectations met, {} frames, {:.2f} s of game time)\n", script_name_,
                         expectations_met_, app_->frame_count(), app_->time());
    return kPassed;
}

// Records the outcome and returns false, so that a command can end with return fail(...). It does
// not print; run_commands does that once, for the command that ended the script.
bool ScenarioRunner::fail(const ScriptCommand& c, Status status, const std::string& why) {
    status_ = status;
    failed_line_ = c.line;
    // The wording depends on both status and command: enable with a missing object ends with
    // kFailed, and so exit status 1, yet reads "error" because it is no expectation.
    message_ =
        fmt::format("{}:{}: {}: {}\n    {}", script_name_, c.line,
                    status == kFailed && c.is_expectation() ? "expectation failed" : "error", why, shown(c.source));
    return false;
}

// Ends an expectation either way and counts those met for the closing line. The caller builds the
// reason before the outcome is tested, so that text must be valid to build when the expectation
// passes as well.
bool ScenarioRunner::expect(const ScriptCommand& c, bool passed, const std::string& why) {
    if (!passed) return fail(c, kFailed, why);
    ++expectations_met_;
    return true;
}

// Advances the app by one frame and then runs the held-back actions that have come due. Commands
// here take their frames through this method; calling app_->step directly would leave a key press
// held down.
void ScenarioRunner::step() {
    app_->step(kFrame);
    // Actions held back for a frame (key press releases) run in order once their frame has passed.
    std::vector<Pending> due;
    for (size_t i = 0; i < pending_.size();) {
        // An action queued with frames_left 1 drops to 0 after the very next frame and is due. On
        // removal i stays put, because the following entry has moved into its place; the order of
        // the rest is kept.
        if (--pending_[i].frames_left <= 0) {
            due.push_back(std::move(pending_[i]));
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    // Run after the loop and from a separate list, so an action that queues another one does not
    // change pending_ while it is being walked.
    for (Pending& p : due) p.action();
}

// Finds the object a command names. On null the failure is already recorded with the given status,
// so the caller just returns false; a second fail() would overwrite the message.
GameObject* ScenarioRunner::object(const ScriptCommand& c, const std::string& path, Status status) {
    std::string error;
    GameObject* go = resolve_object_path(*app_, path, error);
    if (!go) fail(c, status, error);
    return go;
}

// Finds a component by its bound type name and tells two mistakes apart: a name that no class has,
// and a real type that this object lacks. As with object(), null means that fail() has been
// called.
Component* ScenarioRunner::component(const ScriptCommand& c, GameObject* go, const std::string& type, Status status) {
    const ClassInfo* info = ClassRegistry::instance().find(type);
    if (!info) {
        fail(c, status, fmt::format("no component type is named '{}'", type));
        return nullptr;
    }
    Component* comp = go->get_component(*info);
    if (!comp) fail(c, status, fmt::format("{} has no {}", shown(go), type));
    return comp;
}

// Turns a parsed value into an operation's argument. When it returns false the failure is recorded
// and out has not been written.
bool ScenarioRunner::to_arg(const ScriptCommand& c, const ScriptValue& v, Arg& out) {
    switch (v.kind) {
        case ScriptValue::Kind::None: out = Arg(); return true;
        case ScriptValue::Kind::Int:
            // Script integers are wider than the int an operation takes. 3000000000 is refused
            // here, where the cast would silently turn it into another number.
            if (v.i < INT32_MIN || v.i > INT32_MAX) return fail(c, kError, v.written + " is out of the int range");
            out = Arg(static_cast<int>(v.i));
            return true;
        case ScriptValue::Kind::Float: out = Arg(static_cast<float>(v.f)); return true;
        case ScriptValue::Kind::Bool: out = Arg(v.b); return true;
        case ScriptValue::Kind::String: out = Arg(v.text); return true;
        // The path is looked up when the command runs, not when it is parsed, so it may name an
        // object that an earlier command brought into the scene.
        case ScriptValue::Kind::Object: {
            GameObject* go = object(c, v.text, kError);
            if (!go) return false;
            out = Arg(go);
            return true;
        }
    }
    return false;
}

// Carries out one command. False means that fail() has recorded why. Repeat calls this again for
// its inner command, so a case must not assume that it runs once for each script line.
bool ScenarioRunner::execute(const ScriptCommand& c) {
    switch (c.kind) {
        case CommandKind::Save: return do_save(c);
        case CommandKind::Seed: random::seed(static_cast<uint32_t>(c.values[0].i)); return true;
        case CommandKind::Set:
            // A value the setting cannot take is a warning and keeps the setting as it was, as on the
            // command line.
            if (c.type == "text") {
                // A quoted value is passed on as text, so "7" stays a text; a bare one goes
                // through set_from_text below. The script's name goes along to both calls as the
                // source of the value.
                Settings::set_checked(c.name, c.values[0].text, script_name_);
            } else {
                Settings::set_from_text(c.name, c.values[0].text, script_name_);
            }
            // The game opens its save from this setting at start; a script sets it before the scene.
            if (c.name == "save_path" && !c.values[0].text.empty()) return open_save(c, c.values[0].text);
            return true;
        case CommandKind::SetField: return do_set_field(c);
        case CommandKind::Active: {
            GameObject* go = object(c, c.path, kError);
            if (!go) return false;
            go->set_active(c.values[0].b);
            return true;
        }
        case CommandKind::Scene: return do_scene(c);
        case CommandKind::PrefSet: {
            const ScriptValue& v = c.values[0];
            // The type word in the script picks the store's typed write, since the game reads a
            // pref back by type. number() lets a float pref be given as a whole number, such as 3.
            if (c.type == "int") app_->prefs().set_int(c.name, static_cast<int>(v.i));
            else if (c.type == "float") app_->prefs().set_float(c.name, static_cast<float>(v.number()));
            else app_->prefs().set_string(c.name, v.text);
            return true;
        }
        case CommandKind::PrefDelete: app_->prefs().delete_key(c.name); return true;
        case CommandKind::PrefDeleteAll: app_->prefs().delete_all(); return true;
        case CommandKind::Frames:
            for (int64_t i = 0; i < c.values[0].i; ++i) step();
            return true;
        case CommandKind::Wait:
        case CommandKind::Repeat: {
            // As App::run_game_seconds, through step() so that held-back input runs between frames.
            const double s = c.values[0].number();
            // Tested before the loop, because a wait whose frames add no game time would not end.
            if (!wait_can_finish(c, s)) return false;
            // Both targets are fixed at the start because the loop's condition picks its clock
            // anew before each frame. If the game pauses itself halfway through a wait of 5, the
            // wait ends once 5 s of real time have passed since it began instead of hanging on a
            // stopped game clock.
            const double game_target = app_->time() + s;
            const double real_target = app_->real_time() + s;
            while (app_->time_scale() > 0 ? app_->time() < game_target - 1e-9
                                          : app_->real_time() < real_target - 1e-9) {
                // Runs before the frame, so its effect is there when the frame is stepped. If it
                // fails, the repeat ends at once with the failure that the inner command recorded.
                if (c.kind == CommandKind::Repeat && !execute(c.inner[0])) return false;
                step();
            }
            return true;
        }
        case CommandKind::Place: return do_place(c);
        case CommandKind::WaitReal: {
            // Needs no check like wait_can_finish, since a frame's real time does not depend on
            // the time scale: the longest wait of 10000 s comes to about 600000 frames. The small
            // slack in the loop keeps a clock that is a rounding error short of the target from
            // costing another frame.
            const double target = app_->real_time() + c.values[0].number();
            while (app_->real_time() < target - 1e-9) step();
            return true;
        }
        case CommandKind::TimeScale:
            // The number is kept as the script wrote it, with its line, because narrowing it to
            // float below can turn a tiny value into 0; wait_can_finish uses both to explain that.
            asked_time_scale_ = c.values[0].number();
            asked_time_scale_line_ = c.line;
            app_->set_time_scale(static_cast<float>(asked_time_scale_));
            return true;
        case CommandKind::Tap: return do_tap(c);
        case CommandKind::KeyDown:
        case CommandKind::KeyUp:
        case CommandKind::KeyPress:
        case CommandKind::Axis:
        case CommandKind::AxisClear:
        case CommandKind::TouchBegin:
        case CommandKind::TouchMove:
        case CommandKind::TouchEnd:
        case CommandKind::TouchCancel:
        case CommandKind::MouseMove:
        case CommandKind::MouseDown:
        case CommandKind::MouseUp:
        case CommandKind::MouseScroll: return do_input(c);
        case CommandKind::Send: return do_send(c);
        case CommandKind::Call: return do_call(c);
        // A missing object or component ends the script with kFailed here, as in an expectation,
        // where most lookups of the acting commands use kError.
        case CommandKind::Enable: {
            GameObject* go = object(c, c.path, kFailed);
            Component* comp = go ? component(c, go, c.component, kFailed) : nullptr;
            if (!comp) return false;
            // component() finds a transform by name like other types, so it has to be turned away
            // here before set_enabled is reached.
            if (comp == go->transform()) return fail(c, kFailed, "a transform cannot be disabled");
            comp->set_enabled(c.values[0].b);
            return true;
        }
        case CommandKind::Destroy: {
            GameObject* go = object(c, c.path, kFailed);
            if (!go) return false;
            // The object goes away at the end of the next frame, so a line that directly follows,
            // with no frame between, still finds it.
            app_->destroy(go);
            return true;
        }
        case CommandKind::Echo: *out_ << c.name << '\n'; return true;
        case CommandKind::Screenshot: return do_screenshot(c);
        case CommandKind::ExpectPref: return do_expect_pref(c);
        case CommandKind::ExpectField: return do_expect_field(c);
        case CommandKind::ExpectText: return do_expect_text(c);
        // Reads the state in the hierarchy, whereas the active command sets the object's own flag.
        // After active PATH true the object still counts as inactive while a parent is off.
        case CommandKind::ExpectActive: {
            GameObject* go = object(c, c.path, kFailed);
            if (!go) return false;
            const bool active = go->active_in_hierarchy();
            return expect(c, active == c.values[0].b,
                          fmt::format("{} is {}", shown(go), active ? "active" : "inactive"));
        }
        case CommandKind::ExpectLog:
            return expect(c, log_capture::contains(c.name), fmt::format("no line logged so far contains \"{}\"", c.name));
        case CommandKind::ExpectCount: {
            std::string error;
            const int n = count_objects(*app_, c.path, error);
            // A negative count means that the path cannot name anything, such as a misspelt type.
            // It fails even when the script expects 0, so a typing error does not pass as an
            // absence.
            if (n < 0) return fail(c, kFailed, error);
            return expect(c, n == c.values[0].i, fmt::format("{} active object(s) answer to {}", n, c.path));
        }
        case CommandKind::ExpectExists: {
            std::string error;
            const GameObject* go = resolve_object_path(*app_, c.path, error);
            // An unknown type would otherwise satisfy expect exists @Type false for the wrong
            // reason. It is recognised by how the error text begins, so that wording in
            // resolve_object_path and the test here must change together.
            if (!go && error.rfind("no component type", 0) == 0) return fail(c, kFailed, error);
            return expect(c, (go != nullptr) == c.values[0].b,
                          go ? fmt::format("{} exists", shown(go)) : error);
        }
        case CommandKind::ExpectCall: return do_expect_call(c);
        case CommandKind::ExpectLayout: return do_expect_layout(c);
        case CommandKind::ExpectParam: return do_expect_param(c);
        case CommandKind::ExpectLayer: {
            GameObject* go = object(c, c.path, kFailed);
            if (!go) return false;
            return expect(c, go->layer() == c.values[0].i, fmt::format("{} is on layer {}", shown(go), go->layer()));
        }
        case CommandKind::ExpectPlaying:
        case CommandKind::ExpectClip:
        case CommandKind::ExpectState: return do_expect_media(c);
        case CommandKind::ExpectNoLog: {
            // Holds the last line that matched, since later matches overwrite earlier ones, and
            // that is the line the message quotes.
            std::string found;
            for (const LogLine& l : log_capture::lines())
                if (l.text.find(c.name) != std::string::npos) found = l.text;
            return expect(c, found.empty(), fmt::format("the log has \"{}\"", found));
        }
    }
    // Reached by a command kind that has no case above, so a kind added to the parser alone ends
    // the script with an error instead of being skipped.
    return fail(c, kError, "unknown command");
}

// Decides before the loop in execute starts whether waiting for the given seconds can end within
// the frame limit. The estimate uses the time scale of this moment; a scale that the game changes
// during the wait is not foreseen.
bool ScenarioRunner::wait_can_finish(const ScriptCommand& c, double seconds) {
    const float scale = app_->time_scale();
    if (scale <= 0) {
        // Tells a pause that was asked for from one caused by rounding. time-scale 0 leaves
        // asked_time_scale_ at 0 and waits in real time, while 1e-50 is above 0 as a double but 0
        // as a float, and is refused with the line it came from.
        if (asked_time_scale_ > 0)
            return fail(c, kError, fmt::format("time-scale {} (line {}) rounds to 0, so this wait would pause the game "
                                               "instead; write time-scale 0 to pause",
                                               asked_time_scale_, asked_time_scale_line_));
        return true;  // paused: the wait runs in real time
    }
    // Game time per frame, capped at a third of a second. At scale 30 a frame would be 0.5 s, so
    // the cap applies and a wait of 1 s is reckoned as 3 frames, not 2.
    const float per_frame = std::min(kFrame * scale, 1.0f / 3.0f);
    // If adding the step leaves the clock unchanged, the step is lost to rounding and the target
    // would not be reached. This depends on the present time as well as the scale, as a larger
    // clock value swallows larger steps.
    if (app_->time() + per_frame == app_->time())
        return fail(c, kError, fmt::format("at time scale {} a frame's game time rounds to 0, so this wait would never "
                                           "end",
                                           scale));
    // At scale 0.5 a frame is 1/120 s, so wait 2 takes 240 frames. At scale 0.0001 a wait of 10
    // would take about 6000000, over the limit, and is refused.
    const double frames = std::ceil(seconds / per_frame);
    if (frames > static_cast<double>(kScriptMostFrames))
        return fail(c, kError, fmt::format("at time scale {} this wait takes {:.0f} frames; a command steps at most {}",
                                           scale, frames, kScriptMostFrames));
    return true;
}

bool ScenarioRunner::do_save(const ScriptCommand& c) {
    if (c.type == "memory") {
        app_->set_prefs(PrefsStore::open_memory());
        return true;
    }
    return open_save(c, c.name);
}

// Used by save FILE and by set save_path. A file that cannot be used yields an in-memory store,
// which is installed all the same, so the app keeps a working store although the command fails.
bool ScenarioRunner::open_save(const ScriptCommand& c, const std::string& path) {
    auto store = PrefsStore::open_file(path);
    // Has to be read before the move below, after which store no longer points to anything.
    const bool usable = !store->is_memory();
    app_->set_prefs(std::move(store));
    if (!usable) return fail(c, kError, fmt::format("cannot use {} as the save (see the log); the save is in memory", path));
    return true;
}

// Picks among three forms by the look of the name: a .json file loads at once, digits are an
// index, and other text is a scene's name. The last two ask for a load and step the frame at whose
// end it happens.
bool ScenarioRunner::do_scene(const ScriptCommand& c) {
    if (ends_with(c.name, ".json")) {
        std::string path = c.name;
        namespace fs = std::filesystem;
        std::error_code ec;
        // The path as given wins; the script's own folder is tried just for a relative path that
        // does not exist from the working directory. If neither exists, the path stays as written,
        // so the error names what the script said.
        if (!fs::exists(path, ec) && fs::path(path).is_relative() && !script_dir_.empty() &&
            fs::exists(fs::path(script_dir_) / path, ec))
            path = (fs::path(script_dir_) / path).string();
        std::string error;
        if (!SceneManager::load_scene_file_now(path, &error))
            return fail(c, kError, fmt::format("scene {} did not load:\n{}", path, error));
        return true;
    }
    if (all_digits(c.name)) {
        // Digits too many for an int make std::stoi throw, which run_commands reports as an error
        // on this line.
        const int index = std::stoi(c.name);
        SceneManager::load_scene(index);
        step();
        // The request itself reports nothing here, so success is judged by what is active after
        // the frame. Testing before step() would still see the scene from before.
        if (SceneManager::active_scene_index() != index)
            return fail(c, kError, fmt::format("scene {} did not load (see the log)", index));
        return true;
    }
    SceneManager::load_scene(std::string_view(c.name));
    step();
    // The name is compared exactly, so it has to be written as the active scene reports it,
    // capitals included.
    if (SceneManager::active_scene_name() != c.name)
        return fail(c, kError, fmt::format("scene {} did not load (see the log)", c.name));
    return true;
}

// Hands the input to InputDriver and returns without stepping. The game sees it in the input phase
// of the next frame, so several input lines in a row arrive together in that frame.
bool ScenarioRunner::do_input(const ScriptCommand& c) {
    auto num = [&](size_t i) { return static_cast<float>(c.values[i].number()); };
    auto id = [&] { return static_cast<int>(c.values[0].i); };
    switch (c.kind) {
        case CommandKind::KeyDown:
        case CommandKind::KeyUp:
        case CommandKind::KeyPress: {
            const KeyCode key = key_from_name(c.name);
            if (key == KeyCode::None) return fail(c, kError, fmt::format("no key is named '{}'", c.name));
            if (c.kind == CommandKind::KeyUp) {
                InputDriver::key_up(key);
            } else {
                InputDriver::key_down(key);
                // The release waits in pending_ for one frame, so the game sees the key down
                // during the next step. The key is captured by value because the action runs after
                // this call has returned.
                if (c.kind == CommandKind::KeyPress) pending_.push_back({1, [key] { InputDriver::key_up(key); }});
            }
            return true;
        }
        case CommandKind::Axis: InputDriver::set_axis(c.name, num(0)); return true;
        case CommandKind::AxisClear: InputDriver::clear_axis(c.name); return true;
        case CommandKind::TouchBegin: InputDriver::touch_begin(id(), {num(1), num(2)}); return true;
        case CommandKind::TouchMove: InputDriver::touch_move(id(), {num(1), num(2)}); return true;
        case CommandKind::TouchEnd: InputDriver::touch_end(id()); return true;
        case CommandKind::TouchCancel: InputDriver::touch_cancel(id()); return true;
        case CommandKind::MouseMove: InputDriver::set_mouse_position({num(0), num(1)}); return true;
        // The button is taken from values[0], so the parsed command has to carry one even where
        // the script leaves BUTTON out.
        case CommandKind::MouseDown: InputDriver::mouse_button_down(id()); return true;
        case CommandKind::MouseUp: InputDriver::mouse_button_up(id()); return true;
        case CommandKind::MouseScroll: InputDriver::scroll(num(0)); return true;
        default: break;
    }
    return fail(c, kError, "not an input command");
}

bool ScenarioRunner::do_screenshot(const ScriptCommand& c) {
    // Made at first use, so a script that draws nothing needs no display. The same snapshot then
    // serves later screenshots and expect layout.
    if (!snapshot_) snapshot_ = std::make_unique<Snapshot>();
    std::string why;
    if (!snapshot_->write(*app_, c.name, &why)) return fail(c, kError, "screenshot: " + why);
    return true;
}

// Checks the interface as it stands, without stepping a frame. A renderer is needed although
// nothing is written to a file, because the text sizes come from its font.
bool ScenarioRunner::do_expect_layout(const ScriptCommand& c) {
    if (!snapshot_) snapshot_ = std::make_unique<Snapshot>();
    std::string why;
    FrameRenderer* renderer = snapshot_->renderer(&why);
    // A missing display says nothing about the layout, so this ends with kError and exit status 2
    // rather than as a failed expectation.
    if (!renderer) return fail(c, kError, "expect layout: " + why);
    // The two lists share c.values and are told apart by kind: a value of kind Object belongs to
    // except and goes to floating, any other to over. For both, the text is the path to look up.
    std::vector<const GameObject*> floating, over;
    for (const ScriptValue& v : c.values) {
        const GameObject* go = object(c, v.text, kError);
        if (!go) return false;
        (v.kind == ScriptValue::Kind::Object ? floating : over).push_back(go);
    }
    const std::vector<std::string> problems = LayoutCheck::run(app_->service<UiService>(), renderer->ui().font(),
                                                               Screen::width(), Screen::height(), floating, over);
    // Written before expect() is called, since its message is printed afterwards and refers to the
    // problems as listed above.
    for (const std::string& p : problems) *err_ << "  " << p << "\n";
    return expect(c, problems.empty(),
                  fmt::format("the layout at {} x {} has {} problem(s), listed above", Screen::width(),
                              Screen::height(), problems.size()));
}

// Presses at the widget's place on the screen instead of calling its click handler, so hidden or
// covered widgets behave as they would for a player. A tap that hits nothing is logged and the
// command still succeeds; a later expectation has to prove the effect.
bool ScenarioRunner::do_tap(const ScriptCommand& c) {
    GameObject* go = object(c, c.path, kError);
    if (!go) return false;
    const std::string path = shown(go);
    Vec2 point{0, 0};
    // A finger still goes down and up where there is a point, so that whatever covers the widget (or
    // nothing) answers as it would to a player; the expectations that follow tell whether it clicked.
    if (!ui_tap_point(go, point)) {
        log_warning("tap: {} has no point on the screen (no RectTransform or no screen-space canvas)", path);
        // Two frames pass here as in a real tap, so the timing of the lines that follow does not
        // depend on whether the widget had a point.
        step();
        step();
        return true;
    }
    if (!app_->service<PointerDispatcher>().raycast(point))
        log_warning("tap: nothing on the screen at ({}, {}) where {} would be", point.x, point.y, path);
    // Uses its own finger id, 100, so a tap does not disturb a finger from 0 to 99 that the script
    // is holding down.
    InputDriver::touch_begin(kTapFinger, point);
    // The touch must go down in one frame and up in another. Without a step between them both
    // would fall into the same input phase.
    step();
    InputDriver::touch_end(kTapFinger);
    step();
    return true;
}

// Sends a message by name. If no component answers, that shows as an error in the log and the
// command still succeeds, so a script that cares follows it with expect log.
bool ScenarioRunner::do_send(const ScriptCommand& c) {
    GameObject* go = object(c, c.path, kError);
    if (!go) return false;
    Arg arg;
    // Without a value arg stays a default Arg, the same as for none in the script.
    if (!c.values.empty() && !to_arg(c, c.values[0], arg)) return false;
    go->send_message(c.name, arg, SendMode::Required);
    return true;
}

// Moves an object without letting a frame pass. Without YAW the rotation stays as it was; with it
// the whole rotation is replaced by that heading, so a tilt from before is lost too.
bool ScenarioRunner::do_place(const ScriptCommand& c) {
    GameObject* go = object(c, c.path, kFailed);
    if (!go) return false;
    Transform* t = go->transform();
    const Vec3 at{static_cast<float>(c.values[0].number()), static_cast<float>(c.values[1].number()),
                  static_cast<float>(c.values[2].number())};
    if (c.values.size() > 3) t->set_position_and_rotation(at, euler(0, static_cast<float>(c.values[3].number()), 0));
    else t->set_position(at);
    // Standing still where it was put: a placed body keeps no speed from before.
    if (Rigidbody* rb = go->get_component<Rigidbody>(); rb && !rb->is_kinematic()) {
        // Linear and angular speed are both cleared, else the next physics step would carry the
        // body on or keep it turning. Kinematic bodies are left out, as speed does not drive them.
        rb->set_velocity({0, 0, 0});
        rb->set_angular_velocity({0, 0, 0});
    }
    return true;
}

// Calls the operation of `call` or `expect call` with the command's arguments (all its values but the
// expected one of an expectation); what it returns goes to *result.
bool ScenarioRunner::invoke(const ScriptCommand& c, size_t argc, nlohmann::json* result) {
    // comp and owner stay null for a class operation. Further down a null comp also means that
    // there is nothing to run a routine on.
    Component* comp = nullptr;
    const OpInfo* op = nullptr;
    void* owner = nullptr;
    // A dot or bracket in the member name means the operation belongs to a record inside the
    // component, such as record.Operation or list[0].Operation. Such a record exists only in an
    // instance, so the form without PATH refuses it.
    const bool member_path = c.member.find_first_of(".[") != std::string::npos;
    if (c.path.empty()) {
        const ClassInfo* info = ClassRegistry::instance().find(c.component);
        if (!info) return fail(c, kError, fmt::format("no component type is named '{}'", c.component));
        if (member_path)
            return fail(
                c, kError,
                fmt::format("{}.{} lies in a record, which needs an object: give its PATH", c.component, c.member));
        // Found but not a class operation gives a hint to add a PATH, and not found at all gives
        // another message; the order of the two tests keeps them apart.
        op = info->find_op(c.member);
        if (op && !op->class_op)
            return fail(c, kError, fmt::format("{}.{} needs an object: call PATH {}.{}", c.component, c.member,
                                               c.component, c.member));
        if (!op) return fail(c, kError, fmt::format("{} binds no operation '{}'", c.component, c.member));
    } else {
        GameObject* go = object(c, c.path, kError);
        if (!go) return false;
        comp = component(c, go, c.component, kError);
        if (!comp) return false;
        MemberAccess m;
        std::string error;
        // The true asks for an operation where do_set_field asks for a field with false. The owner
        // may be a record inside the component, so the operation is run on m.owner and not on
        // comp.
        if (!find_member(comp, c.component, c.member, true, m, error)) return fail(c, kError, error);
        op = m.op;
        owner = m.owner;
    }
    // Tested before the arguments are converted, so a wrong count is reported as such and not as
    // an object that could not be found.
    if (static_cast<int>(argc) != op->arity)
        return fail(c, kError,
                    fmt::format("{}.{} takes {} argument(s), not {}", c.component, c.member, op->arity, argc));
    std::vector<Arg> args(argc);
    for (size_t i = 0; i < argc; ++i)
        if (!to_arg(c, c.values[i], args[i])) return false;
    // An object stands for its transform or one of its components where the operation takes those.
    if (!args.empty() && args[0].kind() == ArgKind::Object && !op->accepts(args, true)) {
        // Scripts can name just objects, so one given where a transform or component is wanted is
        // swapped for it. This covers the first argument; later ones have to be accepted as they
        // are.
        GameObject* target = args[0].as_object();
        if (op->param_kind == ArgKind::Transform) {
            args[0] = Arg(target->transform());
        } else if (op->param_kind == ArgKind::Component) {
            // Tries the components in order and stops at the first the operation accepts. If none
            // fits, the last one tried stays in args[0] and the test below refuses the call.
            for (const auto& owned : target->components()) {
                args[0] = Arg(owned.get());
                if (op->accepts(args, true)) break;
            }
        }
    }
    if (!op->accepts(args, true)) {
        std::string kinds;
        for (const Arg& a : args) kinds += (kinds.empty() ? "" : ", ") + std::string(arg_kind_name(a.kind()));
        return fail(c, kError, fmt::format("{}.{} does not take ({})", c.component, c.member, kinds));
    }
    // Tested before the operation runs, so an expectation that cannot be compared has no effect on
    // the game.
    if (result && !op->returns_value)
        return fail(c, kError, fmt::format("{}.{} returns no number, flag or text to compare", c.component, c.member));
    // The operation may destroy the component it belongs to. The reference is therefore tested
    // again after the run, before comp is used to start a routine.
    Ref<Component> keep(comp);
    Routine r = op->run(owner, args, result);
    // A class operation has run by now, but its routine has no component to step it, so the
    // command fails instead of dropping the routine silently.
    if (r.valid() && !comp)
        return fail(c, kError, fmt::format("{}.{} returns a routine, which needs an object to run on", c.component,
                                           c.member));
    if (r.valid() && keep) comp->start_routine(std::move(r));
    return true;
}

bool ScenarioRunner::do_call(const ScriptCommand& c) { return invoke(c, c.values.size(), nullptr); }

// The last value is what the script expects and the ones before it are arguments: with values 5, 0
// and 30 the operation gets 5 and 0, and check() compares its result with 30.
bool ScenarioRunner::do_expect_call(const ScriptCommand& c) {
    nlohmann::json result;
    if (!invoke(c, c.values.size() - 1, &result)) return false;
    return check(c, fmt::format("{}{}{}.{}", c.path, c.path.empty() ? "" : " ", c.component, c.member), result);
}

namespace {

// References a script writes ({"ref": "/A/B"} from @/A/B, {"asset": path}) as the scene loader reads them.
struct ScriptResolver : RefResolver {
    App& app;
    // The object the script named, written {"ref": "#"}: a path may not tell namesakes apart.
    GameObject* named = nullptr;
    explicit ScriptResolver(App& a) : app(a) {}
    Object* resolve(const nlohmann::json& v) override {
        // Answers the marker that do_set_field writes with the object it has already found. Going
        // back through a path could return another object of the same name.
        if (named && v.contains("ref") && v["ref"] == "#") return named;
        // Serves references that already stood in the field's value, which are resolved again when
        // the whole value is written back. One whose object cannot be found makes the set fail
        // with a FieldError.
        if (v.contains("ref") && v["ref"].is_string()) {
            if (GameObject* go = app.find_by_path(v["ref"].get<std::string>())) return go;
            throw FieldError("no object at " + v["ref"].get<std::string>());
        }
        if (v.contains("asset") && v["asset"].is_string()) {
            std::string error;
            if (Asset* a = app.service<AssetStore>().load(v["asset"].get<std::string>(), &error)) return a;
            throw FieldError(error);
        }
        // Thrown rather than returned as null, so a value of the wrong shape is reported instead
        // of clearing the field. A script's none is written as a JSON null.
        throw FieldError("not a reference: " + v.dump());
    }
};

}  // namespace

// Reads the field's whole value as JSON, changes the part that the script names and writes the
// whole back. For Transform.position.y 2 the vector is read, y becomes 2, and x and z go back as
// they were.
bool ScenarioRunner::do_set_field(const ScriptCommand& c) {
    GameObject* go = object(c, c.path, kError);
    if (!go) return false;
    Component* comp = component(c, go, c.component, kError);
    if (!comp) return false;
    MemberAccess m;
    std::string error;
    if (!find_member(comp, c.component, c.member, false, m, error)) return fail(c, kError, error);
    const std::string what = fmt::format("{} {}.{}", shown(go), c.component, c.member);
    // slot points into this value, so it must not be reassigned between the walk and the set
    // below.
    nlohmann::json value = m.field->get(m.owner);
    // Below the field the steps pick a part of its value as scene data writes it.
    auto* slot = const_cast<nlohmann::json*>(walk_member(value, m.rest, error));
    // Null when the steps do not fit the value, for instance when they name a part it does not
    // have; error then says which.
    if (!slot) return fail(c, kError, fmt::format("{}: {}", what, error));
    const ScriptValue& v = c.values.back();
    ScriptResolver resolver(*app_);
    switch (v.kind) {
        case ScriptValue::Kind::None: *slot = nullptr; break;
        case ScriptValue::Kind::Int: *slot = v.i; break;
        case ScriptValue::Kind::Float: *slot = v.f; break;
        case ScriptValue::Kind::Bool: *slot = v.b; break;
        case ScriptValue::Kind::String: *slot = v.text; break;
        case ScriptValue::Kind::Object: {
            // The object is kept as a pointer in the resolver and the JSON carries just the marker
            // "#", since JSON cannot hold the object itself.
            resolver.named = object(c, v.text, kError);
            if (!resolver.named) return false;
            *slot = nlohmann::json{{"ref", "#"}};
            break;
        }
    }
    try {
        m.field->set(m.owner, value, &resolver);
    } catch (const FieldError& e) {
        // The field refused the value or a reference in it did not resolve. Other exceptions pass
        // on to run_commands, which reports them for the same line.
        return fail(c, kError, fmt::format("{} cannot take {}: {}", what, v.written, e.what()));
    }
    return true;
}

// Reads an animator parameter through the getter for the type that the controller declares, so a
// flag is compared as a flag and a number as a number.
bool ScenarioRunner::do_expect_param(const ScriptCommand& c) {
    GameObject* go = object(c, c.path, kFailed);
    if (!go) return false;
    // The cast rests on the lookup by the name Animator having returned a component of that class;
    // the name and the type have to stay in step.
    auto* anim = static_cast<Animator*>(component(c, go, "Animator", kFailed));
    if (!anim) return false;
    const AnimatorController* ctrl = anim->controller.get();
    // An animator without a controller is treated as having no parameters, and the test below then
    // keeps ctrl from being used while it is null.
    const int index = ctrl ? ctrl->find_parameter(c.name) : -1;
    if (index < 0) return fail(c, kFailed, fmt::format("the animator of {} has no parameter '{}'", shown(go), c.name));
    nlohmann::json actual;
    switch (ctrl->parameters[static_cast<size_t>(index)].type) {
        case AnimatorControllerParameterType::Float: actual = anim->GetFloat(c.name); break;
        case AnimatorControllerParameterType::Int: actual = anim->GetInteger(c.name); break;
        case AnimatorControllerParameterType::Bool: actual = anim->GetBool(c.name); break;
        case AnimatorControllerParameterType::Trigger: actual = anim->GetTrigger(c.name); break;
    }
    return check(c, fmt::format("the animator parameter {} of {}", c.name, shown(go)), actual);
}

// The common end of expectations that compare a value: takes the last value of the command as the
// expected one and words the failure. what names the thing compared and opens the message.
bool ScenarioRunner::check(const ScriptCommand& c, const std::string& what, const nlohmann::json& actual) {
    ScriptValue expected = c.values.back();
    if (expected.kind == ScriptValue::Kind::Object) {
        GameObject* go = object(c, expected.text, kFailed);
        if (!go) return false;
        // A reference reads as its object's path, so @Type or @MainCamera is first turned into
        // that object's path from the root. This changes a copy, and the message still shows
        // expected.written, the script's own words.
        expected.text = shown(go);
    }
    CompareOutcome r = compare_values(actual, c.op, expected);
    // A comparison that cannot be made, such as one between kinds that do not match, counts as a
    // failed expectation and not as a malformed command.
    if (!r.problem.empty()) return expect(c, false, fmt::format("{}: {}", what, r.problem));
    return expect(c, r.passed,
                  fmt::format("{} is {}, expected {} {}", what, r.actual, compare_op_text(c.op), expected.written));
}

bool ScenarioRunner::do_expect_pref(const ScriptCommand& c) {
    // The store tells no types, so find the one it holds from the typed reads (another type reads as its
    // default); a value that reads as every default compares as the default of the expected kind.
    const PrefsStore& p = app_->prefs();
    nlohmann::json actual;
    // The first read that is not its default wins. A pref holding 2.5 gives 0 as an int and then
    // 2.5 as a float, and the text is not asked for. The order matters where a store would convert
    // between types.
    if (int i = p.get_int(c.name); i != 0) actual = i;
    else if (float f = p.get_float(c.name); f != 0) actual = f;
    else if (std::string s = p.get_string(c.name); !s.empty()) actual = s;
    else if (c.values[0].kind == ScriptValue::Kind::String) actual = "";
    else actual = 0;
    return check(c, "pref " + c.name, actual);
}

// Reads a bound field and compares it without changing anything. The member path is split into the
// field's name and the steps below it, so Transform.position.y is the field position and the step
// y.
bool ScenarioRunner::do_expect_field(const ScriptCommand& c) {
    GameObject* go = object(c, c.path, kFailed);
    if (!go) return false;
    Component* comp = component(c, go, c.component, kFailed);
    if (!comp) return false;
    std::string field;
    std::vector<MemberStep> steps;
    std::string error;
    parse_member_path(c.member, field, steps, &error);
    // A component may have no class info, so that is tested before the field is looked up; both
    // cases end in the same message.
    const FieldInfo* f = comp->class_info() ? comp->class_info()->find_field(field) : nullptr;
    if (!f) return fail(c, kFailed, fmt::format("{} binds no field '{}'", c.component, field));
    // Held in a local because v points into it and is still used by check() at the end.
    const nlohmann::json value = f->get(comp);
    const nlohmann::json* v = walk_member(value, steps, error);
    const std::string what = fmt::format("{} {}.{}", shown(go), c.component, c.member);
    if (!v) return fail(c, kFailed, fmt::format("{}: {}", what, error));
    return check(c, what, *v);
}

// Serves three expectations: the animator's state returns early, and playing and clip share the
// search for audio sources that follows it.
bool ScenarioRunner::do_expect_media(const ScriptCommand& c) {
    GameObject* go = object(c, c.path, kFailed);
    if (!go) return false;
    if (c.kind == CommandKind::ExpectState) {
        auto* anim = static_cast<Animator*>(component(c, go, "Animator", kFailed));
        if (!anim) return false;
        const int layer = static_cast<int>(c.values[0].i);
        // Layers count from 0, so on an animator with 2 layers the last valid one is 1 and 2 is
        // refused before it is used as an index.
        if (layer >= anim->layerCount())
            return fail(c, kFailed, fmt::format("the animator of {} has no layer {}", shown(go), layer));
        const std::string state = anim->current_state_name(layer);
        // The script may write the bare state name, which the first test matches, or a form like
        // Layer.State, which is left to IsName.
        return expect(c, state == c.name || anim->GetCurrentAnimatorStateInfo(layer).IsName(c.name),
                      fmt::format("the animator of {} is in \"{}\" on layer {}", shown(go), state, layer));
    }
    const std::vector<AudioSource*> sources = go->get_components<AudioSource>();
    if (sources.empty()) return fail(c, kFailed, fmt::format("{} has no AudioSource", shown(go)));
    if (c.kind == CommandKind::ExpectPlaying) {
        bool playing = false;
        // One playing source is enough, so expect playing false holds only if none of the object's
        // sources plays.
        for (const AudioSource* a : sources) playing = playing || a->isPlaying();
        return expect(c, playing == c.values[0].b,
                      fmt::format("{} {}", shown(go), playing ? "plays" : "plays nothing"));
    }
    // The audio log knows sources by their object's name.
    const AudioLogEntries& played = AudioLog::entries();
    // Walks from the newest entry back, and the first one under this object's name decides; an
    // earlier clip that matches does not count. Objects that share a name share their entries
    // here.
    for (auto it = played.rbegin(); it != played.rend(); ++it) {
        if (it->source == go->name())
            return expect(c, it->clip == c.name, fmt::format("{} played \"{}\" last", shown(go), it->clip));
    }
    return expect(c, false, fmt::format("{} has played no clip", shown(go)));
}

// Reaches the Text widget through the class registry and not through its C++ type, so the runner
// also builds without that widget; then the command ends with kError, as the build and not the
// game falls short.
bool ScenarioRunner::do_expect_text(const ScriptCommand& c) {
    GameObject* go = object(c, c.path, kFailed);
    if (!go) return false;
    const ClassInfo* text_class = ClassRegistry::instance().find("Text");
    const FieldInfo* f = text_class ? text_class->find_field("text") : nullptr;
    if (!f) return fail(c, kError, "expect text needs the UI's Text widget, which is not in this build");
    Component* comp = go->get_component(*text_class);
    if (!comp) return fail(c, kFailed, fmt::format("{} has no Text", shown(go)));
    // Goes through check() like a field, so the comparison rules and the wording of a failure are
    // the same as for expect field.
    return check(c, fmt::format("the text of {}", shown(go)), f->get(comp));
}

}  // namespace qn
