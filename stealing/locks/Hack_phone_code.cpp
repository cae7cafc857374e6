/*
 * Runs the phone hack as a stage machine on `connection_state`: `Update` polls the cable, the boot
 * animation and the result timer, while digits and entries arrive through `Button_switsh_number`.
 * A pressed digit lands in `choose_numbers` and in the entry text together, and `enter` compares
 * that array with the drawn `enter_number`. `enter` and `success` both end in stage 3 by starting
 * `timer`, whose end leads to the unplug drag. `Start` must run first, since it draws the code and
 * sets the stage to 0. Results reach the owner through the flags on `scr_Hacking`.
 */
#include "stealing/locks/Hack_phone_code.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/math/Random.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"
#include "stealing/locks/Hacking.hpp"

#include <algorithm>

namespace qn {

// The working state `currentTouch`, `timer_manager` and `timer_owner` is not bound here. The
// single operation covers stepping down, stepping up and entering, told apart by its argument.
void Hack_phone_code::bind(RecordBinder<Hack_phone_code>& b) {
    b.field("panel_Hacking", &Hack_phone_code::panel_Hacking);
    b.field("panel_advice", &Hack_phone_code::panel_advice);
    b.field("obj_button_exit", &Hack_phone_code::obj_button_exit);
    b.field("enter_number", &Hack_phone_code::enter_number);
    b.field("choose_numbers", &Hack_phone_code::choose_numbers);
    b.field("try_count", &Hack_phone_code::try_count);
    b.field("try_max", &Hack_phone_code::try_max);
    b.field("id_switch_text", &Hack_phone_code::id_switch_text);
    b.field("scr_Hacking", &Hack_phone_code::scr_Hacking);
    b.field("text_try_count", &Hack_phone_code::text_try_count);
    b.field("text_dublicate", &Hack_phone_code::text_dublicate);
    b.field("text_successful", &Hack_phone_code::text_successful);
    b.field("text_enter_code", &Hack_phone_code::text_enter_code);
    b.field("localization_modules", &Hack_phone_code::localization_modules);
    b.field("source_enter", &Hack_phone_code::source_enter);
    b.field("source", &Hack_phone_code::source);
    b.field("colors", &Hack_phone_code::colors);
    b.field("aSource", &Hack_phone_code::aSource);
    b.field("aClips", &Hack_phone_code::aClips);
    b.field("aSource_usb", &Hack_phone_code::aSource_usb);
    b.field("aSource_click", &Hack_phone_code::aSource_click);
    b.field("aSource_hack", &Hack_phone_code::aSource_hack);
    b.field("aSource_ambient", &Hack_phone_code::aSource_ambient);
    b.field("anim_phone_usb", &Hack_phone_code::anim_phone_usb);
    b.field("anim_phone_loading", &Hack_phone_code::anim_phone_loading);
    b.field("anim_text_try_count", &Hack_phone_code::anim_text_try_count);
    b.field("connection_state", &Hack_phone_code::connection_state);
    b.field("touch_start_pos", &Hack_phone_code::touch_start_pos);
    b.field("temp_usb_connect", &Hack_phone_code::temp_usb_connect);
    b.field("timer", &Hack_phone_code::timer);
    b.field("tuttorial_hand_start", &Hack_phone_code::tuttorial_hand_start);
    b.field("isTest", &Hack_phone_code::isTest);
    b.op("Button_switsh_number", &Hack_phone_code::Button_switsh_number);
}

namespace {

void show(const Ref<GameObject>& go, bool on) {
    if (go) go->set_active(on);
}

// Takes a raw pointer because the row lookups return null for an index past their lists; such a
// widget is skipped.
void show_object_of(Component* c, bool on) {
    if (c) c->game_object()->set_active(on);
}

void play(const Ref<AudioSource>& s) {
    if (s) s->Play();
}

void stop(const Ref<AudioSource>& s) {
    if (s) s->Stop();
}

}  // namespace

// The label's parent is switched rather than the label, so whatever sits beside the text under
// that parent hides with it. A label without a parent stands for itself.
GameObject* Hack_phone_code::tries_counter() const {
    if (!text_try_count) return nullptr;
    Transform* p = text_try_count->transform()->parent();
    return p ? p->game_object() : text_try_count->game_object();
}

// The fallback is static because the result is a reference, which must outlive the call when the
// index is out of range.
const std::string& Hack_phone_code::words(size_t i) const {
    static const std::string none;
    return i < localization_modules.size() ? localization_modules[i].name : none;
}

Color Hack_phone_code::color(size_t i) const { return i < colors.size() ? colors[i] : Color::white(); }

void Hack_phone_code::click() { play(aSource_click); }

void Hack_phone_code::Start() {
    show(panel_advice, true);
    for (Localization_module& m : localization_modules) m.Initialization();
    // -1 marks a position not drawn yet. It must be written before the draw, because the search
    // below covers the whole array and would otherwise reject digits left over from earlier
    // contents.
    enter_number.fill(-1);
    if (isTest) {
        enter_number = kTestCode;
    } else {
        for (size_t k = 0; k < enter_number.size(); ++k) {
            int d = 0;
            // Redraws until the digit differs from those already placed. With 3 and 7 placed,
            // another 7 is thrown away and an 8 is kept. Ten digits for four positions means a
            // free one is always left.
            do {
                d = random_int_exclusive(0, 10);
            } while (std::find(enter_number.begin(), enter_number.end(), d) != enter_number.end());
            enter_number[k] = d;
        }
    }
    choose_numbers.fill(-1);
    connection_state = 0;
    show(panel_Hacking, false);
    show_object_of(text_successful.get(), false);
    if (GameObject* c = tries_counter()) c->set_active(true);
    show(panel_advice, true);
}

// Turns touch or mouse into one kind of `Touch` and returns false, leaving `t` alone, when neither
// is active. Touch wins over the mouse. `Moved` and `Ended` come from the mouse only after a press
// was seen here, which `mouse_down_` remembers between calls.
bool Hack_phone_code::pointer(Touch& t) {
    if (Input::touch_count() > 0) {
        t = Input::get_touch(0);
        return true;
    }
    // The mouse drags the cable as a finger would.
    const Vec2 at{Input::mouse_position().x, Input::mouse_position().y};
    if (Input::get_mouse_button_down(0)) {
        mouse_down_ = true;
        t = Touch{.position = at, .phase = TouchPhase::Began};
    } else if (mouse_down_ && Input::get_mouse_button_up(0)) {
        mouse_down_ = false;
        t = Touch{.position = at, .deltaPosition = at - mouse_last_, .phase = TouchPhase::Ended};
    } else if (mouse_down_ && Input::get_mouse_button(0)) {
        t = Touch{.position = at, .deltaPosition = at - mouse_last_, .phase = TouchPhase::Moved};
    } else {
        mouse_down_ = false;
        return false;
    }
    // Kept for the next call, whose `deltaPosition` is the distance from this point.
    mouse_last_ = at;
    return true;
}

// `temp_usb_connect` runs from 0, unplugged, to 1, plugged in. Stage 0 waits for it to reach 1 and
// stage 4 for it to fall to 0, so the same drag code serves both directions.
void Hack_phone_code::cable(bool key_c) {
    // C jumps straight to the end the stage is waiting for. An active pointer in the same frame
    // overwrites this value below.
    if (key_c) temp_usb_connect = connection_state == 0 ? 1.0f : 0.0f;
    if (pointer(currentTouch)) {
        if (currentTouch.phase == TouchPhase::Began) touch_start_pos = currentTouch.position;
        if (connection_state == 0) {
            // Plugging in is a drag to the left: from x 400 to x 275 is 125 of 250 pixels, giving
            // 0.5. The clamp keeps a drag to the right at 0 and a longer one at 1.
            temp_usb_connect = clamp(touch_start_pos.x - currentTouch.position.x, 0.0f, kCableDrag) / kCableDrag;
        } else {
            // Unplugging is a drag to the right and counts down from 1: 50 pixels give 0.8, and
            // 250 or more give 0.
            temp_usb_connect = 1 - clamp(currentTouch.position.x - touch_start_pos.x, 0.0f, kCableDrag) / kCableDrag;
        }
        if (currentTouch.phase == TouchPhase::Ended) {
            touch_start_pos = {0, 0};
            // An unfinished drag springs back on release, to plugged in here and to unplugged in
            // stage 0. This must precede the stage checks below, which act on the final value.
            if (connection_state == 4 && temp_usb_connect > 0) temp_usb_connect = 1;
            if (connection_state == 0 && temp_usb_connect < 1) temp_usb_connect = 0;
        }
    }
    if (anim_phone_usb) anim_phone_usb->SetFloat("USB_connect", temp_usb_connect);
    if (connection_state == 0 && temp_usb_connect >= 1) {
        if (anim_phone_usb) anim_phone_usb->SetBool("Show_phone", true);
        connection_state = 1;
        if (anim_phone_loading) anim_phone_loading->game_object()->set_active(true);
        show(panel_advice, false);
        play(aSource_usb);
        play(aSource_hack);
        show_object_of(tuttorial_hand_start.get(), false);
    } else if (connection_state == 4 && temp_usb_connect <= 0) {
        connection_state = 5;
        if (scr_Hacking) scr_Hacking->Destroy_this_GO();
    }
}

// Stages 2 and 5 do nothing here: code entry is driven by calls to `Button_switsh_number`, and
// after stage 5 the object is on its way out.
void Hack_phone_code::Update() {
    const bool key_c = Input::get_key_down(KeyCode::C);
    switch (connection_state) {
        case 0:
        case 4: cable(key_c); break;
        case 1:
            // Booting lasts as long as the loading animation; its arrival in the state "Empty" is
            // the signal to open the code panel.
            if (anim_phone_loading && anim_phone_loading->GetCurrentAnimatorStateInfo(0).IsName("Empty")) {
                connection_state = 2;
                anim_phone_loading->game_object()->set_active(false);
                show(panel_Hacking, true);
                if (text_dublicate) text_dublicate->CrossFadeAlpha(0, 0, true);
                if (GameObject* c = tries_counter()) c->set_active(true);
                show_tries();
                stop(aSource_hack);
                play(aSource_ambient);
            }
            break;
        case 3:
            // The result stays on screen while the timer reports that it is running; only then is
            // the phone put away and the unplug prompt shown.
            if (timer.Update_timer()) break;
            if (anim_phone_usb) anim_phone_usb->SetBool("Show_phone", false);
            if (tuttorial_hand_start) {
                tuttorial_hand_start->game_object()->set_active(true);
                tuttorial_hand_start->Play("tuttorial_swipe_Exit");
            }
            connection_state = 4;
            if (text_successful) text_successful->text = words(2);
            break;
        default: break;
    }
}

void Hack_phone_code::show_tries() {
    // Tries left, not tries used: with `try_max` 6 and two tries spent the label ends in 4.
    if (text_try_count) text_try_count->text = words(3) + ": " + std::to_string(try_max - try_count);
}

// `id_button` 0 enters the code, -1 and 1 step the digit at `id_switch_text` down or up, and other
// values are ignored. Callers set `id_switch_text` before a step.
void Hack_phone_code::Button_switsh_number(int id_button) {
    if (id_button == 0) {
        enter();
        return;
    }
    if (id_button != -1 && id_button != 1) return;
    if (id_switch_text < 0 || id_switch_text >= static_cast<int>(choose_numbers.size())) {
        log_error("Hack_phone_code: no entry position {}", id_switch_text);
        return;
    }
    // A reference, so the step changes `choose_numbers` itself and the text below shows the same
    // value.
    int& d = choose_numbers[static_cast<size_t>(id_switch_text)];
    // Digits wrap at both ends, and an untouched position (-1) starts at the near end: down gives
    // 9 from -1 or 0, up gives 0 from -1 or 9.
    if (id_button == -1) d = d < 0 ? 9 : d - 1 < 0 ? 9 : d - 1;
    else d = d < 0 ? 0 : d + 1 > 9 ? 0 : d + 1;
    if (static_cast<size_t>(id_switch_text) < source_enter.size())
        if (Text* t = source_enter[static_cast<size_t>(id_switch_text)].text(0)) t->text = std::to_string(d);
    click();
}

// Returns 1 for an exact digit so that callers can sum the hits. As a side effect it recolours
// that position in the entry row and hides its two markers; a missing row loses the display but
// not the hit.
int Hack_phone_code::mark_exact(size_t k) {
    if (choose_numbers[k] != enter_number[k]) return 0;
    if (k < source_enter.size()) {
        const Hack_phone_code_source& row = source_enter[k];
        if (Image* bg = row.image(0)) bg->color = color(3);
        show_object_of(row.image(1), false);
        show_object_of(row.image(2), false);
        if (Text* t = row.text(0)) t->color = color(4);
    }
    return 1;
}

void Hack_phone_code::enter() {
    // The closing try leaves `try_count` one above `try_max`, so entries after it stop here.
    if (try_count > try_max) return;
    click();
    // An incomplete entry or one with a repeated digit is refused before `try_count` grows, so it
    // costs neither a try nor alarm time. 1 2 2 5 is refused for its pair, and a single untouched
    // position for its -1.
    const bool empty = std::find(choose_numbers.begin(), choose_numbers.end(), -1) != choose_numbers.end();
    bool repeated = false;
    for (size_t a = 0; a < choose_numbers.size(); ++a)
        for (size_t b = a + 1; b < choose_numbers.size(); ++b)
            repeated = repeated || choose_numbers[a] == choose_numbers[b];
    if (empty || repeated) {
        if (text_dublicate) {
            // Shown at full strength at once, then faded out over 5.
            text_dublicate->CrossFadeAlpha(1, 0, true);
            text_dublicate->CrossFadeAlpha(0, 5, true);
        }
        return;
    }
    ++try_count;
    if (text_dublicate) text_dublicate->CrossFadeAlpha(0, 0, true);

    int hits = 0;
    // Tries before the last get a history row with hints. With `try_max` 6, tries 1 to 5 fill rows
    // 0 to 4 and the sixth takes the closing branch below.
    if (try_count < try_max) {
        const size_t r = static_cast<size_t>(try_count - 1);
        const Hack_phone_code_source* row = r < source.size() ? &source[r] : nullptr;
        if (!row) log_error("Hack_phone_code: no history row for try {}; the try is not shown", try_count);
        // For the code 1 2 3 4 and the entry 1 3 5 4, positions 0 and 3 are exact, 3 is misplaced
        // and 5 is absent, so `hits` ends at 2. Hits are counted even when there is no row to draw
        // them in.
        for (size_t k = 0; k < choose_numbers.size(); ++k) {
            const int h = mark_exact(k);
            hits += h;
            if (!row) continue;
            Image* bg = row->image(k);
            if (h) {
                show_object_of(bg, false);
                if (Text* t = row->text(k)) t->color = color(4);
            } else if (bg) {
                const bool misplaced =
                    std::find(enter_number.begin(), enter_number.end(), choose_numbers[k]) != enter_number.end();
                bg->color = color(misplaced ? 1 : 0);
                // A misplaced digit's background is turned by 45 degrees and shrunk to 0.8, so
                // shape as well as colour tells it from an absent one. Both values are written in
                // either case, which resets an absent digit's background.
                bg->transform()->set_local_euler_angles({0, 0, misplaced ? 45.0f : 0.0f});
                const float s = misplaced ? 0.8f : 1.0f;
                bg->transform()->set_local_scale({s, s, s});
            }
            Text* shown = k < source_enter.size() ? source_enter[k].text(0) : nullptr;
            if (Text* t = row->text(k)) t->text = shown ? shown->text : std::to_string(choose_numbers[k]);
        }
        if (hits == 4) {
            success();
        } else if (Timer_manager* t = alarm()) {
            t->Remove_time(static_cast<float>(random_int_exclusive(6, 13)));
        }
        if (row) {
            // The row's root is two levels above its first background. It is activated after its
            // texts and colours are filled in.
            Image* first = row->image(0);
            Transform* p = first ? first->transform()->parent() : nullptr;
            if (p && p->parent()) p->parent()->game_object()->set_active(true);
        }
        show_tries();
        if (anim_text_try_count) anim_text_try_count->Play("Bump");
        return;
    }

    // The second increment of the closing try is what makes the guard at the top refuse further
    // entries, whether this one succeeds or fails.
    ++try_count;
    for (size_t k = 0; k < choose_numbers.size(); ++k) hits += mark_exact(k);
    if (hits == 4) {
        success();
        return;
    }
    if (GameObject* c = tries_counter()) c->set_active(false);
    connection_state = 3;
    show(obj_button_exit, false);
    if (text_successful) {
        text_successful->color = color(0);
        text_successful->text = words(1);
        text_successful->game_object()->set_active(true);
    }
    // Started together with stage 3, because `Update` leaves that stage when this timer ends.
    timer.StartTimer(true, 2.5f);
    if (scr_Hacking) scr_Hacking->isFail = true;
}

// Reached from an early try and from the closing one alike.
void Hack_phone_code::success() {
    if (aSource) {
        // The clip must be set before `Play`. With fewer than two clips the source plays the one
        // it already holds.
        if (aClips.size() > 1) aSource->clip = aClips[1];
        aSource->loop = false;
        aSource->Play();
    }
    connection_state = 3;
    show(obj_button_exit, false);
    if (GameObject* c = tries_counter()) c->set_active(false);
    if (text_successful) {
        text_successful->color = color(4);
        text_successful->text = words(0);
        text_successful->game_object()->set_active(true);
    }
    timer.StartTimer(true, 2.5f);
    if (scr_Hacking) scr_Hacking->isFinish = true;
    stop(aSource_ambient);
}

}  // namespace qn
