#pragma once
namespace qn {
// Registers the physics component classes by name.
void register_physics_classes();
}  // namespace qn
