/*
 * Health drives everything here. OnAIUpdate stores steering and drive, and Update turns them into
 * rotation and force unless the pedestrian is dead, down or barred from moving. ApplyDamage lowers
 * the health and picks one of three outcomes: fleeing, which Update times, or the routines
 * knock_down and die, which wait and then restore the body. Both routines make the body kinematic
 * while the capsule is a trigger or off, and undo this together on getting up.
 */
#include "city/people/PedestrianController.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/CapsuleCollider.hpp"
#include "platform/physics/PhysicsTypes.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/scene/Template.hpp"

#include <algorithm>

namespace qn {

void PedestrianController::bind(Binder<PedestrianController>& b) {
    b.field("animator", &PedestrianController::animator);
    b.field("loot", &PedestrianController::loot);
    b.field("damage_sound", &PedestrianController::damage_sound);
    b.field("clip_damage", &PedestrianController::clip_damage);
    b.field("clip_dead", &PedestrianController::clip_dead);
    b.field("HP_enemy", &PedestrianController::HP_enemy);
    b.field("timer_add_damage", &PedestrianController::timer_add_damage);
    b.field("direction", &PedestrianController::direction);
    b.field("speed", &PedestrianController::speed);
    b.field("add_damage", &PedestrianController::add_damage);
    b.field("drop", &PedestrianController::drop);
    b.field("dead", &PedestrianController::dead);
    b.field("isCanMove", &PedestrianController::isCanMove);
    b.op("OnAIUpdate", &PedestrianController::OnAIUpdate);
    b.op("ApplyDamage", &PedestrianController::ApplyDamage);
}

// Health, flags and the flee timer are reset here, so values bound from the scene for them don't
// last past the start.
void PedestrianController::Start() {
    animator = get_component<Animator>();
    body = get_component<Rigidbody>();
    my_transform = transform();
    if (GameObject* r = game_object()->app().find("RESPAWN")) resp = r->transform();
    add_damage = drop = dead = false;
    HP_enemy = kFullHealth;
    timer_add_damage = kFleeSeconds;
    transform()->set_rotation(Quat(1, 0, 0, 0));
    isCanMove = true;
}

void PedestrianController::OnAIUpdate(float steering, float brake, float throttle, bool /*isUpSideDown*/) {
    direction = steering;
    // Brake only cancels throttle and never reverses: throttle 0.8 with brake 0.3 gives 0.5, while
    // brake 1 alone gives 0.
    speed = std::clamp(throttle - brake, 0.0f, 1.0f);
}

void PedestrianController::UpdateSpeed(float& carSpeed) const {
    const Rigidbody* rb = body.get();
    carSpeed = rb ? rb->velocity().z : 0;
}

void PedestrianController::Update() {
    // Recomputed from health each frame, so setting the flag by itself neither kills nor revives.
    dead = HP_enemy <= 0;
    if (dead || drop || !isCanMove) return;
    Transform* t = transform();
    Rigidbody* rb = body.get();
    Animator* a = animator.get();
    float turn = direction, drive = speed * 10;
    if (add_damage) {
        if (a) a->SetFloat("bSpeed", 1);
        // Runs only while the pedestrian can move, so the flee time stands still during a
        // knock-down.
        timer_add_damage -= Time::delta_time();
        if (timer_add_damage <= 0) {
            add_damage = false;
            if (a) a->SetFloat("bSpeed", 0.5f);
        }
        // Fleeing turns four times as sharply and pushes 2.4 times as hard: speed 0.5 gives a
        // force of 12 instead of 5.
        turn = direction * 4;
        drive = speed * 24;
    } else if (a) {
        a->SetFloat("bSpeed", 0.5f);
    }
    t->rotate(t->up(), turn, Space::World);
    if (rb) {
        rb->AddRelativeForce({0, 0, drive});
        // If the rotation is not frozen, the body is set upright once and then frozen, so contacts
        // can't tip it over.
        if (rb->constraints() != kFreezeRotation) {
            t->set_rotation(Quat(1, 0, 0, 0));
            rb->set_constraints(kFreezeRotation);
        }
    }
}

void PedestrianController::play(AudioClip* clip) {
    AudioSource* s = damage_sound.get();
    // A missing clip leaves whatever the source is playing alone; otherwise the new clip replaces
    // it.
    if (!s || !clip) return;
    s->clip = clip;
    s->Play();
}

void PedestrianController::set_capsule(bool enabled, bool trigger) {
    if (CapsuleCollider* c = get_component<CapsuleCollider>()) {
        c->set_enabled(enabled);
        c->set_is_trigger(trigger);
    }
}

void PedestrianController::ApplyDamage(float damage) {
    // A dead pedestrian is already on its way back: a second death would drop the loot twice.
    if (HP_enemy <= 0) return;
    Rigidbody* rb = body.get();
    // Exactly 99 is a signal for a knock-down, not an amount: it costs 15, so 100 becomes 85.
    // Other damage loses its fraction: 12.7 takes 12.
    if (damage != kKnockDown) {
        HP_enemy -= static_cast<float>(static_cast<int>(damage));
        add_damage = true;
        timer_add_damage = kFleeSeconds;
    } else {
        if (rb) {
            // The capsule becomes a trigger below and no longer rests on the ground, so gravity
            // would pull the body through it.
            rb->set_use_gravity(false);
            rb->set_is_kinematic(true);
        }
        set_capsule(true, true);
        drop = true;
        if (Animator* a = animator.get()) a->Play("Drop");
        HP_enemy -= 15;
        start_routine(knock_down());
    }
    play(clip_damage.get());
    if (HP_enemy > 0) return;
    if (Animator* a = animator.get()) {
        // A pedestrian killed while lying down, or by the knock-down itself, dies from the lying
        // pose.
        a->Play(drop ? "drop_dead" : "dead");
        a->applyRootMotion = true;
    }
    if (rb) {
        rb->set_is_kinematic(true);
        rb->set_use_gravity(false);
    }
    start_routine(die());
}

Routine PedestrianController::knock_down() {
    co_await wait_seconds(3.5f);
    // Killed while down: die() now owns the body and runs for 10 s, longer than this wait, so
    // health is still at or below zero here.
    if (HP_enemy <= 0) co_return;
    if (Rigidbody* rb = body.get()) {
        rb->set_use_gravity(true);
        rb->set_is_kinematic(false);
    }
    set_capsule(true, false);
    drop = false;
}

Routine PedestrianController::die() {
    play(clip_dead.get());
    set_capsule(false, false);
    co_await wait_seconds(10);
    Transform* t = transform();
    // The loot appears where the pedestrian died, so this must come before the move to the respawn
    // point.
    if (Template* l = loot.get()) instantiate(l, t->position(), t->rotation());
    set_capsule(true, false);
    // Without a respawn point the pedestrian gets up where it fell.
    if (Transform* r = resp.get()) t->set_position_and_rotation(r->position(), Quat(1, 0, 0, 0));
    else t->set_rotation(Quat(1, 0, 0, 0));
    add_damage = false;
    if (Rigidbody* rb = body.get()) {
        rb->set_is_kinematic(false);
        rb->set_use_gravity(true);
    }
    if (Animator* a = animator.get()) a->applyRootMotion = false;
    dead = false;
    drop = false;
    // This is what ends the death: until health is above zero, ApplyDamage ignores hits and Update
    // stands still.
    HP_enemy = kFullHealth;
}

}  // namespace qn
