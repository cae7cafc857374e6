/*
 * Hosts the phone hack as an overlay: it docks itself on the HUD, then each frame turns keys into
 * the same calls the buttons make and lets the embedded rules advance. The rules hold a reference
 * back to this object, through which they set `isFinish` or `isFail` and destroy the overlay after
 * the unplug.
 */
#include "stealing/locks/Hacking.hpp"

#include "core/hub/GameUI.hpp"
#include "platform/engine/App.hpp"
#include "platform/input/Input.hpp"
#include "platform/log/Log.hpp"
#include "platform/ui/Text.hpp"
#include "stealing/locks/Lock_hud.hpp"

namespace qn {

void Hacking::bind(Binder<Hacking>& b) {
    b.field("class_hack_pone_code", &Hacking::class_hack_pone_code);
    b.field("isFinish", &Hacking::isFinish);
    b.field("isFail", &Hacking::isFail);
    b.op("Button_enter_phone_code", &Hacking::Button_enter_phone_code);
    b.op("Button_switch_phone_code_down", &Hacking::Button_switch_phone_code_down);
    b.op("Button_switch_phone_code_up", &Hacking::Button_switch_phone_code_up);
    b.op("Button_exit", &Hacking::Button_exit);
    b.op("Destroy_this_GO", &Hacking::Destroy_this_GO);
}

void Hacking::Start() {
    GameUI* ui = lock_hud::game_ui();
    GameObject* controls = ui ? ui->panels.playerControl.get() : nullptr;
    Transform* top = controls ? controls->transform()->parent() : nullptr;
    // A missing HUD is logged and the hack starts all the same, only undocked.
    if (!top) log_error("Hacking: no on-foot control panel on the HUD; the overlay stays where it was made");
    else lock_hud::dock(game_object(), top, -1, 1, "Hacking");
    class_hack_pone_code.Start();
    class_hack_pone_code.scr_Hacking = this;
    isFinish = false;
}

void Hacking::Update() {
    // Keys go first, so a stage changed by a key is acted on by the rules in the same frame.
    keys();
    class_hack_pone_code.Update();
}

void Hacking::keys() {
    Hack_phone_code& h = class_hack_pone_code;
    // From stage 3 on Backspace does nothing; the overlay is then left by unplugging the cable.
    if (Input::get_key_down(KeyCode::Backspace) && h.connection_state < 3) {
        Button_exit();
        return;
    }
    if (h.connection_state != 2) return;
    for (int d = 0; d <= 9; ++d) {
        // Relies on the key codes of the ten digits being consecutive from `Alpha0`. The first
        // pressed digit ends the call, so one digit at most is typed per frame.
        if (!Input::get_key_down(static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + d))) continue;
        // A typed digit is reached by arrow steps, so the entry shows it as the buttons would.
        h.id_switch_text = key_position_;
        // Stores the digit just below the typed one, so that the step up lands on it: 7 is stored
        // as 6 and becomes 7, while 0 is stored as 9 and wraps to 0.
        h.choose_numbers[static_cast<size_t>(key_position_)] = d == 0 ? 9 : d - 1;
        h.Button_switsh_number(1);
        key_position_ = (key_position_ + 1) % 4;
        return;
    }
    // Adding 3 modulo 4 moves one to the left without going negative: 0 becomes 3 and 2 becomes 1.
    if (Input::get_key_down(KeyCode::LeftArrow)) key_position_ = (key_position_ + 3) % 4;
    else if (Input::get_key_down(KeyCode::RightArrow)) key_position_ = (key_position_ + 1) % 4;
    else if (Input::get_key_down(KeyCode::Return) || Input::get_key_down(KeyCode::KeypadEnter))
        Button_enter_phone_code(0);
}

void Hacking::Button_enter_phone_code(int id_button) { class_hack_pone_code.Button_switsh_number(id_button); }

// The position must be set before the call, which reads it from `id_switch_text`.
void Hacking::Button_switch_phone_code_down(int position) {
    class_hack_pone_code.id_switch_text = position;
    class_hack_pone_code.Button_switsh_number(-1);
}

void Hacking::Button_switch_phone_code_up(int position) {
    class_hack_pone_code.id_switch_text = position;
    class_hack_pone_code.Button_switsh_number(1);
}

void Hacking::Button_exit() {
    Hack_phone_code& h = class_hack_pone_code;
    // With the cable still out there is nothing to unplug, so the overlay goes at once. Later
    // exits pass through stage 3 to the unplug drag, and neither result flag is set here.
    if (h.connection_state == 0) {
        Destroy_this_GO();
        return;
    }
    if (h.text_enter_code && h.text_enter_code->transform()->parent())
        h.text_enter_code->transform()->parent()->game_object()->set_active(false);
    if (h.obj_button_exit) h.obj_button_exit->set_active(false);
    if (GameObject* c = h.tries_counter()) c->set_active(false);
    h.connection_state = 3;
    if (h.text_successful) h.text_successful->game_object()->set_active(true);
}

void Hacking::Destroy_this_GO() { destroy(game_object()); }

}  // namespace qn
