/*
 * Polls the network for the light state of one crossing and axis, and makes the lamp objects match
 * it. Start fills in a missing network and logs a bad crossing or axis without changing it. Update
 * switches lamps only when the answer differs from the state last shown.
 */
#include "platform/traffic/TrafficLight.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/log/Log.hpp"
#include "platform/traffic/TrafficNetwork.hpp"

namespace qn {

void TrafficLight::bind(Binder<TrafficLight>& b) {
    b.field("network", &TrafficLight::network);
    b.field("crossing", &TrafficLight::crossing);
    b.field("axis", &TrafficLight::axis);
    b.field("red", &TrafficLight::red);
    b.field("yellow", &TrafficLight::yellow);
    b.field("green", &TrafficLight::green);
    b.field("state", &TrafficLight::state);
}

void TrafficLight::Start() {
    // Update does not search again, so while network stays null the lamps keep their scene state.
    if (!network) network = TrafficNetwork::find();
    const TrafficNetwork* n = network.get();
    if (n && (crossing < 0 || static_cast<size_t>(crossing) >= n->crossings.size())) {
        log_error("TrafficLight on '{}': crossing {} is not one of the {} crossings of its network; it shows green",
                  object_name(), crossing, n->crossings.size());
    }
    if (axis != 0 && axis != 1)
        log_error("TrafficLight on '{}': axis {} is neither 0 (x) nor 1 (z)", object_name(), axis);
}

void TrafficLight::Update() {
    TrafficNetwork* n = network.get();
    // Lights change every few seconds: a look four times a second is plenty.
    if (!n || Time::time() < next_look_) return;
    next_look_ = static_cast<float>(Time::time()) + 0.25f;
    const int s = static_cast<int>(n->light(crossing, axis));
    // At its default of -1, state matches no light, so the first look sets every lamp that is
    // assigned.
    if (s == state) return;
    state = s;
    if (GameObject* g = green.get()) g->set_active(s == 0);
    if (GameObject* y = yellow.get()) y->set_active(s == 1);
    if (GameObject* r = red.get()) r->set_active(s == 2);
}

}  // namespace qn
