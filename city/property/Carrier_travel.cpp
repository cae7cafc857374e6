/*
 * Steps its own object toward the target's current world position by speed times the frame time,
 * so a moving target is followed and a missing one leaves it standing.
 */
#include "city/property/Carrier_travel.hpp"

#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/math/Math.hpp"

namespace qn {

void Carrier_travel::bind(Binder<Carrier_travel>& b) {
    b.field("target", &Carrier_travel::target);
    b.field("speed", &Carrier_travel::speed);
}

void Carrier_travel::Update() {
    Transform* to = target.get();
    if (!to) return;
    Transform* me = transform();
    // At speed 10 and a frame of 0.02 s the step is 0.2 units; move_towards stops on the target
    // instead of passing it.
    me->set_position(move_towards(me->position(), to->position(), speed * Time::delta_time()));
}

}  // namespace qn
