#pragma once
// The player's carrying controller. Declared here with the part the start point's phone intro uses
// (the phone in the player's hand); carrying itself comes with the carrying controller.
#include "platform/engine/Component.hpp"

namespace qn {

class IK_Manager : public Component {
 public:
    static void bind(Binder<IK_Manager>& b) { b.field("phone", &IK_Manager::phone); }

    Ref<GameObject> phone;
};

}  // namespace qn
