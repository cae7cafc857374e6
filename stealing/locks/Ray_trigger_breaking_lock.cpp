/*
 * Runs a lock from the offer to its result. Entering the trigger offers a button; the button
 * creates the mini-game and takes over the player's input and the day light, and Update then polls
 * the mini-game each frame. A finished or failed game ends in Deactive_me, which passes the result
 * on and switches the zone off; a game object that goes without a result ends in close_up, which
 * leaves the lock on offer. The alarm countdown runs beside this in the same Update. Start must
 * come before the first press, since it sets the template path and the hub.
 */
#include "stealing/locks/Ray_trigger_breaking_lock.hpp"

#include "core/hub/UI_element.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Time.hpp"
#include "platform/input/Input.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/math/Random.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Camera.hpp"
#include "platform/render/Material.hpp"
#include "platform/render/Renderer.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Button.hpp"
#include "platform/ui/Text.hpp"
#include "player/carrying/IK_Manager.hpp"
#include "player/walking/ThirdPersonUserControl.hpp"
#include "stealing/locks/Breaking_lock.hpp"
#include "stealing/locks/Breaking_scroll_lock.hpp"
#include "stealing/locks/Hacking.hpp"
#include "stealing/run/Mission_stealing.hpp"
#include "stealing/run/Steal_noise.hpp"

