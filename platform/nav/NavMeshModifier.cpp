/*
 * Binds the modifier's two fields to the names ignoreFromBuild and area.
 */
#include "platform/nav/NavMeshModifier.hpp"

namespace qn {

void NavMeshModifier::bind(Binder<NavMeshModifier>& b) {
    b.field("ignoreFromBuild", &NavMeshModifier::ignore_from_build);
    b.field("area", &NavMeshModifier::area);
}

}  // namespace qn
