/*
 * Adds the traffic components to the class registry, each under a string equal to its C++ class
 * name; renaming a class does not change the string it is registered under.
 */
#include "platform/traffic/register.hpp"

#include "platform/traffic/LaneNavigation.hpp"
#include "platform/traffic/TrafficDriver.hpp"
#include "platform/traffic/TrafficLight.hpp"
#include "platform/traffic/TrafficNetwork.hpp"
#include "platform/traffic/TrafficSpawner.hpp"

namespace qn {

void register_traffic_classes() {
    auto& r = ClassRegistry::instance();
    r.add<TrafficSpawner>("TrafficSpawner");
    r.add<TrafficNetwork>("TrafficNetwork");
    r.add<LaneNavigation>("LaneNavigation");
    r.add<TrafficDriver>("TrafficDriver");
    r.add<TrafficLight>("TrafficLight");
}

}  // namespace qn
