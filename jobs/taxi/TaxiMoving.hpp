#pragma once
// On every callable taxi: the ride service that made it, told when the player has sat down inside.
#include "platform/engine/Component.hpp"

namespace qn {

class TaxiCall_manager;

class TaxiMoving : public Component {
 public:
    static void bind(Binder<TaxiMoving>& b);

    Ref<TaxiCall_manager> scr_TaxiCall_manager;

    void SetTaxiManager(Component* manager);
    // The player sat down: the dispatcher calls.
    void GetIn();
};

}  // namespace qn
