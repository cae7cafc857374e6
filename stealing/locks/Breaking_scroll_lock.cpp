/*
 * Runs a combination lock in which the player turns one dial at a time and finds each hidden
 * number by the different sound and flash it gives. Start draws the codes, Update turns input into
 * an angle change for Update_lock, and Update_lock converts the angle to a number and compares the
 * dials with their codes. When all dials in play are right, a progress bar fills; only a full bar
 * opens the lock, and disable() then removes it. Button_click moves between dials, with old_number
 * and the camera following cur_scroll. Turning needs isStart, set by Event_anim(1).
 */
#include "stealing/locks/Breaking_scroll_lock.hpp"

#include "core/hub/UI_element.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/math/Random.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "stealing/locks/Lock_hud.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

void Breaking_scroll_lock::bind(Binder<Breaking_scroll_lock>& b) {
    b.field("dufficulty_lvl", &Breaking_scroll_lock::dufficulty_lvl);
    b.field("UI_panel", &Breaking_scroll_lock::UI_panel);
    b.field("cursor", &Breaking_scroll_lock::cursor);
    b.field("scroll_locks", &Breaking_scroll_lock::scroll_locks);
    b.field("camera_pos", &Breaking_scroll_lock::camera_pos);
    b.field("cam", &Breaking_scroll_lock::cam);
    b.field("rotation_scrolls", &Breaking_scroll_lock::rotation_scrolls);
    b.field("scroll_codes", &Breaking_scroll_lock::scroll_codes);
    b.field("scroll_codes_change", &Breaking_scroll_lock::scroll_codes_change);
    b.field("text_codes", &Breaking_scroll_lock::text_codes);
    b.field("image_buttons", &Breaking_scroll_lock::image_buttons);
    b.field("anim_sound", &Breaking_scroll_lock::anim_sound);
    b.field("anim_phone", &Breaking_scroll_lock::anim_phone);
    b.field("anim_text_numbers", &Breaking_scroll_lock::anim_text_numbers);
    b.field("cur_scroll", &Breaking_scroll_lock::cur_scroll);
    b.field("old_number", &Breaking_scroll_lock::old_number);
    b.field("aSources", &Breaking_scroll_lock::aSources);
    b.field("image_success", &Breaking_scroll_lock::image_success);
    b.field("image_progress", &Breaking_scroll_lock::image_progress);
    b.field("isProgress", &Breaking_scroll_lock::isProgress);
    b.field("image_switches", &Breaking_scroll_lock::image_switches);
    b.field("text_unlock", &Breaking_scroll_lock::text_unlock);
    b.field("button_exit", &Breaking_scroll_lock::button_exit);
    b.field("isFinish", &Breaking_scroll_lock::isFinish);
    b.field("isStart", &Breaking_scroll_lock::isStart);
    b.field("localization_module", &Breaking_scroll_lock::localization_module);
    b.field("isCamLerp", &Breaking_scroll_lock::isCamLerp);
    b.op("Update_lock", &Breaking_scroll_lock::Update_lock);
    b.op("Button_click", &Breaking_scroll_lock::Button_click);
    b.op("Event_anim", &Breaking_scroll_lock::Event_anim);
    b.op("Play_sound_switch", &Breaking_scroll_lock::Play_sound_switch);
    b.op("Camera_transform_position", &Breaking_scroll_lock::Camera_transform_position);
    b.op("disable", &Breaking_scroll_lock::disable);
}

// Number n covers the angles from n * kStep up to the start of the next number, because the cast
// truncates. The clamp keeps the result within 0 to 24 when rounding puts an angle on the edge.
int Breaking_scroll_lock::number_at(float angle) { return std::clamp(static_cast<int>(angle / kStep), 0, 24); }

