#pragma once
// The big map's panning, on the map plane. Declared here so the phone can switch it on and off with the
// map app; the panning itself comes with the big-map legend.
#include "platform/engine/GameObject.hpp"

namespace qn {

class MoveMap : public Component {
 public:
    static void bind(Binder<MoveMap>&) {}
};

}  // namespace qn
