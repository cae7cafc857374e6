/*
 * Registers the three parts of a delivery point by name, so that loaded data can fill the record.
 */
#include "jobs/pizza/Pizza_point.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/engine/Transform.hpp"

namespace qn {

void Pizza_point::bind(RecordBinder<Pizza_point>& b) {
    b.field("point_scooter", &Pizza_point::point_scooter);
    b.field("point_deal", &Pizza_point::point_deal);
    b.field("human_pos", &Pizza_point::human_pos);
}

}  // namespace qn