void Breaking_scroll_lock::Start() {
    localization_module.Initialization();
    const size_t slots = scroll_locks.size();
    // The upper bound is exclusive, so 3, 4 or 5 dials are drawn, then cut down to what the
    // template holds.
    dufficulty_lvl = random_int_exclusive(3, 6);
    if (dufficulty_lvl > static_cast<int>(slots)) {
        log_error("Breaking_scroll_lock: {} dials drawn, the template holds {}; all of them are in play",
                  dufficulty_lvl, slots);
        dufficulty_lvl = static_cast<int>(slots);
    }
    // These three vectors get one entry per slot, including slots not in play, so one dial index
    // fits them all. Angle 0 and number 0 agree as the starting state.
    rotation_scrolls.assign(slots, 0.0f);
    scroll_codes.assign(slots, 0);
    scroll_codes_change.assign(slots, 0);
    // Distinct while numbers are left: a template of more than 25 slots repeats past the 25th.
    for (size_t i = 0; i < slots; ++i) {
        int code = 0;
        do {
            // Redraws until the number differs from those already given. At the 25th slot one
            // number is still free, so the loop ends; from the 26th on the check is dropped, since
            // no free number would ever come up.
            code = random_int_exclusive(0, 25);
        } while (i < 25 && std::find(scroll_codes.begin(), scroll_codes.begin() + static_cast<long>(i), code) !=
                               scroll_codes.begin() + static_cast<long>(i));
        scroll_codes[i] = code;
    }
    // Hides the parents of surplus dials and of their number texts, which takes whatever surrounds
    // them off the screen too.
    for (size_t i = static_cast<size_t>(std::max(dufficulty_lvl, 0)); i < slots; ++i) {
        if (scroll_locks[i] && scroll_locks[i]->parent()) scroll_locks[i]->parent()->game_object()->set_active(false);
        if (i < text_codes.size() && text_codes[i] && text_codes[i]->transform()->parent())
            text_codes[i]->transform()->parent()->game_object()->set_active(false);
    }
    // A fade of zero seconds hides the lights at once while their objects stay active, ready for
    // the flashes in Update_lock.
    for (auto& s : image_switches)
        if (s) s->CrossFadeAlpha(0, 0, true);
    if (image_success) image_success->CrossFadeAlpha(0, 0, true);
    lock_hud::hide_controls(true);
    lock_hud::dock(UI_panel.get(), lock_hud::hud_area(), 0, 1.014779f, "Breaking_scroll_lock");
}

void Breaking_scroll_lock::set_sound_mix(float v) {
    if (anim_sound) anim_sound->SetFloat("Sound_mix", v);
}

// Input and the opening timer run only between isStart and isFinish, but the camera move at the
// end runs regardless, so a glide under way can still settle after the lock has opened.
void Breaking_scroll_lock::Update() {
    if (isStart && !isFinish) {
        if (Input::touch_count() > 0) {
            currentTouch = Input::get_touch(0);
            if (currentTouch.phase == TouchPhase::Moved) {
                set_sound_mix(1);
                frame_turn_ = -currentTouch.deltaPosition.y;
                Update_lock();
            } else {
                set_sound_mix(0);
            }
        } else {
            // One wheel notch is worth 5 degrees, unlike a key, which jumps by a whole number.
            float turn = 5 * Input::mouse_scroll_delta().y;
            // A key turns the dial to the middle of the next number.
            const float angle = cur_scroll >= 0 && cur_scroll < static_cast<int>(rotation_scrolls.size())
                                    ? rotation_scrolls[static_cast<size_t>(cur_scroll)]
                                    : 0.0f;
            const int n = number_at(angle);
            // Aiming at the middle keeps rounding from landing on a neighbour. From number 3, Up
            // goes to 4.5 * kStep, the middle of 4, and Down to 2.5 * kStep, the middle of 2. From
            // 0, Down gives a negative angle, which Update_lock wraps.
            if (Input::get_key_down(KeyCode::UpArrow)) turn = (n + 1.5f) * kStep - angle;
            else if (Input::get_key_down(KeyCode::DownArrow)) turn = (n - 0.5f) * kStep - angle;
            if (turn != 0) {
                set_sound_mix(1);
                frame_turn_ = turn;
                Update_lock();
            } else {
                set_sound_mix(0);
            }
            // The keys obey the buttons' visibility, so they do nothing towards a side whose
            // button is hidden or absent.
            if (Input::get_key_down(KeyCode::RightArrow) && button_shown(1)) Button_click(1);
            else if (Input::get_key_down(KeyCode::LeftArrow) && button_shown(0)) Button_click(-1);
            else if (Input::get_key_down(KeyCode::Backspace)) {
                // This destroys the object, so the rest of the frame's work is skipped.
                Button_click(0);
                return;
            }
        }
        if (isProgress && image_progress) {
            // Half the bar per second means the right combination must stand for two seconds;
            // turning a dial off its number in that time resets the bar.
            image_progress->set_fill_amount(image_progress->fill_amount() + 0.5f * Time::delta_time());
            if (image_progress->fill_amount() >= 1) {
                if (cursor) cursor->game_object()->set_active(false);
                if (image_progress->transform()->parent())
                    image_progress->transform()->parent()->game_object()->set_active(false);
                for (auto& t : text_codes)
                    if (t) t->color = Color::green();
                isProgress = false;
                if (text_unlock) text_unlock->set_active(true);
                // From here on the input branch no longer runs, so the sound mix must be set to 0
                // by hand; otherwise it would stay at the level of the last turn.
                isFinish = true;
                set_sound_mix(0);
                // Button_click does not test isFinish. Hiding the buttons keeps the player from
                // changing dials or leaving during the wait in disable().
                show_button(0, false);
                show_button(1, false);
                if (button_exit) button_exit->set_active(false);
                start_routine(disable());
            }
        }
    }
    Camera_transform_position();
}

