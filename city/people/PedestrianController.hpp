#pragma once
// A physics pedestrian with health: steered and driven by forces, it can be hurt (and flee for a
// while), knocked down for 3.5 s, or killed; a dead one leaves its loot after 10 s and comes back, whole,
// at the "RESPAWN" point.
#include "platform/engine/Component.hpp"

namespace qn {

class Animator;
class AudioClip;
class AudioSource;
class Rigidbody;
class Template;

class PedestrianController : public Component {
 public:
    static void bind(Binder<PedestrianController>& b);

    static constexpr float kFullHealth = 100;
    static constexpr float kFleeSeconds = 5;
    static constexpr float kKnockDown = 99;

    Ref<Animator> animator;
    Ref<Template> loot;
    Ref<AudioSource> damage_sound;
    Ref<AudioClip> clip_damage;
    Ref<AudioClip> clip_dead;
    float HP_enemy = kFullHealth;
    float timer_add_damage = kFleeSeconds;
    float direction = 0;
    float speed = 0;
    Ref<Rigidbody> body;
    Ref<Transform> resp;
    Ref<Transform> my_transform;
    bool add_damage = false;
    bool drop = false;
    bool dead = false;
    bool isCanMove = true;

    void OnAIUpdate(float steering, float brake, float throttle, bool isUpSideDown);
    void UpdateSpeed(float& carSpeed) const;
    void ApplyDamage(float damage);

    void Start() override;
    void Update() override;

 private:
    Routine knock_down();
    Routine die();
    void play(AudioClip* clip);
    void set_capsule(bool enabled, bool trigger);
};

}  // namespace qn
