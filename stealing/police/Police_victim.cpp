/*
 * Holds the player still while a cop has him, then lets him go or passes him on to the arrest
 * screen. A grab arrives as Take_message_police, which takes control away and starts the
 * animation, and Take_message_police_target, which puts the cop in front of him. Event_anim then
 * drives the hold: it shows the escape button, and later either gives control back or calls
 * Wasted::arrest_now. What the grab switched off is switched on again by event 2, or by
 * Wasted::ExitWasted after an arrest, so a new restriction needs undoing in both places.
 */
#include "stealing/police/Police_victim.hpp"

#include "core/hub/GameUI.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/Resources.hpp"
#include "player/carrying/IK_Manager.hpp"
#include "player/head/LookAt_Rotation.hpp"
#include "player/walking/ThirdPersonCharacter.hpp"
#include "player/walking/ThirdPersonUserControl.hpp"
#include "stealing/police/Wasted.hpp"

namespace qn {

namespace {

void hide_controls(bool hide) {
    if (GameObject* cam = main_camera_object())
        if (GameUI* ui = cam->get_component<GameUI>()) ui->isHide_Controls = hide;
}

}  // namespace

void Police_victim::bind(Binder<Police_victim>& b) {
    b.field("button_police", &Police_victim::button_police);
    b.field("state_anim", &Police_victim::state_anim);
    b.field("anim", &Police_victim::anim);
    b.field("my_rigidbody", &Police_victim::my_rigidbody);
    b.field("target", &Police_victim::target);
    b.field("aSource", &Police_victim::aSource);
    b.field("scr_ThirdPersonUserControl", &Police_victim::scr_ThirdPersonUserControl);
    b.field("scr_IK_Manager", &Police_victim::scr_IK_Manager);
    b.op("Take_message_police", &Police_victim::Take_message_police);
    b.op("Take_message_police_target", &Police_victim::Take_message_police_target);
    b.op("Button_police", &Police_victim::Button_police);
    b.op("Event_anim", &Police_victim::Event_anim);
}

// Fills only empty references, so those set beforehand stay. Take_message_police calls it again
// because a grab may come before Start has run.
void Police_victim::find_parts() {
    if (!anim) anim = get_component<Animator>();
    if (!my_rigidbody) my_rigidbody = get_component<Rigidbody>();
    if (!scr_ThirdPersonUserControl) scr_ThirdPersonUserControl = get_component<ThirdPersonUserControl>();
    if (!scr_IK_Manager) scr_IK_Manager = get_component<IK_Manager>();
}

void Police_victim::Start() { find_parts(); }

void Police_victim::look_camera_forward() {
    if (GameObject* cam = main_camera_object()) cam->send_message("Button_look_camera_forward", Arg(1));
}

void Police_victim::Take_message_police(int id_message) {
    find_parts();
    if (IK_Manager* ik = scr_IK_Manager.get()) {
        // Noted before the mode is switched off on the next line; event 2 needs the earlier value
        // to know whether to restore it.
        carried_mode_ = ik->mission;
        ik->Active_Mission(false);
    }
    if (Animator* a = anim.get()) {
        a->SetFloat("Forward", 0);
        a->SetFloat("Turn", 0);
        a->SetInteger("Police_anim", id_message);
        a->SetInteger("Police_state", 0);
        a->speed = 1;
        a->Play("Police_anim");
    }
    // With a kinematic body, no input and root motion on, the animation alone moves the player
    // during the hold.
    if (Rigidbody* rb = my_rigidbody.get()) rb->set_is_kinematic(true);
    if (ThirdPersonUserControl* c = scr_ThirdPersonUserControl.get()) c->isCanInput = false;
    if (ThirdPersonCharacter* ch = get_component<ThirdPersonCharacter>()) ch->isApplyRootMotion = true;
    state_anim = id_message;
    hide_controls(true);
}

void Police_victim::Take_message_police_target(Transform* _target) {
    target = _target;
    if (!_target) return;
    Transform* me = transform();
    LookAt_Rotation::Rotation(me, _target, 0);
    LookAt_Rotation::Rotation(_target, me, 0);
    look_camera_forward();
    // Placed after the turns above, because forward() must be the player's new direction. A player
    // at the origin facing +z gets the cop at z = 0.95.
    _target->set_position(me->position() + me->forward() * kCopInFront);
}

void Police_victim::Button_police() {
    ThirdPersonUserControl* c = scr_ThirdPersonUserControl.get();
    // An escape needs a hold started with message 2 and enough stamina: 0.35 is accepted, 0.34 is
    // not and costs nothing.
    if (state_anim != 2 || !c || c->fatigue_value < kEscapeStamina) return;
    c->Remove_fatigue_value(kEscapeStamina);
    Transform* cop = target.get();
    if (cop)
        if (Animator* a = cop->game_object()->get_component<Animator>()) a->SetInteger("Police_state", 1);
    // Cop and player get the same Police_state, so that both animations leave the hold together.
    if (Animator* a = anim.get()) a->SetInteger("Police_state", 1);
    // Clearing the state makes a second press during the same hold do nothing, so stamina is paid
    // once.
    state_anim = 0;
    if (GameObject* b = button_police.get()) b->set_active(false);
    look_camera_forward();
    if (cop) cop->set_position(cop->position() - cop->right() * kCopStepAside);
}

void Police_victim::play(const char* clip) {
    AudioSource* s = aSource.get();
    if (!s) return;
    if (s->isPlaying()) s->Stop();
    s->clip = Resources::load<AudioClip>(clip);
    s->Play();
}

void Police_victim::Event_anim(int id_anim) {
    switch (id_anim) {
        case 1:
            if (GameObject* b = button_police.get()) b->set_active(true);
            break;
        case 2:
            if (Rigidbody* rb = my_rigidbody.get()) rb->set_is_kinematic(false);
            if (ThirdPersonUserControl* c = scr_ThirdPersonUserControl.get()) c->isCanInput = true;
            if (ThirdPersonCharacter* ch = get_component<ThirdPersonCharacter>()) ch->isApplyRootMotion = false;
            hide_controls(false);
            // Carrying mode comes back only if the grab found it on; the flag is then cleared so
            // it cannot leak into a later hold.
            if (IK_Manager* ik = scr_IK_Manager.get(); ik && carried_mode_) ik->Active_Mission(true);
            carried_mode_ = false;
            break;
        case 3:
            if (GameObject* b = button_police.get(); b && b->active_self()) b->set_active(false);
            break;
        case 4: play("Sounds/Humans/police_stay_arrest"); break;
        case 5: play("Sounds/Humans/police_stay_contr"); break;
        case 6:
            // An arrest does not give carrying mode back, so the note is dropped before the arrest
            // screen takes over.
            carried_mode_ = false;
            if (scr_ThirdPersonUserControl) Wasted::arrest_now();
            break;
        default: break;
    }
}

}  // namespace qn
