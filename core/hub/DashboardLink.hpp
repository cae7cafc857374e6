#pragma once
// What the hub holds of the car's dashboard (the player's subsystem implements it): the reference
// that vehicle entry takes from the HUD.
#include "platform/engine/Component.hpp"

namespace qn {

class DashboardLink : public Component {
 public:
    ~DashboardLink() override = default;
};

}  // namespace qn
