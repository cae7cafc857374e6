#include "platform/traffic/register.hpp"

#include "platform/traffic/TrafficSpawner.hpp"

namespace qn {

void register_traffic_classes() { ClassRegistry::instance().add<TrafficSpawner>("TrafficSpawner"); }

}  // namespace qn
