#pragma once
namespace qn {
void register_traffic_classes();
}  // namespace qn
