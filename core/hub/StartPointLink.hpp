#pragma once
// What the HUD and the garage know of the start point of each game (the missions implement it): the
// phone intro that plays when the big map closes, and the shared start index with the places where the
// car and the two-wheeler start.
#include "platform/engine/Component.hpp"

namespace qn {

class StartPointLink : public Component {
 public:
    virtual void Start_anim() = 0;
    // Drawn by whichever of the start point and the garage asks first.
    virtual int Take_start_index() = 0;
    // None for an index outside the lists.
    virtual const Transform* start_point_car(int index) const = 0;
    virtual const Transform* start_point_scooter(int index) const = 0;
};

}  // namespace qn
