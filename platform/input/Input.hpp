#pragma once
// The game reads input through the `Input` facade; tests, the scenario runner and later a window feed it
// through `InputDriver`. What the driver does between two frames is latched in the next frame's input
// phase, or earlier in that frame if something reads first (another service's input phase, a Start or
// a FixedUpdate), so that a whole frame sees one state and "pressed this frame" is true in exactly one
// frame.
//
// Pointer coordinates are pixels with the origin at the bottom left of the screen.
#include "platform/math/Types.hpp"

#include <string>
#include <string_view>

namespace qn {

enum class KeyCode {
    None,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Return, KeypadEnter, Escape, Backspace, Tab, Delete,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    UpArrow, DownArrow, LeftArrow, RightArrow,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    // Mouse buttons are keys too: get_key(KeyCode::Mouse0) == get_mouse_button(0).
    Mouse0, Mouse1, Mouse2, Mouse3, Mouse4, Mouse5, Mouse6,
    Count
};

// "W", "LeftShift", "Space", "Alpha1", "Mouse0" ... (case does not matter); KeyCode::None when unknown.
KeyCode key_from_name(std::string_view name);
std::string_view key_name(KeyCode key);

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vec2 position{0, 0};
    Vec2 deltaPosition{0, 0};  // since the previous frame; zero in the frame it began
    float deltaTime = 0;       // real time since the touch last changed
    int tapCount = 1;          // always 1: taps are not counted
    TouchPhase phase = TouchPhase::Began;
};

// The game's side: everything reads the state latched at this frame's input phase.
//
// Axes: "Horizontal" (A/D, Left/Right arrows) and "Vertical" (W/S, Up/Down arrows) ease toward the keys'
// direction (3 units a second, back to rest at 3 a second, snapping through zero on a reversal);
// "Mouse X"/"Mouse Y" are the pointer's movement since the last frame times 0.1; "Mouse ScrollWheel"
// is the scroll of the last frame times 0.1. Any other name is a virtual axis set by a component (an
// on-screen joystick: "HorizontalJoystick"). A scripted value (InputDriver::set_axis) overrides any
// axis until cleared. An axis nobody ever set or mapped reads 0 and logs one error.
// Buttons: "Jump" (Space), "Fire1" (Mouse0, LeftControl), "Fire2" (Mouse1, LeftAlt), "Fire3" (Mouse2,
// LeftShift), "Submit" (Return, KeypadEnter), "Cancel" (Escape).
class Input {
 public:
    static float get_axis(std::string_view name);
    // -1, 0 or 1 (the sign of the axis's target, without easing).
    static float get_axis_raw(std::string_view name);
    // Virtual axes are read back as set (no easing); they last until set again or the App ends.
    static void set_virtual_axis(std::string_view name, float value);

    static bool get_button(std::string_view name);
    static bool get_button_down(std::string_view name);
    static bool get_button_up(std::string_view name);

    static bool get_key(KeyCode key);
    static bool get_key_down(KeyCode key);
    static bool get_key_up(KeyCode key);
    // By name; an unknown name reads false and logs an error.
    static bool get_key(std::string_view name);
    static bool get_key_down(std::string_view name);
    static bool get_key_up(std::string_view name);
    static bool any_key();
    static bool any_key_down();

    // z is always 0.
    static Vec3 mouse_position();
    static bool get_mouse_button(int button);
    static bool get_mouse_button_down(int button);
    static bool get_mouse_button_up(int button);
    // The scroll of the last frame (y is the usual wheel).
    static Vec2 mouse_scroll_delta();

    static int touch_count();
    // Touches in the order they began; an index out of range logs an error and gives a default Touch.
    static Touch get_touch(int index);
};

// The cursor's visibility and lock, as the game asks for them (a window front end honours them).
enum class CursorLockMode { None, Locked, Confined };
class Cursor {
 public:
    static bool visible();
    static void set_visible(bool on);
    static CursorLockMode lock_state();
    static void set_lock_state(CursorLockMode mode);
};

// The feeding side. Calls take effect at the next input phase.
class InputDriver {
 public:
    static void key_down(KeyCode key);
    static void key_up(KeyCode key);
    // Press and release before the next frame: that frame sees down and up, not held.
    static void key_tap(KeyCode key);

    // A scripted value for a named axis (also the built-in ones), until cleared.
    static void set_axis(std::string_view name, float value);
    static void clear_axis(std::string_view name);

    // Pixels, bottom-left origin. A touch id already down, or one not down, logs a warning and is ignored.
    static void touch_begin(int id, Vec2 px);
    static void touch_move(int id, Vec2 px);
    static void touch_end(int id);
    static void touch_cancel(int id);

    static void set_mouse_position(Vec2 px);
    static void mouse_button_down(int button);
    static void mouse_button_up(int button);
    // Wheel notches; positive scrolls up. Sums until the next frame.
    static void scroll(float delta_y);
    static void scroll(Vec2 delta);

    // Releases every key, button and touch, and clears scripted axes (a scenario's reset).
    static void release_all();
};

}  // namespace qn
