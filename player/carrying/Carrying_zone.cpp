/*
 * Keeps in inside_ the controller it last switched on, so that the exit callback and OnDisable
 * both act on that same one.
 */
#include "player/carrying/Carrying_zone.hpp"

#include "platform/physics/Collider.hpp"
#include "player/carrying/IK_Manager.hpp"

namespace qn {

void Carrying_zone::bind(Binder<Carrying_zone>&) {}

IK_Manager* Carrying_zone::player_of(Collider* other) {
    GameObject* go = other ? other->game_object() : nullptr;
    return go && go->compare_tag("Player") ? go->get_component<IK_Manager>() : nullptr;
}

void Carrying_zone::OnTriggerEnter(Collider* other) {
    IK_Manager* ik = player_of(other);
    if (!ik) return;
    inside_ = ik;
    ik->Active_Mission(true);
}

void Carrying_zone::OnTriggerExit(Collider* other) {
    IK_Manager* ik = player_of(other);
    if (!ik || ik != inside_.get()) return;
    inside_ = nullptr;
    ik->Active_Mission(false);
}

// Does not wait for an exit callback; with inside_ cleared, a late exit fails the comparison there
// and does nothing.
void Carrying_zone::OnDisable() {
    if (IK_Manager* ik = inside_.get()) ik->Active_Mission(false);
    inside_ = nullptr;
}

}  // namespace qn
