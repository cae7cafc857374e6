/*
 * Registers the fuel record's fields with the binder under their own names; it computes and checks
 * nothing.
 */
#include "player/vehicles/Fuel_data.hpp"

namespace qn {

void Fuel_data::bind(RecordBinder<Fuel_data>& b) {
    b.field("fuel_pp_key", &Fuel_data::fuel_pp_key);
    b.field("fuel_consumption", &Fuel_data::fuel_consumption);
    b.field("fuel_max_value", &Fuel_data::fuel_max_value);
    b.field("fuel_max_value_invert", &Fuel_data::fuel_max_value_invert);
    b.field("isInfinityFuel", &Fuel_data::isInfinityFuel);
}

}  // namespace qn
