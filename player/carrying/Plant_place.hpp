#pragma once
// A placement marker (tagged "Plant_Place"): a held object of the marker's kind put down in front of it
// is set on the marker, which then goes out; a plank put down at a formwork marker places that
// formwork piece of the building element above it.
#include "core/shared/Type_pick_Obj.hpp"
#include "platform/engine/GameObject.hpp"

namespace qn {

class Plant_place : public Component {
 public:
    static void bind(Binder<Plant_place>& b);

    Type_pick_Obj type = Type_pick_Obj::Generator;

    void Plant(GameObject* object);
};

}  // namespace qn
