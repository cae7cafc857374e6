#pragma once
// One construction co-worker: its walker, its points and the kind of load it carries (also the pool
// entry the load comes from).
#include "core/shared/Type_pick_Obj.hpp"
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <string>
#include <vector>

namespace qn {

class AICharacterControl;
class GameObject;
class Obj_stock;

struct AI_Builder {
    static void bind(RecordBinder<AI_Builder>& b);

    std::string inspector_name;
    Ref<AICharacterControl> scr_AICharacterControl;
    std::vector<Ref<GameObject>> move_points;
    Type_pick_Obj type_portable_object = Type_pick_Obj::Cement;
    Ref<GameObject> portable_obj;
    Ref<Obj_stock> stock_from_which;
    Ref<Obj_stock> stock_in_which;
};

}  // namespace qn
