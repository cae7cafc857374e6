/*
 * Adds HouseAdPanel to the class registry under the name "HouseAdPanel".
 */
#include "platform/ads/register.hpp"

#include "platform/ads/HouseAdPanel.hpp"
#include "platform/engine/Binding.hpp"

namespace qn {

void register_ads_classes() {
    auto& r = ClassRegistry::instance();
    r.add<HouseAdPanel>("HouseAdPanel");
}

}  // namespace qn
