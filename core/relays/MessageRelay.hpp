#pragma once
// What the two contact relays `Pointer` and `Pointer_enter_exit` share: the tags that fire them, the
// target and the method, and the argument of the chosen kind.
#include "core/relays/types_message.hpp"
#include "platform/engine/GameObject.hpp"

#include <string>
#include <vector>

namespace qn {

class MessageRelay : public Component {
 public:
    static void bind(Binder<MessageRelay>& b);

    std::vector<std::string> reaction_tags;
    Ref<GameObject> object_taker;
    std::string name_taker;
    types_message mode = m_string;
    std::string text_message;
    int int_message = 0;
    float float_message = 0;

 protected:
    // The argument of `mode`: `object` for an object, the fraction times `sign`. False in transform mode,
    // where nothing is sent, and for a kind there is not (logged).
    bool argument(GameObject* object, float sign, Arg& out) const;
};

}  // namespace qn
