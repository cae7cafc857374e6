/*
 * Passes a number on to a chosen object, calling the method whose name is held in name_taker.
 */
#include "core/relays/Message_repeater.hpp"

#include "platform/log/Log.hpp"

namespace qn {

void Message_repeater::bind(Binder<Message_repeater>& b) {
    b.field("massage_taker", &Message_repeater::massage_taker);
    b.field("name_taker", &Message_repeater::name_taker);
    b.op("SendMessage_Int", &Message_repeater::SendMessage_Int);
}

void Message_repeater::SendMessage_Int(int value) {
    // The receiver is resolved on each call, so a missing one costs a log line and drops that
    // number only.
    GameObject* taker = massage_taker.get();
    if (!taker) {
        log_error("Message_repeater on '{}': no receiver for '{}'", game_object()->name(), name_taker);
        return;
    }
    taker->send_message(name_taker, value);
}

}  // namespace qn
