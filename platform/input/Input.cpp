/*
 * Collects what a driver does to keys, mouse, touches and axes, and serves it to the game as one
 * steady state per frame. InputDriver writes raw state into a per-App InputSystem; begin_frame
 * marks a latch as due, and the input phase or the first read before it copies the raw state into
 * the latched fields and clears what was gathered. Input then reads the latched fields for keys,
 * mouse and touches. Scripted and virtual axes and the cursor settings are not latched: a change
 * to them is seen by the next read, even within the same frame.
 */
#include "platform/input/Input.hpp"

#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace qn {

namespace {

constexpr int kKeyCount = static_cast<int>(KeyCode::Count);
constexpr int kMouseButtons = 7;
constexpr float kMouseSensitivity = 0.1f;
constexpr float kKeyAxisSensitivity = 3.0f;
constexpr float kKeyAxisGravity = 3.0f;

// Indexed by KeyCode value, since key_from_name and key_name cast between the two. A new key needs
// its name at the same position as in the enum; a list that is too short still compiles and leaves
// empty names at the end.
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "None",
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
    "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Space", "Return", "KeypadEnter", "Escape", "Backspace", "Tab", "Delete",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "UpArrow", "DownArrow", "LeftArrow", "RightArrow",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Mouse0", "Mouse1", "Mouse2", "Mouse3", "Mouse4", "Mouse5", "Mouse6",
};

// Compares without regard to case, so "space" finds "Space". The casts are needed because tolower
// is undefined for negative char values.
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Gives -1 for None and for values outside the enum. Slot 0 of the key arrays is therefore never
// set, and any_key can scan them whole.
int key_index(KeyCode k) {
    int i = static_cast<int>(k);
    return i > 0 && i < kKeyCount ? i : -1;
}

// Relies on the mouse codes following one another from Mouse0. It checks nothing, so callers test
// the button against kMouseButtons first.
KeyCode mouse_key(int button) { return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + button); }

// Two keys for each direction, either of which is enough. All four must be real keys, because
// key_axis_target indexes with key_index and does not check for -1.
struct KeyAxis {
    KeyCode neg[2];
    KeyCode pos[2];
};

// Axes driven by keys ease; the others are read as they are.
const std::map<std::string, KeyAxis, std::less<>> kKeyAxes = {
    {"Horizontal", {{KeyCode::A, KeyCode::LeftArrow}, {KeyCode::D, KeyCode::RightArrow}}},
    {"Vertical", {{KeyCode::S, KeyCode::DownArrow}, {KeyCode::W, KeyCode::UpArrow}}},
};

// Any listed key works the button. Button names are matched exactly, unlike key names, and the
// keys must be real ones because button_state uses their index unchecked.
const std::map<std::string, std::vector<KeyCode>, std::less<>> kButtons = {
    {"Jump", {KeyCode::Space}},
    {"Fire1", {KeyCode::Mouse0, KeyCode::LeftControl}},
    {"Fire2", {KeyCode::Mouse1, KeyCode::LeftAlt}},
    {"Fire3", {KeyCode::Mouse2, KeyCode::LeftShift}},
    {"Submit", {KeyCode::Return, KeyCode::KeypadEnter}},
    {"Cancel", {KeyCode::Escape}},
};

