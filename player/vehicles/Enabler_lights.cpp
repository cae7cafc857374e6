/*
 * Update throttles itself with a deadline, then compares the hub's hour with the night span and
 * touches the object only when its state must change.
 */
#include "player/vehicles/Enabler_lights.hpp"

#include "core/hub/UI_element.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"

namespace qn {

void Enabler_lights::bind(Binder<Enabler_lights>& b) {
    b.field("disable_object", &Enabler_lights::disable_object);
    b.field("timer", &Enabler_lights::timer);
    b.field("add_time", &Enabler_lights::add_time);
}

void Enabler_lights::Update() {
    const float now = static_cast<float>(Time::time());
    if (!(timer < now)) return;
    timer = now + add_time;
    GameObject* light = disable_object.get();
    if (!light) return;
    const float h = UI_element::time_world_h;
    // The span wraps midnight, hence the "or": 21 and 5.9 are night, 6 is day.
    const bool night = h < 6 || h >= 21;
    if (night != light->active_self()) light->set_active(night);
}

}  // namespace qn
