#pragma once
// The player's carrying controller. Declared here with the part the start point's phone intro uses
// (the phone in the player's hand) and the grip goals a ride sets; carrying itself comes with the
// carrying controller.
#include "platform/engine/Component.hpp"

namespace qn {

class IK_Manager : public Component {
 public:
    static void bind(Binder<IK_Manager>& b) {
        b.field("phone", &IK_Manager::phone);
        b.field("IK_Goal_Stealing_LH", &IK_Manager::IK_Goal_Stealing_LH);
        b.field("IK_Goal_Stealing_RH", &IK_Manager::IK_Goal_Stealing_RH);
        b.field("IK_Goal_LF", &IK_Manager::IK_Goal_LF);
        b.field("IK_Goal_RF", &IK_Manager::IK_Goal_RF);
        b.field("isEnable_foot", &IK_Manager::isEnable_foot);
        b.field("isEnable_hand", &IK_Manager::isEnable_hand);
    }

    Ref<GameObject> phone;
    // Grip and foot goals (a ridden two-wheeler's handlebar and pegs).
    Ref<Transform> IK_Goal_Stealing_LH;
    Ref<Transform> IK_Goal_Stealing_RH;
    Ref<Transform> IK_Goal_LF;
    Ref<Transform> IK_Goal_RF;
    bool isEnable_foot = false;
    bool isEnable_hand = false;
};

}  // namespace qn