float sign_of(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// Lands on the target when it is within one step, so the value never overshoots: from 0.95 toward
// 1 with a step of 0.1 gives 1, not 1.05.
float move_toward(float from, float to, float step) {
    if (std::fabs(to - from) <= step) return to;
    return from + sign_of(to - from) * step;
}

float finite_or_zero(float v, std::string_view what) {
    if (std::isfinite(v)) return v;
    log_error("Input: {} is not a finite number; using 0", what);
    return 0;
}

// The state behind the facade: what the driver did since the last input phase, and what that phase
// latched for the frame.
class InputSystem : public Service {
 public:
    // --- driver side
    std::array<bool, kKeyCount> raw_held{};
    // Edges gathered since the last latch. They are kept apart from raw_held so that a key pressed
    // and released between two frames is still seen.
    std::array<bool, kKeyCount> pressed_since{};
    std::array<bool, kKeyCount> released_since{};
    Vec2 raw_mouse{0, 0};
    Vec2 raw_scroll{0, 0};
    std::map<std::string, float, std::less<>> scripted;
    std::map<std::string, float, std::less<>> virtual_axes{{"HorizontalJoystick", 0.0f},
                                                           {"VerticalJoystick", 0.0f}};

    struct RawTouch {
        int id = 0;
        Vec2 pos{0, 0};
        // Where the touch was at the last latch; the next deltaPosition is measured from here.
        Vec2 shown_pos{0, 0};
        bool shown = false;    // its Began was latched
        bool ending = false;   // ended or cancelled by the driver, not yet latched
        bool cancelled = false;
    };
    std::vector<RawTouch> raw_touches;

    // --- latched for the frame
    std::array<bool, kKeyCount> held{};
    std::array<bool, kKeyCount> down{};
    std::array<bool, kKeyCount> up{};
    Vec2 mouse{0, 0};
    Vec2 mouse_delta{0, 0};
    Vec2 scroll{0, 0};
    // The first latch has no earlier mouse position to compare with, so it reports no movement
    // instead of a jump from the origin.
    bool latched_once = false;
    bool latch_pending = false;  // the frame began and its input is not latched yet
    std::map<std::string, float, std::less<>> eased;  // key axes' eased values
    std::vector<Touch> touches;

    bool cursor_visible = true;
    CursorLockMode cursor_lock = CursorLockMode::None;
    std::set<std::string, std::less<>> reported;  // unknown names already logged

    // The pointer is into raw_touches and is good only until a touch is added or erased.
    RawTouch* find_touch(int id) {
        for (auto& t : raw_touches)
            if (t.id == id) return &t;
        return nullptr;
    }

    void begin_frame() override { latch_pending = true; }
    // Does nothing when an earlier read has already latched this frame. A second latch would
    // replace the frame's down and up edges with empty ones.
    void latch_input() override {
        if (latch_pending) latch();
    }

    void latch() {
        latch_pending = false;
        float dt = App::current().unscaled_delta_time();
        for (int i = 1; i < kKeyCount; ++i) {
            held[i] = raw_held[i];
            down[i] = pressed_since[i];
            up[i] = released_since[i];
        }
        // Each edge belongs to one latch only; left set, a single press would read as down in
        // every later frame.
        pressed_since.fill(false);
        released_since.fill(false);

        // Has to come before `mouse` is overwritten, as it still holds the last frame's position:
        // from (10, 10) to (14, 9) gives (4, -1).
        mouse_delta = latched_once ? raw_mouse - mouse : Vec2{0, 0};
        mouse = raw_mouse;
        scroll = raw_scroll;
        // Scrolling adds up between latches and is then reset, so a frame without scrolling reads
        // zero.
        raw_scroll = {0, 0};
        latched_once = true;

        // Runs after the key loop because key_axis_target reads `held`, which must already be this
        // frame's.
        for (const auto& [name, axis] : kKeyAxes) {
            float target = key_axis_target(axis);
            float& v = eased[name];
            if (target != 0) {
                // Reversing direction drops the old value first. With v at 0.6, a target of -1 and
                // dt of 0.1, v becomes 0 and then -0.3; without the reset it would only fall to
                // 0.3.
                if (sign_of(v) == -target) v = 0;
                v = move_toward(v, target, kKeyAxisSensitivity * dt);
            } else {
                v = move_toward(v, 0, kKeyAxisGravity * dt);
            }
        }

        touches.clear();
        for (auto& t : raw_touches) {
            Touch out;
            out.fingerId = t.id;
            out.position = t.pos;
            out.deltaTime = dt;
            // Began comes before the test for an end, so a new touch is always announced first.
            // Its deltaPosition is left at its default, as there is no earlier position shown.
            if (!t.shown) {
                out.phase = TouchPhase::Began;
                t.shown = true;
            } else if (t.ending) {
                out.phase = t.cancelled ? TouchPhase::Canceled : TouchPhase::Ended;
                out.deltaPosition = t.pos - t.shown_pos;
            } else {
                out.deltaPosition = t.pos - t.shown_pos;
                out.phase = out.deltaPosition != Vec2{0, 0} ? TouchPhase::Moved : TouchPhase::Stationary;
            }
            t.shown_pos = t.pos;
            touches.push_back(out);
        }
        // A touch whose end was shown is gone; one that began and ended between two frames shows its
        // Began now and its end in the next frame.
        std::erase_if(raw_touches, [&](const RawTouch& t) {
            // touch_begin refuses an id that is still listed, so ids are unique and the first
            // match is this touch's own entry.
            for (const auto& shown : touches)
                if (shown.fingerId == t.id)
                    return shown.phase == TouchPhase::Ended || shown.phase == TouchPhase::Canceled;
            return false;
        });
    }

    // Opposite keys cancel out: A with D gives 0. Both keys of one side add to 2 and are clamped
    // to 1, so the result is exactly -1, 0 or 1.
    float key_axis_target(const KeyAxis& axis) const {
        float target = 0;
        for (KeyCode k : axis.pos)
            if (held[key_index(k)]) target += 1;
        for (KeyCode k : axis.neg)
            if (held[key_index(k)]) target -= 1;
        return std::clamp(target, -1.0f, 1.0f);
    }

    // Returns whether the axis exists; `raw` asks for -1/0/1.
    bool axis(std::string_view name, bool raw, float& out) const {
        // The order of the lookups decides who wins. A scripted value overrides any axis of that
        // name, and a virtual axis named like a key axis is not reached.
        if (auto it = scripted.find(name); it != scripted.end()) {
            out = raw ? sign_of(it->second) : it->second;
            return true;
        }
        if (auto it = kKeyAxes.find(name); it != kKeyAxes.end()) {
            if (raw) {
                // The raw value skips the easing: it is 1 in the first frame D is held, while the
                // eased value is still climbing at 3 per second.
                out = key_axis_target(it->second);
            } else {
                auto e = eased.find(name);
                out = e == eased.end() ? 0.0f : e->second;
            }
            return true;
        }
        if (name == "Mouse X" || name == "Mouse Y") {
            float d = name == "Mouse X" ? mouse_delta.x : mouse_delta.y;
            // Movement is scaled but not multiplied by the frame time: 20 units to the right read
            // as 2, or as 1 when raw.
            out = raw ? sign_of(d) : d * kMouseSensitivity;
            return true;
        }
        if (name == "Mouse ScrollWheel") {
            out = raw ? sign_of(scroll.y) : scroll.y * kMouseSensitivity;
            return true;
        }
        if (auto it = virtual_axes.find(name); it != virtual_axes.end()) {
            out = raw ? sign_of(it->second) : it->second;
            return true;
        }
        return false;
    }

    void report_once(std::string_view kind, std::string_view name) {
        // The kind is part of the key, so an axis and a button with the same unknown name are each
        // logged once.
        std::string key = std::string(kind) + ":" + std::string(name);
        if (reported.insert(key).second) log_error("Input: {} '{}' is not set up", kind, name);
    }

    // Repeated presses of a held key add no new edge. Neither press nor release clears the other's
    // edge, so a tap between frames leaves both.
    void press(KeyCode k) {
        int i = key_index(k);
        if (i < 0) return;
        if (!raw_held[i]) pressed_since[i] = true;
        raw_held[i] = true;
    }
    void release(KeyCode k) {
        int i = key_index(k);
        if (i < 0) return;
        if (raw_held[i]) released_since[i] = true;
        raw_held[i] = false;
    }
};

// Reads never create the state (nothing was driven: everything reads at rest), so a read from inside
// another service's frame hook adds no service while the App walks its list.
// A read made in the frame before the input phase (another service's input phase running first, a
// Start, a FixedUpdate) latches at once, so everything in a frame sees one state.
InputSystem* state() {
    App* app = App::current_or_null();
    InputSystem* s = app ? app->find_service<InputSystem>() : nullptr;
    // latch clears latch_pending, so later reads in the frame find the state ready.
    if (s && s->latch_pending) s->latch();
    return s;
}

// For writers: makes the service on first use, and gives null only when there is no App.
InputSystem* writable_state() {
    App* app = App::current_or_null();
    return app ? &app->service<InputSystem>() : nullptr;
}

void report_once(std::string_view kind, std::string_view name) {
    if (InputSystem* s = writable_state()) s->report_once(kind, name);
}

// `which` selects the held, down or up array, so one lookup serves all three questions. Without
// state, or for a key that has no slot, the answer is false.
bool key_state(KeyCode k, const std::array<bool, kKeyCount> InputSystem::*which) {
    InputSystem* s = state();
    int i = key_index(k);
    return s && i >= 0 && (s->*which)[i];
}

bool key_state(std::string_view name, const std::array<bool, kKeyCount> InputSystem::*which) {
    KeyCode k = key_from_name(name);
    if (k == KeyCode::None) {
        report_once("key", name);
        return false;
    }
    return key_state(k, which);
}

// The name is checked before the state, so a misspelt button is reported even when no input was
// ever driven.
bool button_state(std::string_view name, const std::array<bool, kKeyCount> InputSystem::*which) {
    auto it = kButtons.find(name);
    if (it == kButtons.end()) {
        report_once("button", name);
        return false;
    }
    InputSystem* s = state();
    if (!s) return false;
    // The keys are tested one by one, not as a combined button: with Mouse0 held, pressing
    // LeftControl makes Fire1 read as down again.
    for (KeyCode k : it->second)
        if ((s->*which)[key_index(k)]) return true;
    return false;
}

bool mouse_state(int button, const std::array<bool, kKeyCount> InputSystem::*which) {
    if (button < 0 || button >= kMouseButtons) return false;
    return key_state(mouse_key(button), which);
}

}  // namespace

