/*
 * Holds the settings shared by the contact relays and turns the chosen mode into the one argument
 * they send.
 */
#include "core/relays/MessageRelay.hpp"

#include "platform/log/Log.hpp"

namespace qn {

void MessageRelay::bind(Binder<MessageRelay>& b) {
    b.field("reaction_tags", &MessageRelay::reaction_tags);
    b.field("object_taker", &MessageRelay::object_taker);
    b.field("name_taker", &MessageRelay::name_taker);
    b.field("mode", &MessageRelay::mode);
    b.field("text_message", &MessageRelay::text_message);
    b.field("int_message", &MessageRelay::int_message);
    b.field("float_message", &MessageRelay::float_message);
}

// When this returns false, out is left untouched, so callers must test the result before sending.
bool MessageRelay::argument(GameObject* object, float sign, Arg& out) const {
    switch (mode) {
        case m_string: out = Arg(text_message); return true;
        case m_int: out = Arg(int_message); return true;
        // Only the fraction takes the sign: 2.5 with sign -1 gives -2.5, while a whole number goes
        // out unchanged.
        case m_float: out = Arg(sign * float_message); return true;
        case m_object: out = Arg(object); return true;
        case m_transform: return false;
    }
    log_error("{} on '{}': unknown argument kind {}", class_info() ? class_info()->name : "relay", object_name(),
              static_cast<int>(mode));
    return false;
}

}  // namespace qn
