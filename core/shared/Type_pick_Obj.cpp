/*
 * Finds a kind's name by its position in one table.
 */
#include "core/shared/Type_pick_Obj.hpp"

namespace qn {

std::string_view type_pick_obj_name(Type_pick_Obj type) {
    // Indexed by the enum's value, so the order must follow the enum; a new last kind also moves
    // the bound in is_type_pick_obj.
    static constexpr std::string_view kNames[] = {
        "Cement",
        "Sand",
        "Stone",
        "Water",
        "Concrete",
        "Canister",
        "Generator",
        "Garbage",
        "Wood",
        "WorkForm",
        "ConcreteMixer",
        "ConstructionBox",
        "Cement_Sand_Stone_Canister_Wood",
        "Pizza",
        "DrivingCone",
        "Steal",
    };
    const int i = static_cast<int>(type);
    return is_type_pick_obj(i) ? kNames[i] : std::string_view();
}

}  // namespace qn
