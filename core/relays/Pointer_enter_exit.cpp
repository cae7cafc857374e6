/*
 * Routes both trigger events into one function, where a flag picks the direction and with it the
 * argument.
 */
#include "core/relays/Pointer_enter_exit.hpp"

#include "platform/log/Log.hpp"
#include "platform/physics/Collider.hpp"

namespace qn {

void Pointer_enter_exit::bind(Binder<Pointer_enter_exit>& b) { b.inherit<MessageRelay>(); }

void Pointer_enter_exit::OnTriggerEnter(Collider* other) { relay(other, true); }

void Pointer_enter_exit::OnTriggerExit(Collider* other) { relay(other, false); }

void Pointer_enter_exit::relay(Collider* other, bool entering) {
    // A relay without a method name stays silent, with nothing logged.
    if (!other || name_taker.empty()) return;
    GameObject* who = other->game_object();
    // Each matching entry sends once, so a tag listed twice doubles the message. With
    // float_message 5 and one match, entering sends 5 and leaving sends -5, which cancel out; a
    // whole number or text is the same both ways.
    for (size_t i = 0; i < reaction_tags.size(); ++i) {
        if (!who->compare_tag(reaction_tags[i])) continue;
        GameObject* target = object_taker.get();
        if (!target) {
            log_error("Pointer_enter_exit on '{}': no target for '{}'", object_name(), name_taker);
            continue;
        }
        // Leaving mirrors the argument: the fraction negated, the relay's own object in place of the other.
        if (Arg arg; argument(entering ? who : game_object(), entering ? 1.0f : -1.0f, arg))
            target->send_message(name_taker, arg);
    }
}

}  // namespace qn