// Consumes the pending turn and applies it to the current dial. The angle and the shown text are
// refreshed on each call, while sounds, flashes and the check of the combination wait for the
// number to change.
void Breaking_scroll_lock::Update_lock() {
    const float turn = frame_turn_;
    frame_turn_ = 0;
    if (cur_scroll < 0 || cur_scroll >= static_cast<int>(rotation_scrolls.size())) return;
    const size_t i = static_cast<size_t>(cur_scroll);
    // A drag of more than a turn in one frame must still land on the dial.
    float angle = std::fmod(rotation_scrolls[i] + turn, 360.0f);
    if (angle < 0) angle += 360;
    // A tiny negative angle plus 360 can round to exactly 360 in a float, which has to become 0.
    if (angle >= 360) angle -= 360;
    rotation_scrolls[i] = angle;
    if (i < scroll_locks.size() && scroll_locks[i]) {
        Vec3 e = scroll_locks[i]->local_euler_angles();
        e.y = angle;
        scroll_locks[i]->set_local_euler_angles(e);
    }
    const int number = number_at(angle);
    scroll_codes_change[i] = number;
    if (i < text_codes.size() && text_codes[i]) text_codes[i]->text = std::to_string(number);
    // old_number belongs to the current dial, so small moves within one number stay silent.
    if (number == old_number) return;

    // The right number plays sources 0 and 4 together and flashes image_success; a wrong one plays
    // a switch sound and flashes a random light. This difference is the player's clue.
    if (number == scroll_codes[i]) {
        if (!aSources.empty() && aSources[0]) aSources[0]->Play();
        if (aSources.size() > 4 && aSources[4]) aSources[4]->Play();
        if (image_success) {
            // Full alpha is set at once and then fades over 0.8 seconds, so a new hit restarts the
            // flash from full brightness.
            image_success->CrossFadeAlpha(1, 0, true);
            image_success->CrossFadeAlpha(0, 0.8f, true);
        }
    } else {
        Play_sound_switch();
        for (auto& s : image_switches)
            if (s) s->CrossFadeAlpha(0, 0, true);
        if (!image_switches.empty()) {
            Image* lit =
                image_switches[static_cast<size_t>(random_index(static_cast<int>(image_switches.size())))].get();
            if (lit) {
                lit->CrossFadeAlpha(1, 0, true);
                lit->CrossFadeAlpha(0, 0.5f, true);
            }
        }
    }
    if (i < anim_text_numbers.size() && anim_text_numbers[i]) {
        anim_text_numbers[i]->Play("Empty");
        anim_text_numbers[i]->Play("Scale_text");
    }
    old_number = number;

    // Counted afresh over the dials in play, since a turn can make a dial right or wrong. Surplus
    // slots have codes too but are left out by the limit.
    int right = 0;
    for (int d = 0; d < dufficulty_lvl && d < static_cast<int>(scroll_codes.size()); ++d)
        if (scroll_codes_change[static_cast<size_t>(d)] == scroll_codes[static_cast<size_t>(d)]) ++right;
    if (!image_progress) return;
    GameObject* bar = image_progress->transform()->parent() ? image_progress->transform()->parent()->game_object()
                                                            : image_progress->game_object();
    // The bar's active state tells whether the timer is already running, so the fill is zeroed
    // only when that changes. With codes 4, 9, 17 and dials at 4, 9, 16, turning the last to 17
    // shows the bar, and going on to 18 hides it.
    if (right == dufficulty_lvl && !bar->active_self()) {
        image_progress->set_fill_amount(0);
        bar->set_active(true);
        isProgress = true;
    } else if (right != dufficulty_lvl && bar->active_self()) {
        image_progress->set_fill_amount(0);
        bar->set_active(false);
        isProgress = false;
    }
}

