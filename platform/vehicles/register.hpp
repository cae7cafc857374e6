#pragma once

namespace qn {

void register_vehicles_classes();

}  // namespace qn
