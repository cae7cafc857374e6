/*
 * Applies the configured animation state and parameters once, in Start(), to the Animator on the
 * same object.
 */
#include "player/head/Anim_play.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"

namespace qn {

void Anim_play::bind(Binder<Anim_play>& b) {
    b.field("animation_name", &Anim_play::animation_name);
    b.field("set_int_name", &Anim_play::set_int_name);
    b.field("set_int_value", &Anim_play::set_int_value);
    b.field("set_float_name", &Anim_play::set_float_name);
    b.field("set_float_value", &Anim_play::set_float_value);
    b.field("set_bool_name", &Anim_play::set_bool_name);
    b.field("set_bool_value", &Anim_play::set_bool_value);
}

void Anim_play::Start() {
    anim = get_component<Animator>();
    Animator* a = anim.get();
    if (!a) {
        log_error("Anim_play on '{}': no animator", game_object()->name());
        return;
    }
    // The name alone decides whether a setting is applied, not its value: a named integer with
    // value 0 is still written as 0, and a named bool with false is still written as false.
    if (!animation_name.empty()) a->Play(animation_name);
    if (!set_int_name.empty()) a->SetInteger(set_int_name, set_int_value);
    if (!set_float_name.empty()) a->SetFloat(set_float_name, set_float_value);
    if (!set_bool_name.empty()) a->SetBool(set_bool_name, set_bool_value);
}

}  // namespace qn
