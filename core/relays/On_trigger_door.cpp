/*
 * Sends a fixed number to a chosen object when a collider with the right tag leaves the trigger.
 */
#include "core/relays/On_trigger_door.hpp"

#include "platform/log/Log.hpp"
#include "platform/physics/Collider.hpp"

namespace qn {

void On_trigger_door::bind(Binder<On_trigger_door>& b) {
    b.field("reaction_tag", &On_trigger_door::reaction_tag);
    b.field("message_taker", &On_trigger_door::message_taker);
    b.field("name_message_taker", &On_trigger_door::name_message_taker);
    b.field("id_message", &On_trigger_door::id_message);
}

void On_trigger_door::OnTriggerExit(Collider* other) {
    // The tag is tested before the target is looked up, so a missing target is logged only when a
    // matching collider leaves.
    if (!other || !other->game_object()->compare_tag(reaction_tag)) return;
    GameObject* target = message_taker.get();
    if (!target) {
        log_error("On_trigger_door on '{}': no target for '{}'", object_name(), name_message_taker);
        return;
    }
    target->send_message(name_message_taker, id_message);
}

}  // namespace qn