// The search starts after None, so the text "None" is treated as an unknown name.
KeyCode key_from_name(std::string_view name) {
    for (int i = 1; i < kKeyCount; ++i)
        if (same_name(kKeyNames[i], name)) return static_cast<KeyCode>(i);
    return KeyCode::None;
}

std::string_view key_name(KeyCode key) {
    int i = static_cast<int>(key);
    return i >= 0 && i < kKeyCount ? kKeyNames[i] : kKeyNames[0];
}

// --- Input ----------------------------------------------------------------------------------------

namespace {
float read_axis(std::string_view name, bool raw) {
    // Stands in when there is no state, so known axes read 0 and only names that are not set up
    // are reported.
    static const InputSystem kAtRest;
    const InputSystem* s = state();
    float v = 0;
    if (!(s ? s : &kAtRest)->axis(name, raw, v)) report_once("axis", name);
    return v;
}
}  // namespace

float Input::get_axis(std::string_view name) { return read_axis(name, false); }
float Input::get_axis_raw(std::string_view name) { return read_axis(name, true); }

void Input::set_virtual_axis(std::string_view name, float value) {
    if (InputSystem* s = writable_state()) {
        // Setting a virtual axis also creates it; from then on reads of that name succeed. A value
        // that is not finite is stored as 0.
        auto [it, fresh] = s->virtual_axes.try_emplace(std::string(name), 0.0f);
        it->second = finite_or_zero(value, "a virtual axis value");
    }
}

