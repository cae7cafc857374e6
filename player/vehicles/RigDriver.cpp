/*
 * Runs the driver model's two phases from repeated calls: glued to the seat while driving, then
 * released to physics in a single pass. The caller's reference is the only state, and clearing it
 * ends the work.
 */
#include "player/vehicles/RigDriver.hpp"

#include "platform/audio/AudioClip.hpp"
#include "platform/audio/AudioSource.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/math/Random.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Rigidbody.hpp"

namespace qn {

void update_rig_driver(Ref<Transform>& driver, bool driving, Transform* seat, Transform* throw_at,
                       const std::vector<Ref<AudioClip>>& clips) {
    Transform* d = driver.get();
    // An empty reference means there is no driver or it was already thrown out, so repeated calls
    // are harmless.
    if (!d) return;
    if (driving) {
        if (seat) {
            d->set_position(seat->position());
            d->set_rotation(seat->rotation());
        }
        return;
    }
    if (throw_at) {
        d->set_position(throw_at->position());
        d->set_rotation(throw_at->rotation());
    }
    GameObject* go = d->game_object();
    for (Rigidbody* rb : go->get_components_in_children<Rigidbody>(true)) rb->set_is_kinematic(false);
    for (Collider* c : go->get_components_in_children<Collider>(true)) c->set_enabled(true);
    if (!clips.empty())
        if (AudioSource* source = go->get_component<AudioSource>())
            if (AudioClip* clip = clips[random_index(static_cast<int>(clips.size()))].get()) source->PlayOneShot(clip);
    // The destruction is delayed, so the model can still be detached here; otherwise it would keep
    // following the vehicle.
    destroy(go, 10);
    d->set_parent(nullptr);
    driver.reset();
}

}  // namespace qn
