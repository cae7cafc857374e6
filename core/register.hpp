#pragma once
namespace qn {
// The component classes of the core state, HUD and phone.
void register_core_classes();
}  // namespace qn
