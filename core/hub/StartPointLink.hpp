#pragma once
// What the HUD knows of the start point of each game (the missions implement it): the phone intro
// that plays when the big map closes.
#include "platform/engine/Component.hpp"

namespace qn {

class StartPointLink : public Component {
 public:
    virtual void Start_anim() = 0;
};

}  // namespace qn
