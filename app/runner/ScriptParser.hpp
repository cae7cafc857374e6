#pragma once
// Scenario scripts, one command a line. Parsing checks the whole script before anything runs, so a typo
// on line 90 does not surface after a minute of play; names of objects, types and keys are looked up
// only when the line runs.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qn {

// What one command may step, so that every script finishes: frames N, and the frames a wait takes.
constexpr int64_t kScriptMostFrames = 1'000'000;
// Seconds of one wait or wait-real.
constexpr double kScriptMostWait = 10'000;

struct ScriptToken {
    std::string text;
    bool quoted = false;  // written as "..." (so "5" stays text and "a b" stays one word)
};

// Splits on blanks. "..." keeps blanks and takes \" and \\; @"..." is an object path with blanks.
// False and *error on an unterminated or stray quote.
bool tokenize_script_line(std::string_view line, std::vector<ScriptToken>& out, std::string* error);

struct ScriptValue {
    enum class Kind { None, Int, Float, Bool, String, Object };
    Kind kind = Kind::None;
    int64_t i = 0;
    double f = 0;
    bool b = false;
    std::string text;  // the string, or the object's path ("/A/B", "@Type", "@Type.field")
    std::string written;

    bool is_number() const { return kind == Kind::Int || kind == Kind::Float; }
    double number() const { return kind == Kind::Int ? static_cast<double>(i) : f; }
};

// 5 int, 2.5 float, true/false, none, "text", @path object; any other bare word is text.
ScriptValue parse_script_value(const ScriptToken& t);
// Whether the token can only be an argument (a number, flag, none, quoted text or @object), never a name.
bool is_argument_token(const ScriptToken& t);

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge };
std::optional<CompareOp> parse_compare_op(std::string_view s);
const char* compare_op_text(CompareOp op);

enum class CommandKind {
    Save,
    Seed,
    Set,
    SetField,
    Active,
    Scene,
    PrefSet,
    PrefDelete,
    PrefDeleteAll,
    Frames,
    Wait,
    WaitReal,
    TimeScale,
    Tap,
    KeyDown,
    KeyUp,
    KeyPress,
    Axis,
    AxisClear,
    TouchBegin,
    TouchMove,
    TouchEnd,
    TouchCancel,
    MouseMove,
    MouseDown,
    MouseUp,
    MouseScroll,
    Send,
    Call,
    Enable,
    Destroy,
    Place,
    Repeat,
    Echo,
    Screenshot,
    ExpectPref,
    ExpectField,
    ExpectText,
    ExpectActive,
    ExpectLog,
    ExpectNoLog,
    ExpectCount,
    ExpectExists,
    ExpectPlaying,
    ExpectClip,
    ExpectState,
    ExpectCall,
    ExpectParam,
    ExpectLayer,
    ExpectLayout,
};

struct ScriptCommand {
    CommandKind kind = CommandKind::Echo;
    int line = 0;
    std::string source;     // the line as written
    std::string path;       // the object the command acts on ("" for a class operation of call)
    std::string name;       // save file, setting, scene, pref key, key, axis, message, text, log text,
                            // clip, animator state
    std::string component;  // Component of Component.member
    std::string member;     // field with its steps ("position.x", "items[2].price") or operation, maybe
                            // of a record ("timer.UpdateTimer", "modules[0].Initialization")
    std::string type;       // pref set: int, float or string; save: memory; set: text when quoted
    CompareOp op = CompareOp::Eq;
    std::vector<ScriptValue> values;   // numbers of waits, frames, touches and places; arguments; the expected
                                       // value (last, after the arguments of expect call)
    std::vector<ScriptCommand> inner;  // repeat: the call or send it runs every frame
    bool is_expectation() const { return kind >= CommandKind::ExpectPref; }
};

enum class ParsedLine { Blank, Command, Malformed };
// A blank line and a line whose first mark is # are Blank; Malformed sets `error`.
ParsedLine parse_script_line(std::string_view line, int line_number, ScriptCommand& out, std::string& error);

// One step of a member path below a field: a name (".price", or ".x"/".y"/".z"/".w" and ".r"/".g"/
// ".b"/".a" on a vector or colour) or an index ("[2]").
struct MemberStep {
    std::string name;
    int index = -1;
};
// "time_world_h" -> field "time_world_h"; "items[2].price" -> field "items", steps [2], "price".
bool parse_member_path(std::string_view text, std::string& field, std::vector<MemberStep>& steps,
                       std::string* error);

}  // namespace qn
