#pragma once
// One fire of the fire fighting job: the spot that burns and where the truck parks to fight it.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

namespace qn {

class Transform;

struct FirePlace {
    static void bind(RecordBinder<FirePlace>& b);

    Ref<Transform> firePoint;
    Ref<Transform> parkingPoint;
    // How much of the fire is left: 0 out, 1 at its fullest. A fire not under water grows back.
    float strength = 1;
};

}  // namespace qn
