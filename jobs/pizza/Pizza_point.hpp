#pragma once
// One customer of the pizza delivery: where the scooter parks, where the hand-over mark goes and
// where the customer stands.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

namespace qn {

class GameObject;
class Transform;

struct Pizza_point {
    static void bind(RecordBinder<Pizza_point>& b);

    Ref<GameObject> point_scooter;
    Ref<GameObject> point_deal;
    Ref<Transform> human_pos;
};

}  // namespace qn
