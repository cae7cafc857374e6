#pragma once
namespace qn {
// Registers the house ads' panel class.
void register_ads_classes();
}  // namespace qn
