#pragma once
// A trigger relay that fires when a collider with its tag leaves: it sends a whole number by name.
#include "platform/engine/GameObject.hpp"

#include <string>

namespace qn {

class On_trigger_door : public Component {
 public:
    static void bind(Binder<On_trigger_door>& b);

    std::string reaction_tag;
    Ref<GameObject> message_taker;
    std::string name_message_taker;
    int id_message = 0;

    void OnTriggerExit(Collider* other) override;
};

}  // namespace qn
