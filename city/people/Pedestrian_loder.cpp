#include "city/people/Pedestrian_loder.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/anim/Animator.hpp"
#include "player/head/Look_at.hpp"

namespace qn {

void Pedestrian_loder::bind(Binder<Pedestrian_loder>& b) {
    b.field("anim", &Pedestrian_loder::anim);
    b.field("scr_Look_at", &Pedestrian_loder::scr_Look_at);
}

// Seen, the animator rests and the camera-facing stand-in takes over; unseen, the other way round.
void Pedestrian_loder::OnBecameVisible() {
    if (Animator* a = anim.get()) a->set_enabled(false);
    if (Look_at* l = scr_Look_at.get()) l->set_enabled(true);
}

void Pedestrian_loder::OnBecameInvisible() {
    if (Animator* a = anim.get()) a->set_enabled(true);
    if (Look_at* l = scr_Look_at.get()) l->set_enabled(false);
}

}  // namespace qn
