#pragma once
// A relay that forwards a whole number as a message by name; scenes bind SendMessage_Int to buttons and
// events that carry a number.
#include "platform/engine/GameObject.hpp"

#include <string>

namespace qn {

class Message_repeater : public Component {
 public:
    static void bind(Binder<Message_repeater>& b);

    Ref<GameObject> massage_taker;
    std::string name_taker;

    void SendMessage_Int(int value);
};

}  // namespace qn
