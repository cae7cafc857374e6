#include "core/relays/Pointer_enter_exit.hpp"

#include "platform/log/Log.hpp"
#include "platform/physics/Collider.hpp"

namespace qn {

void Pointer_enter_exit::bind(Binder<Pointer_enter_exit>& b) {
    b.field("reaction_tags", &Pointer_enter_exit::reaction_tags);
    b.field("object_taker", &Pointer_enter_exit::object_taker);
    b.field("name_taker", &Pointer_enter_exit::name_taker);
    b.field("mode", &Pointer_enter_exit::mode);
    b.field("text_message", &Pointer_enter_exit::text_message);
    b.field("int_message", &Pointer_enter_exit::int_message);
    b.field("float_message", &Pointer_enter_exit::float_message);
}

void Pointer_enter_exit::OnTriggerEnter(Collider* other) { relay(other, true); }

void Pointer_enter_exit::OnTriggerExit(Collider* other) { relay(other, false); }

void Pointer_enter_exit::relay(Collider* other, bool entering) {
    if (!other || name_taker.empty()) return;
    GameObject* who = other->game_object();
    for (size_t i = 0; i < reaction_tags.size(); ++i) {
        if (!who->compare_tag(reaction_tags[i])) continue;
        GameObject* target = object_taker.get();
        if (!target) {
            log_error("Pointer_enter_exit on '{}': no target for '{}'", object_name(), name_taker);
            continue;
        }
        switch (mode) {
            case m_string: target->send_message(name_taker, text_message); break;
            case m_int: target->send_message(name_taker, int_message); break;
            case m_float: target->send_message(name_taker, entering ? float_message : -float_message); break;
            case m_object: target->send_message(name_taker, entering ? who : game_object()); break;
            case m_transform: break;
            default:
                log_error("Pointer_enter_exit on '{}': unknown argument kind {}", object_name(),
                          static_cast<int>(mode));
        }
    }
}

}  // namespace qn
