/*
 * Adds the three navigation classes to the shared class registry, each under a string equal to its
 * C++ class name.
 */
#include "platform/nav/register.hpp"

#include "platform/engine/Binding.hpp"
#include "platform/nav/NavMeshAgent.hpp"
#include "platform/nav/NavMeshModifier.hpp"
#include "platform/nav/NavMeshSurface.hpp"

namespace qn {

void register_nav_classes() {
    ClassRegistry& r = ClassRegistry::instance();
    r.add<NavMeshAgent>("NavMeshAgent");
    r.add<NavMeshSurface>("NavMeshSurface");
    r.add<NavMeshModifier>("NavMeshModifier");
}

}  // namespace qn
