/*
 * Turns the player's speed inside a house into a noise level from 0 to 1 and raises the alarm when
 * it is full. Awake takes the meter and the player from Mission_stealing's static fields, so those
 * must be filled before a house is created. Take_Message changes how fast noise grows, and
 * raise_alarm sets the static flag that starts the cops' countdown in Mission_stealing.
 */
#include "stealing/run/Steal_noise.hpp"

#include "core/shared/Shown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/math/Random.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Resources.hpp"
#include "platform/ui/Image.hpp"
#include "stealing/run/Mission_stealing.hpp"

namespace qn {

namespace {

// Below this speed the player counts as standing still.
constexpr float kQuietSpeed = 0.3f;
// Houses stay loaded after the player leaves: only the house the player stands in listens.
constexpr float kHouseReach = 15;

GameObject* panel_of(const Ref<Image>& meter) {
    const Image* m = meter.get();
    const Transform* parent = m ? m->transform()->parent() : nullptr;
    return parent ? parent->game_object() : nullptr;
}

}  // namespace

void Steal_noise::bind(Binder<Steal_noise>& b) {
    b.field("pl_Rigidbody", &Steal_noise::pl_Rigidbody);
    b.field("noise_value", &Steal_noise::noise_value);
    b.field("noise_multipler", &Steal_noise::noise_multipler);
    b.field("anim_victim", &Steal_noise::anim_victim);
    b.field("pos_victim", &Steal_noise::pos_victim);
    b.field("image_noice_line", &Steal_noise::image_noice_line);
    b.field("isEnable_Cops", &Steal_noise::isEnable_Cops);
    b.field("triggers", &Steal_noise::triggers);
    b.field("signalling", &Steal_noise::signalling);
    b.field("isVictim_in_home", &Steal_noise::isVictim_in_home);
    b.field("isTuttorial", &Steal_noise::isTuttorial);
    b.op("Take_Message", &Steal_noise::Take_Message);
}

// The thief's level decides whether the victim is away and whether the signalling stays. Level 0
// has neither and turns the noise off through isTuttorial; levels 1 to 3 roll for it, with
// separate rolls for the two at 2 and 3; from level 4 on both are present.
void Steal_noise::Awake() {
    image_noice_line = Mission_stealing::noise_line;
    if (Animator* pa = Mission_stealing::anim_player.get())
        pl_Rigidbody = pa->game_object()->get_component<Rigidbody>();

    bool away = false;
    bool panel = false;
    switch (Prefs::get_int("Thieflvl")) {
        case 0:
            away = true;
            isTuttorial = true;
            break;
        case 1: away = random_int(0, 3) == 0; break;
        case 2:
            away = random_int(0, 3) == 0;
            panel = random_int(0, 3) >= 2;
            break;
        case 3:
            away = random_int(0, 3) <= 2;
            panel = random_int(0, 3) == 3;
            break;
        default: panel = true; break;
    }
    // With the victim away the noise triggers are hidden, and Take_Message ignores the ids that
    // would start the meter.
    if (away) {
        for (Ref<GameObject>& t : triggers) set_shown(t, false);
        set_shown(anim_victim, false);
        isVictim_in_home = false;
    }
    if (!panel) set_shown(signalling, false);
}

// False without a body, which is what lets Update read pl_Rigidbody right after this check. The
// distance is compared squared, 225 for a reach of 15.
bool Steal_noise::player_here() const {
    const Rigidbody* body = pl_Rigidbody.get();
    return body && sqr_distance(body->transform()->position(), transform()->position()) <= kHouseReach * kHouseReach;
}

void Steal_noise::Update() {
    if (isTuttorial || isEnable_Cops || noise_multipler <= 0) return;
    if (!player_here()) return;
    // At multiplier 1 and speed 5 a frame adds 0.0015, well below the cap of 0.02 at a frame time
    // of 0.02. Standing still takes off 0.008 in such a frame, since 0.4 * 0.02 is less than 0.01,
    // and the level stops at 0.
    const float dt = Time::delta_time();
    const float s = magnitude(pl_Rigidbody->velocity());
    if (s > kQuietSpeed && noise_value < 1)
        noise_value =
            move_towards(noise_value, noise_value + noise_multipler * s * 0.001f * 0.3f, noise_multipler * dt);
    else if (s <= kQuietSpeed && noise_value > 0)
        noise_value = std::max(0.0f, move_towards(noise_value, noise_value - 0.01f, 0.4f * dt));

    if (Image* meter = image_noice_line.get()) {
        if (!meter->game_object()->active_in_hierarchy()) set_shown(panel_of(image_noice_line), true);
        meter->set_fill_amount(noise_value);
    }
    if (noise_value >= 1) raise_alarm(true);
}

// Sets two flags: the house's own one ends its listening for good, the static one calls the cops.
// The meter's panel is hidden and moved under the house. The voice is played only when noise
// caused the alarm, not for id -102.
void Steal_noise::raise_alarm(bool call_police) {
    if (Animator* victim = anim_victim.get()) {
        if (const Transform* at = pos_victim.get()) {
            victim->transform()->set_position(at->position());
            victim->transform()->set_rotation(at->rotation());
        }
        victim->Play("Cowering");
    }
    isEnable_Cops = true;
    Mission_stealing::isEnable_cops = true;
    if (GameObject* panel = panel_of(image_noice_line)) {
        set_shown(panel, false);
        panel->transform()->set_parent(transform());
    }
    if (!call_police) return;
    AudioSource* voice = game_object()->add_component<AudioSource>();
    voice->loop = false;
    voice->volume = 0.7f;
    voice->dopplerLevel = 0;
    voice->playOnAwake = false;
    voice->clip = Resources::load<AudioClip>("Sounds/Humans/Voice/call_police");
    if (!voice->clip) log_error("Steal_noise: no sound 'Sounds/Humans/Voice/call_police'");
    voice->Play();
}

// Positive ids double the noise, -3 returns to the normal rate and keeps the level, -1 starts the
// meter from zero and -2 shuts it off. A Ray_poiner sending 3 on entry and -3 on exit thus makes a
// loud spot. Comparing floats exactly works because these whole numbers have exact float values.
void Steal_noise::Take_Message(float id_message) {
    // After its alarm a house is done: nothing brings its meter or relays back.
    if (isTuttorial || isEnable_Cops) return;
    // Tested before isVictim_in_home, so this alarm also works in an empty house.
    if (id_message == -102.0f) {
        raise_alarm(false);
        return;
    }
    if (!isVictim_in_home) return;
    if (id_message > 0) {
        noise_multipler = 2;
    } else if (id_message == -2.0f) {
        noise_value = 0;
        noise_multipler = 0;
        if (Image* meter = image_noice_line.get(); meter && meter->game_object()->active_in_hierarchy())
            set_shown(panel_of(image_noice_line), false);
        for (Ref<GameObject>& t : triggers) set_shown(t, false);
    } else if (id_message == -1.0f) {
        noise_value = 0;
        noise_multipler = 1;
        if (Image* meter = image_noice_line.get(); meter && !meter->game_object()->active_in_hierarchy())
            set_shown(panel_of(image_noice_line), true);
        for (Ref<GameObject>& t : triggers) set_shown(t, true);
    } else if (id_message == -3.0f) {
        noise_multipler = 1;
    }
}

}  // namespace qn
