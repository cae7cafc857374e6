#pragma once
// A one-shot trigger relay: an entering collider whose tag is listed sends a message by name, with an
// argument of the chosen kind, to a target, then may rename tags (so the same object stops matching
// relays that react to its old tag), switches the relay's object off unless told to stay, and may send
// a second message with a whole number. Colliders of traffic cars count only when asked for.
//
// Delivery is optional, but a message with a name and no target, or one that nothing answers, is
// written to the log: a scene wired to nothing should say so.
#include "core/relays/MessageRelay.hpp"

#include <string>
#include <vector>

namespace qn {

class Pointer : public MessageRelay {
 public:
    static void bind(Binder<Pointer>& b);

    bool isEnter_Car = false;
    std::string final_tag;
    std::vector<Ref<GameObject>> obj_tag_renames;
    bool isTake_root = false;
    bool isSend_root_obj = false;
    bool isDontDeactive = false;
    std::string name_additional_taker;
    int int_additional_message = 0;

    void OnTriggerEnter(Collider* other) override;

 private:
    void fire(GameObject* entering);
    void deliver(GameObject* target, const std::string& name, const Arg& arg);
};

}  // namespace qn