bool Input::get_button(std::string_view name) { return button_state(name, &InputSystem::held); }
bool Input::get_button_down(std::string_view name) { return button_state(name, &InputSystem::down); }
bool Input::get_button_up(std::string_view name) { return button_state(name, &InputSystem::up); }

bool Input::get_key(KeyCode key) { return key_state(key, &InputSystem::held); }
bool Input::get_key_down(KeyCode key) { return key_state(key, &InputSystem::down); }
bool Input::get_key_up(KeyCode key) { return key_state(key, &InputSystem::up); }
bool Input::get_key(std::string_view name) { return key_state(name, &InputSystem::held); }
bool Input::get_key_down(std::string_view name) { return key_state(name, &InputSystem::down); }
bool Input::get_key_up(std::string_view name) { return key_state(name, &InputSystem::up); }

// Mouse buttons share the key arrays, so they count here as well.
bool Input::any_key() {
    InputSystem* s = state();
    return s && std::any_of(s->held.begin(), s->held.end(), [](bool b) { return b; });
}

bool Input::any_key_down() {
    InputSystem* s = state();
    return s && std::any_of(s->down.begin(), s->down.end(), [](bool b) { return b; });
}

Vec3 Input::mouse_position() {
    InputSystem* s = state();
    return s ? Vec3{s->mouse, 0.0f} : Vec3{0, 0, 0};
}

bool Input::get_mouse_button(int button) { return mouse_state(button, &InputSystem::held); }
bool Input::get_mouse_button_down(int button) { return mouse_state(button, &InputSystem::down); }
bool Input::get_mouse_button_up(int button) { return mouse_state(button, &InputSystem::up); }

Vec2 Input::mouse_scroll_delta() {
    InputSystem* s = state();
    return s ? s->scroll : Vec2{0, 0};
}

int Input::touch_count() {
    InputSystem* s = state();
    return s ? static_cast<int>(s->touches.size()) : 0;
}

// Returns a copy. An index outside the current touches logs an error and gives a default Touch.
// Indices can shift as touches end, so fingerId is what identifies a finger across frames.
Touch Input::get_touch(int index) {
    InputSystem* s = state();
    if (!s || index < 0 || index >= static_cast<int>(s->touches.size())) {
        log_error("Input: no touch at index {} ({} touches)", index, s ? s->touches.size() : 0);
        return {};
    }
    return s->touches[index];
}

// --- Cursor ---------------------------------------------------------------------------------------

bool Cursor::visible() {
    InputSystem* s = state();
    return s ? s->cursor_visible : true;
}
void Cursor::set_visible(bool on) {
    if (InputSystem* s = writable_state()) s->cursor_visible = on;
}
CursorLockMode Cursor::lock_state() {
    InputSystem* s = state();
    return s ? s->cursor_lock : CursorLockMode::None;
}
void Cursor::set_lock_state(CursorLockMode mode) {
    if (InputSystem* s = writable_state()) s->cursor_lock = mode;
}

