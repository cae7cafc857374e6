#pragma once
// A trigger relay that sends on entering and again on leaving: a fractional argument is mirrored on
// leaving (a zone adds a value and takes it back), an object argument is the entering object on entering
// and the relay's own object on leaving. It never renames or switches itself off.
#include "core/relays/types_message.hpp"
#include "platform/engine/GameObject.hpp"

#include <string>
#include <vector>

namespace qn {

class Pointer_enter_exit : public Component {
 public:
    static void bind(Binder<Pointer_enter_exit>& b);

    std::vector<std::string> reaction_tags;
    Ref<GameObject> object_taker;
    std::string name_taker;
    types_message mode = m_string;
    std::string text_message;
    int int_message = 0;
    float float_message = 0;

    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;

 private:
    void relay(Collider* other, bool entering);
};

}  // namespace qn
