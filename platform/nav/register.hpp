#pragma once
namespace qn {
// NavMeshAgent, NavMeshSurface, NavMeshModifier.
void register_nav_classes();
}  // namespace qn