// Uses sources 0 to 3 as a pool so that quick clicks can overlap. If four are still sounding, a
// fifth click restarts source 0 instead of being lost.
void Breaking_scroll_lock::Play_sound_switch() {
    auto idle = [&](size_t k) { return k < aSources.size() && aSources[k] && !aSources[k]->isPlaying(); };
    for (size_t k = 0; k < 4; ++k) {
        if (idle(k)) {
            aSources[k]->Play();
            return;
        }
    }
    if (!aSources.empty() && aSources[0]) {
        aSources[0]->Stop();
        aSources[0]->Play();
    }
}

void Breaking_scroll_lock::show_button(size_t i, bool on) {
    if (i < image_buttons.size() && image_buttons[i]) image_buttons[i]->game_object()->set_active(on);
}

// A missing button counts as hidden.
bool Breaking_scroll_lock::button_shown(size_t i) const {
    return i < image_buttons.size() && image_buttons[i] && image_buttons[i]->game_object()->active_self();
}

// Only x changes, so the cursor keeps its height and depth as it slides to the dial's text. A dial
// without a text leaves it where it is.
void Breaking_scroll_lock::cursor_to(int dial) {
    if (!cursor || dial < 0 || dial >= static_cast<int>(text_codes.size()) || !text_codes[static_cast<size_t>(dial)])
        return;
    Vec3 p = cursor->position();
    p.x = text_codes[static_cast<size_t>(dial)]->transform()->position().x;
    cursor->set_position(p);
}

// Takes 1 for the next dial, -1 for the previous one and 0 to leave; other values do nothing.
// Button 0 leads back and button 1 forward, and each is hidden at its end of the row: with 3
// dials, stepping from 1 to 2 hides button 1.
void Breaking_scroll_lock::Button_click(int id_button) {
    if (id_button == 1) {
        if (cur_scroll + 1 >= dufficulty_lvl) return;
        ++cur_scroll;
        if (!button_shown(0)) show_button(0, true);
        if (dufficulty_lvl == cur_scroll + 1) show_button(1, false);
    } else if (id_button == -1) {
        if (cur_scroll <= 0) return;
        --cur_scroll;
        if (cur_scroll == 0) show_button(0, false);
        if (!button_shown(1)) show_button(1, true);
    } else if (id_button == 0) {
        leave();
        return;
    } else {
        return;
    }
    // Loads the new dial's present number, so its first small turn is not mistaken for a change of
    // number.
    old_number = scroll_codes_change[static_cast<size_t>(cur_scroll)];
    isCamLerp = true;
    cursor_to(cur_scroll);
}

// The shared way out for giving up and for success. The panel was docked in the HUD by Start, so
// it is put back under this object before the object is destroyed.
void Breaking_scroll_lock::leave() {
    lock_hud::hide_controls(false);
    if (UI_element* h = lock_hud::hub()) h->Enable_change_light(true);
    if (UI_panel) UI_panel->transform()->set_parent(transform(), false);
    destroy(game_object());
}

// Covers a share of the remaining distance each frame, so the camera slows as it nears and would
// not land exactly. It stops within about 0.14 units, the root of 0.02. Choosing another dial on
// the way simply changes the goal.
void Breaking_scroll_lock::Camera_transform_position() {
    if (!isCamLerp || !cam || cur_scroll < 0 || cur_scroll >= static_cast<int>(camera_pos.size()) ||
        !camera_pos[static_cast<size_t>(cur_scroll)])
        return;
    const Vec3 goal = camera_pos[static_cast<size_t>(cur_scroll)]->position();
    cam->set_position(lerp(cam->position(), goal, 5 * Time::delta_time()));
    if (sqr_magnitude(goal - cam->position()) < 0.02f) isCamLerp = false;
}

// Leaves the unlocked message up for two seconds before the lock goes.
Routine Breaking_scroll_lock::disable() {
    co_await wait_seconds(2);
    leave();
}

// Event 1 opens the lock to input and shows the phone; event 2 puts the cursor on the first dial
// and turns off this object's animator. Neither checks that the other has come.
void Breaking_scroll_lock::Event_anim(int id_anim) {
    if (id_anim == 1) {
        isStart = true;
        if (anim_phone) anim_phone->game_object()->set_active(true);
    } else if (id_anim == 2) {
        cursor_to(0);
        if (auto* a = get_component<Animator>()) a->set_enabled(false);
    }
}

}  // namespace qn
