#pragma once
// The aims and needs component on the minimap panel. Declared here so the world-state hub can hold it;
// its behaviour comes with the aims.
#include "platform/engine/GameObject.hpp"

namespace qn {

class Objectives_manager : public Component {
 public:
    static void bind(Binder<Objectives_manager>&) {}
};

}  // namespace qn
