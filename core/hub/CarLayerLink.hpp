#pragma once
// What the hub knows of the streamer of the parked-car layer (the city implements it): switching the
// layer off and on.
#include "platform/engine/Component.hpp"

namespace qn {

class CarLayerLink : public Component {
 public:
    virtual void HideAll(bool _isWorking) = 0;
};

}  // namespace qn