// --- InputDriver ----------------------------------------------------------------------------------

void InputDriver::key_down(KeyCode key) {
    if (InputSystem* s = writable_state()) s->press(key);
}
void InputDriver::key_up(KeyCode key) {
    if (InputSystem* s = writable_state()) s->release(key);
}
// For a key that is up, the next frame shows both down and up while held stays false. For a key
// already held there is no new down, only the up, and the hold ends.
void InputDriver::key_tap(KeyCode key) {
    if (InputSystem* s = writable_state()) {
        s->press(key);
        s->release(key);
    }
}

void InputDriver::set_axis(std::string_view name, float value) {
    // The value stays in force, ahead of keys and mouse, until clear_axis or release_all removes
    // it.
    if (InputSystem* s = writable_state()) s->scripted[std::string(name)] = finite_or_zero(value, "a scripted axis value");
}
void InputDriver::clear_axis(std::string_view name) {
    if (InputSystem* s = writable_state()) {
        if (auto it = s->scripted.find(name); it != s->scripted.end()) s->scripted.erase(it);
    }
}

void InputDriver::touch_begin(int id, Vec2 px) {
    InputSystem* s = writable_state();
    if (!s) return;
    // An id stays taken until its end has been latched and the touch erased.
    if (s->find_touch(id)) {
        log_warning("Input: touch {} is already down; ignoring its begin", id);
        return;
    }
    InputSystem::RawTouch t;
    t.id = id;
    t.pos = t.shown_pos = px;
    s->raw_touches.push_back(t);
}

void InputDriver::touch_move(int id, Vec2 px) {
    InputSystem* s = writable_state();
    if (!s) return;
    auto* t = s->find_touch(id);
    // Once a touch is ending its position is fixed, so the final phase reports where it was when
    // it ended.
    if (!t || t->ending) {
        log_warning("Input: touch {} is not down; ignoring its move", id);
        return;
    }
    t->pos = px;
}

namespace {
// Only marks the touch. It stays listed until a latch has shown its last phase, which lets the
// game see the end.
void end_touch(int id, bool cancelled) {
    InputSystem* s = writable_state();
    if (!s) return;
    auto* t = s->find_touch(id);
    if (!t || t->ending) {
        log_warning("Input: touch {} is not down; ignoring its end", id);
        return;
    }
    t->ending = true;
    t->cancelled = cancelled;
}
}  // namespace

void InputDriver::touch_end(int id) { end_touch(id, false); }
void InputDriver::touch_cancel(int id) { end_touch(id, true); }

void InputDriver::set_mouse_position(Vec2 px) {
    if (InputSystem* s = writable_state()) {
        // A bad position is ignored as a whole and the previous one stays, since one broken
        // coordinate would spoil the next delta too.
        if (std::isfinite(px.x) && std::isfinite(px.y))
            s->raw_mouse = px;
        else
            log_error("Input: mouse position is not finite; ignored");
    }
}

void InputDriver::mouse_button_down(int button) {
    if (button < 0 || button >= kMouseButtons) {
        log_warning("Input: no mouse button {}", button);
        return;
    }
    // Buttons are stored as keys, so button 0 also reads as KeyCode::Mouse0 and works Fire1.
    key_down(mouse_key(button));
}

void InputDriver::mouse_button_up(int button) {
    if (button < 0 || button >= kMouseButtons) {
        log_warning("Input: no mouse button {}", button);
        return;
    }
    key_up(mouse_key(button));
}

void InputDriver::scroll(float delta_y) { scroll(Vec2{0, delta_y}); }

void InputDriver::scroll(Vec2 delta) {
    if (InputSystem* s = writable_state()) {
        // Calls before a latch add up: 1 and then 2 read as 3 in that frame.
        if (std::isfinite(delta.x) && std::isfinite(delta.y))
            s->raw_scroll += delta;
        else
            log_error("Input: scroll delta is not finite; ignored");
    }
}

// Lets go of everything through the usual paths: held keys give an up edge, and live touches are
// shown as Canceled, while those already ending keep their own phase. Key axes ease back to 0 over
// the next frames. Virtual axes and the mouse position keep their values.
void InputDriver::release_all() {
    InputSystem* s = writable_state();
    if (!s) return;
    for (int i = 1; i < kKeyCount; ++i) s->release(static_cast<KeyCode>(i));
    for (auto& t : s->raw_touches) {
        if (!t.ending) {
            t.ending = true;
            t.cancelled = true;
        }
    }
    s->scripted.clear();
}

}  // namespace qn
