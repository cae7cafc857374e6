#pragma once
// A place where the player's hands are for work (the warehouse): carrying mode is on while the player
// is inside its trigger, and off again when the player leaves or the place goes away.
#include "platform/engine/GameObject.hpp"

namespace qn {

class IK_Manager;

class Carrying_zone : public Component {
 public:
    static void bind(Binder<Carrying_zone>& b);

    void OnTriggerEnter(Collider* other) override;
    void OnTriggerExit(Collider* other) override;
    void OnDisable() override;

 private:
    static IK_Manager* player_of(Collider* other);
    Ref<IK_Manager> inside_;
};

}  // namespace qn
