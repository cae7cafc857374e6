/*
 * Translates one SDL event at a time into calls on InputDriver. handle() picks the branch by event
 * type, maps codes through key_of() and button_of(), and converts positions to game pixels with y
 * growing upward. Fingers need memory between events, so fingers_ pairs SDL's touch and finger ids
 * with a small id from touch-down until lift or release_all(). Keys and buttons without a mapping
 * are dropped before they reach the driver.
 */
#include "platform/window/SdlInput.hpp"

#include "platform/input/Input.hpp"

#include <algorithm>

namespace qn {

namespace {

// The three ranges are mapped by offset, so KeyCode must keep A to Z, Alpha1 to Alpha9 and F1 to
// F12 consecutive and in SDL's order. SDL_SCANCODE_D, for instance, is A + 3 and becomes
// KeyCode::A + 3.
KeyCode key_of(SDL_Scancode s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
    switch (s) {
        // SDL places 0 after 9, so it cannot join the offset range above.
        case SDL_SCANCODE_0: return KeyCode::Alpha0;
        case SDL_SCANCODE_SPACE: return KeyCode::Space;
        case SDL_SCANCODE_RETURN: return KeyCode::Return;
        case SDL_SCANCODE_KP_ENTER: return KeyCode::KeypadEnter;
        case SDL_SCANCODE_ESCAPE: return KeyCode::Escape;
        case SDL_SCANCODE_BACKSPACE: return KeyCode::Backspace;
        case SDL_SCANCODE_TAB: return KeyCode::Tab;
        case SDL_SCANCODE_DELETE: return KeyCode::Delete;
        case SDL_SCANCODE_LSHIFT: return KeyCode::LeftShift;
        case SDL_SCANCODE_RSHIFT: return KeyCode::RightShift;
        case SDL_SCANCODE_LCTRL: return KeyCode::LeftControl;
        case SDL_SCANCODE_RCTRL: return KeyCode::RightControl;
        case SDL_SCANCODE_LALT: return KeyCode::LeftAlt;
        case SDL_SCANCODE_RALT: return KeyCode::RightAlt;
        case SDL_SCANCODE_UP: return KeyCode::UpArrow;
        case SDL_SCANCODE_DOWN: return KeyCode::DownArrow;
        case SDL_SCANCODE_LEFT: return KeyCode::LeftArrow;
        case SDL_SCANCODE_RIGHT: return KeyCode::RightArrow;
        default: return KeyCode::None;
    }
}

// SDL counts left, middle, right; here right is 1 and middle is 2. Anything else gives -1, which
// handle() ignores.
int button_of(uint8_t b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        case SDL_BUTTON_X1: return 3;
        case SDL_BUTTON_X2: return 4;
        default: return -1;
    }
}

}  // namespace

// Finds the id of a finger already down, or with `claim` gives it a new one. Without `claim` an
// unknown finger yields -1 and changes nothing.
int SdlInput::finger_slot(int64_t touch, int64_t finger, bool claim) {
    for (const Finger& f : fingers_)
        if (f.touch == touch && f.finger == finger) return f.id;
    if (!claim) return -1;
    // Counts up to the first id not in use: with 0 and 2 held, the new finger gets 1.
    int id = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == id; })) ++id;
    fingers_.push_back({touch, finger, id});
    return id;
}

// Forgetting the fingers means that one still on the glass is unknown afterwards: its motion and
// lift are ignored until it goes down again.
void SdlInput::release_all() {
    InputDriver::release_all();
    fingers_.clear();
}

void SdlInput::handle(const SDL_Event& e, int window_w, int window_h, int width, int height) {
    // Mouse events come in window units, which can differ from pixels: a window 800 wide showing
    // 1600 pixels gives sx = 2. A window size of zero falls back to 1 to avoid dividing by it.
    const float sx = window_w > 0 ? static_cast<float>(width) / static_cast<float>(window_w) : 1.0f;
    const float sy = window_h > 0 ? static_cast<float>(height) / static_cast<float>(window_h) : 1.0f;
    // Flips y as well: with height 1200 and sy = 2, a mouse y of 100 becomes 1200 - 200 = 1000.
    auto mouse_px = [&](int x, int y) { return Vec2{static_cast<float>(x) * sx, static_cast<float>(height) - static_cast<float>(y) * sy}; };
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // A held key sends repeated downs; only the first counts as a press.
            if (e.key.repeat) break;
            const KeyCode k = key_of(e.key.keysym.scancode);
            if (k == KeyCode::None) break;
            if (e.type == SDL_KEYDOWN) InputDriver::key_down(k);
            else InputDriver::key_up(k);
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            InputDriver::set_mouse_position(mouse_px(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            const int b = button_of(e.button.button);
            if (b < 0) break;
            // The position goes first, so the press or release is registered where it happened
            // even if no motion event came before it.
            InputDriver::set_mouse_position(mouse_px(e.button.x, e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) InputDriver::mouse_button_down(b);
            else InputDriver::mouse_button_up(b);
            break;
        }
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // A flipped wheel reports its amounts negated; multiplying by -1 restores the usual
            // sign.
            InputDriver::scroll(Vec2{e.wheel.preciseX, e.wheel.preciseY} * (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window, so the window size plays no part: y =
            // 0.25 at height 1080 becomes 0.75 * 1080 = 810.
            const Vec2 px{e.tfinger.x * static_cast<float>(width), (1.0f - e.tfinger.y) * static_cast<float>(height)};
            const int id = finger_slot(e.tfinger.touchId, e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
            if (id < 0) break;
            if (e.type == SDL_FINGERDOWN) {
                InputDriver::touch_begin(id, px);
            } else if (e.type == SDL_FINGERMOTION) {
                InputDriver::touch_move(id, px);
            } else {
                // The lift carries a position of its own, so the touch is moved there before it
                // ends. The slot is freed last, making the id available to the next finger.
                InputDriver::touch_move(id, px);
                InputDriver::touch_end(id);
                std::erase_if(fingers_, [&](const Finger& f) { return f.id == id; });
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) release_all();
            break;
        default: break;
    }
}

}  // namespace qn
