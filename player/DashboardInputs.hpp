#pragma once
// The vehicle dashboard. Declared here so the HUD can hold it for the vehicle entry and the gas
// station; the gauges and the fuel come with the vehicles.
#include "platform/engine/GameObject.hpp"

namespace qn {

class DashboardInputs : public Component {
 public:
    static void bind(Binder<DashboardInputs>&) {}
};

}  // namespace qn