namespace qn {

void Ray_trigger_breaking_lock::bind(Binder<Ray_trigger_breaking_lock>& b) {
    b.field("break_type", &Ray_trigger_breaking_lock::break_type);
    b.field("meshRenderer", &Ray_trigger_breaking_lock::meshRenderer);
    b.field("button_action", &Ray_trigger_breaking_lock::button_action);
    b.field("isLoaded", &Ray_trigger_breaking_lock::isLoaded);
    b.field("load_object", &Ray_trigger_breaking_lock::load_object);
    b.field("rigidbody_door", &Ray_trigger_breaking_lock::rigidbody_door);
    b.field("col_old", &Ray_trigger_breaking_lock::col_old);
    b.field("path_load", &Ray_trigger_breaking_lock::path_load);
    b.field("scr_Breaking_lock", &Ray_trigger_breaking_lock::scr_Breaking_lock);
    b.field("scr_Hacking", &Ray_trigger_breaking_lock::scr_Hacking);
    b.field("scr_Breaking_scroll_lock", &Ray_trigger_breaking_lock::scr_Breaking_scroll_lock);
    b.field("scr_UI_element", &Ray_trigger_breaking_lock::scr_UI_element);
    b.field("message_taker", &Ray_trigger_breaking_lock::message_taker);
    b.field("timer_signalling", &Ray_trigger_breaking_lock::timer_signalling);
    b.field("refresh_timer_count", &Ray_trigger_breaking_lock::refresh_timer_count);
    b.field("signalling_material", &Ray_trigger_breaking_lock::signalling_material);
    b.field("is_a_down_signaling_mat", &Ray_trigger_breaking_lock::is_a_down_signaling_mat);
    b.field("isTimer_to_signal", &Ray_trigger_breaking_lock::isTimer_to_signal);
    b.field("clips", &Ray_trigger_breaking_lock::clips);
    b.field("aSource", &Ray_trigger_breaking_lock::aSource);
    b.field("isDisable_time_color", &Ray_trigger_breaking_lock::isDisable_time_color);
    b.field("isReady_disable_time_color", &Ray_trigger_breaking_lock::isReady_disable_time_color);
    b.field("message_taker_steal_noice", &Ray_trigger_breaking_lock::message_taker_steal_noice);
    b.field("isTuttorial", &Ray_trigger_breaking_lock::isTuttorial);
    b.field("isTuttorial_fail", &Ray_trigger_breaking_lock::isTuttorial_fail);
    b.field("isTrigger_Stay", &Ray_trigger_breaking_lock::isTrigger_Stay);
    b.op("Send_Messages", &Ray_trigger_breaking_lock::Send_Messages);
    b.op("Transform_UI", &Ray_trigger_breaking_lock::Transform_UI);
    b.op("Button_action", &Ray_trigger_breaking_lock::Button_action);
    // Deactive_me sends this same string to message_taker, and that is how a picked door lock
    // starts the countdown of an alarm panel; the two spellings have to stay equal.
    b.op("Take_Message", &Ray_trigger_breaking_lock::Take_Message);
    b.op("Deactive_me", &Ray_trigger_breaking_lock::Deactive_me);
    b.op("Lerp_colors", &Ray_trigger_breaking_lock::Lerp_colors);
}

const char* Ray_trigger_breaking_lock::template_path(Breack_type t) {
    switch (t) {
        case b_lock: return "Prefabs/Rooms/Lock";
        case b_code: return "Prefabs/Rooms/Lock_code";
        case b_safe_code: return "Prefabs/Rooms/Lock_safe_code";
    }
    return "";
}

// The bonus shrinks as the level rises: level 0 gets 310, level 2 gets 220. The default takes
// level 3 and up, and negative values too.
float Ray_trigger_breaking_lock::connection_bonus(int thief_level) {
    switch (thief_level) {
        case 0: return 310;
        case 1: return 280;
        case 2: return 220;
        default: return 180;
    }
}

void Ray_trigger_breaking_lock::Start() {
    // A button set on the zone wins; otherwise the zones of a run share one button, which is why
    // Transform_UI clears its handlers before it adds one.
    if (!button_action) button_action = Mission_stealing::button_action_stealing;
    if (!button_action)
        log_error(
            "Ray_trigger_breaking_lock '{}': no action button (none set and no stealing run holds one); "
            "the lock is not offered",
            game_object()->name());
    if (break_type == b_code && !timer_signalling.text_timer && Mission_stealing::text_message) {
        Text* shown = Mission_stealing::text_message.get();
        timer_signalling.text_timer = shown;
        // The added-time text is found by position, not by name: it is the first child of the
        // timer text's first child. Without it the two fields stay as they were.
        Transform* first = shown->transform()->child_count() > 0 ? shown->transform()->get_child(0) : nullptr;
        Transform* added = first && first->child_count() > 0 ? first->get_child(0) : nullptr;
        if (added) {
            timer_signalling.text_add_time = added->game_object()->get_component<Text>();
            timer_signalling.anim_add_time = added->game_object()->get_component<Animator>();
        }
    }
    GameObject* cam = game_object()->app().main_camera_object();
    scr_UI_element = cam ? cam->get_component<UI_element>() : nullptr;
    // Overwrites whatever path was bound, so break_type alone picks the mini-game.
    path_load = template_path(break_type);
}

void Ray_trigger_breaking_lock::OnTriggerEnter(Collider* other) {
    if (!other) return;
    if (other->game_object()->compare_tag("Player")) {
        isTrigger_Stay = true;
        Transform_UI(true);
    }
    if (meshRenderer) meshRenderer->set_enabled(true);
}

void Ray_trigger_breaking_lock::OnTriggerExit(Collider* other) {
    if (!other) return;
    if (other->game_object()->compare_tag("Player")) {
        isTrigger_Stay = false;
        Transform_UI(false);
    }
    if (meshRenderer) meshRenderer->set_enabled(false);
}

// Offers or withdraws the lock without a collider: 1 acts like the player entering, any other id
// like the player leaving, but the marker renderer is not touched.
void Ray_trigger_breaking_lock::Send_Messages(int id_trigger) {
    isTrigger_Stay = id_trigger == 1;
    Transform_UI(isTrigger_Stay);
}

void Ray_trigger_breaking_lock::Transform_UI(bool isTransform_To_Canvas) {
    Button* b = button_action.get();
    if (!b) return;
    // One handler at a time: a second offer must not open two mini-games with one press.
    b->on_click.remove_all_listeners();
    if (isTransform_To_Canvas) {
        b->game_object()->set_active(true);
        Ref<Ray_trigger_breaking_lock> self = this;
        b->on_click.add_listener([self] {
            if (self) self->Button_action();
        });
    } else {
        b->game_object()->set_active(false);
    }
}

// The mask has one bit per layer: 0 draws no layer, -1 has all bits set and draws every layer.
void Ray_trigger_breaking_lock::set_culling(int mask) {
    if (Camera* c = Camera::main()) c->cullingMask = mask;
}

// What can fail comes first: until the mini-game exists nothing has been changed, so an early
// return leaves the offer and the player as they were.
void Ray_trigger_breaking_lock::Button_action() {
    Template* t = Resources::load_template(path_load);
    if (!t) {
        log_error("Ray_trigger_breaking_lock '{}': the template '{}' cannot be loaded; the lock stays offered",
                  game_object()->name(), path_load);
        return;
    }
    GameObject* game = instantiate(t);
    if (!game) return;
    load_object = game;
    // What the template carries decides which of the three is found; watch_mini_game goes by
    // these, not by break_type.
    scr_Breaking_lock = game->get_component<Breaking_lock>();
    scr_Hacking = game->get_component<Hacking>();
    scr_Breaking_scroll_lock = game->get_component<Breaking_scroll_lock>();

    UI_element* hub = scr_UI_element.get();
    if (hub && hub->player)
        if (auto* ik = hub->player->get_component<IK_Manager>()) ik->Button_Down();
    hold_player(true);
    if (scr_Breaking_lock && isTuttorial) game->send_message("Active_tuttorial");
    if (break_type == b_lock) set_culling(0);
    if (Hacking* h = scr_Hacking.get()) {
        // A pointer to this zone's own timer, so that the hack works on the same countdown that
        // the zone updates.
        h->class_hack_pone_code.timer_manager = &timer_signalling;
        h->class_hack_pone_code.timer_owner = this;
    }
    if (hub) {
        // Remembers whether the light change was already off. With isDayColorEdit true the flag is
        // false, and the change is turned off here and on again at the end; with it false the flag
        // is true and neither end touches it.
        isReady_disable_time_color = !hub->isDayColorEdit;
        if (hub->isDayColorEdit && isDisable_time_color) hub->Enable_change_light(false);
    }
    isLoaded = true;
    Transform_UI(false);
}

void Ray_trigger_breaking_lock::Update() {
    // The desktop's key for the offered button; the button's own handler decides which zone opens.
    if (isTrigger_Stay && !isLoaded && Input::get_key_down(KeyCode::Return))
        if (Button* b = button_action.get(); b && b->game_object()->active_in_hierarchy()) b->press();
    if (load_object) watch_mini_game();
    else if (isLoaded) {
        // A loaded zone whose mini-game object is gone was left without a result: the button comes
        // back if the player still stands here, and close_up gives back the input and the view.
        if (isTrigger_Stay) Transform_UI(true);
        close_up();
    }
    if (isTimer_to_signal) countdown();
    if (break_type == b_code && isTuttorial) Lerp_colors();
}

void Ray_trigger_breaking_lock::watch_mini_game() {
    if (Breaking_lock* pin = scr_Breaking_lock.get()) {
        if (!pin->isFinish) return;
        if (Rigidbody* door = rigidbody_door.get()) {
            // The body has to leave the kinematic state first, because a kinematic body ignores
            // forces; the push then goes along the old collider's forward axis.
            door->set_is_kinematic(false);
            if (col_old) door->AddForce(col_old->transform()->forward() * 1000.0f);
        }
        // Restored here, as Deactive_me does not touch the culling mask.
        set_culling(-1);
        Deactive_me();
    } else if (Hacking* hack = scr_Hacking.get()) {
        if (hack->isFinish) {
            // The countdown is stopped before the zone is finished, so a cracked panel does not
            // reach the end of countdown(), where the noise object gets its message.
            isTimer_to_signal = false;
            if (timer_signalling.text_timer) timer_signalling.text_timer->game_object()->set_active(false);
            Deactive_me();
        }
        if (hack->isFail) {
            if (isTuttorial) {
                // A failed tutorial is only noted in a flag; outside the tutorial the failure
                // calls the police through the static flag, which countdown() also reads.
                isTuttorial_fail = true;
                Deactive_me();
            } else {
                Deactive_me();
                Mission_stealing::isEnable_cops = true;
            }
        }
    } else if (Breaking_scroll_lock* safe = scr_Breaking_scroll_lock.get()) {
        if (safe->isFinish) Deactive_me();
    }
}

// held_input_ records that this zone switched the input off. If it was already off at the opening,
// the flag stays false and closing leaves it off. A second release does nothing, so more than one
// ending may call this.
void Ray_trigger_breaking_lock::hold_player(bool hold) {
    UI_element* hub = scr_UI_element.get();
    auto* walk = hub && hub->player ? hub->player->get_component<ThirdPersonUserControl>() : nullptr;
    if (!walk) return;
    if (hold && walk->isCanInput) {
        walk->isCanInput = false;
        held_input_ = true;
    } else if (!hold && held_input_) {
        walk->isCanInput = true;
        held_input_ = false;
    }
}

// Undoes what Button_action changed, but gives no reward and leaves the zone active. countdown()
// uses it too and switches the zone off itself afterwards.
void Ray_trigger_breaking_lock::close_up() {
    isLoaded = false;
    hold_player(false);
    UI_element* hub = scr_UI_element.get();
    if (hub && hub->player)
        if (auto* ik = hub->player->get_component<IK_Manager>()) ik->is_can_pick_up = false;
    set_culling(-1);
    if (hub && !isReady_disable_time_color && isDisable_time_color) hub->Enable_change_light(true);
}

void Ray_trigger_breaking_lock::countdown() {
    if (timer_signalling.Update_timer()) {
        Lerp_colors();
        if (Mission_stealing::isEnable_cops) timer_signalling.isStartTimer = false;
        Hacking* hack = scr_Hacking.get();
        // refresh_timer_count lets the bonus through once, though the connection can stay in state
        // 2 for many frames.
        if (refresh_timer_count == 0 && hack && hack->class_hack_pone_code.connection_state == 2) {
            timer_signalling.Add_time(connection_bonus(Prefs::get_int("Thieflvl")));
            refresh_timer_count = 1;
            if (AudioSource* s = aSource.get()) {
                if (clips.size() >= 2) {
                    s->clip = clips[1];
                    s->loop = false;
                    s->Play();
                } else {
                    s->Stop();
                }
            }
            if (Text* shown = timer_signalling.text_timer.get()) {
                if (auto* a = shown->game_object()->get_component<Animator>()) {
                    a->Play("Null");
                    a->set_enabled(false);
                }
                // The animation may have been stopped partway, so the text's scale is put back by
                // hand.
                shown->transform()->set_local_scale({1, 1, 1});
            }
        }
        return;
    }
    // Over: ran out, or stopped by a cracked code's finish, a failed hack or the police called.
    isTimer_to_signal = false;
    if (Steal_noise* noise = message_taker_steal_noice.get()) noise->send_message("Take_Message", Arg(-102.0f));
    Transform_UI(false);
    // A mini-game still open must not leave the day light forced or the city undrawn.
    if (isLoaded) close_up();
    game_object()->set_active(false);
}

void Ray_trigger_breaking_lock::Take_Message(const std::string& id_name) {
    if (id_name != "active" || !timer_signalling.text_timer) return;
    isTimer_to_signal = true;
    if (AudioSource* s = aSource.get()) {
        if (!clips.empty()) {
            s->clip = clips[0];
            s->loop = true;
        }
        s->Play();
    }
    timer_signalling.text_timer->game_object()->set_active(true);
    timer_signalling.StartTimer(true, static_cast<float>(random_int_exclusive(15, 25)));
}

void Ray_trigger_breaking_lock::Deactive_me() {
    hold_player(false);
    // Each call on a safe zone pays 20 to 119, as the upper bound is excluded.
    if (break_type == b_safe_code)
        Prefs::set_int("player_money", Prefs::get_int("player_money") + random_int_exclusive(20, 120));
    if (message_taker && message_taker->active_in_hierarchy())
        message_taker->send_message("Take_Message", Arg(std::string("active")));
    if (timer_signalling.text_timer) timer_signalling.isStartTimer = false;
    if (GameObject* cam = game_object()->app().main_camera_object())
        cam->send_message("Button_look_camera_forward", Arg(1));
    if (UI_element* hub = scr_UI_element.get())
        if (!isReady_disable_time_color && isDisable_time_color) hub->Enable_change_light(true);
    game_object()->set_active(false);
}

void Ray_trigger_breaking_lock::Lerp_colors() {
    Material* m = signalling_material.get();
    if (!m) return;
    const float step = 8 * Time::delta_time();
    float alpha = m->GetColor("_TintColor").a;
    if (is_a_down_signaling_mat) {
        // A lerp covers a share of the remaining way and does not quite arrive, so the pulse turns
        // at 0.38 and 0.78, just short of 0.35 and 0.8. At 0.025 s a frame the step is 0.2, and
        // alpha falls from 0.8 to 0.71 and then to 0.638.
        alpha = lerp(alpha, 0.35f, step);
        m->SetColor("_TintColor", Color{255, 0, 0, alpha});
        if (alpha < 0.38f) is_a_down_signaling_mat = false;
    } else {
        alpha = lerp(alpha, 0.8f, step);
        m->SetColor("_TintColor", Color{255, 0, 0, alpha});
        if (alpha > 0.78f) is_a_down_signaling_mat = true;
    }
}

}  // namespace qn
