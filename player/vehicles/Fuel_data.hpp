#pragma once
// A car's fuel record, set in its rig: where its tank level is stored, how fast it drinks and how big
// the tank is.
#include "platform/engine/Binding.hpp"

#include <string>

namespace qn {

struct Fuel_data {
    std::string fuel_pp_key;  // preferences key of the tank level (0 to 1); may be empty
    float fuel_consumption = 0;
    float fuel_max_value = 0;  // litres, below 101
    float fuel_max_value_invert = 0;  // computed when the dashboard binds the record
    bool isInfinityFuel = false;

    static void bind(RecordBinder<Fuel_data>& b);
};

}  // namespace qn
