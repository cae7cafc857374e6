#pragma once
namespace qn {
// The component classes of the city, its interiors and services.
void register_city_classes();
}  // namespace qn
