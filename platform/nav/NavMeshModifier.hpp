#pragma once
// Changes how the geometry of its object and of the objects below it goes into a navigation mesh
// build (the nearest enabled modifier up the hierarchy decides): left out entirely, or built with an
// area (1: not walkable, an obstacle all the same).
#include "platform/engine/Component.hpp"
#include "platform/nav/NavMeshBuildSettings.hpp"

namespace qn {

class NavMeshModifier : public Component {
 public:
    static void bind(Binder<NavMeshModifier>& b);

    bool ignore_from_build = false;
    int area = kNavAreaWalkable;
};

}  // namespace qn
