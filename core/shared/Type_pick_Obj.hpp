#pragma once
// The kind of a carried object and of a stock; each value's name is also the pool entry its objects
// come from.
#include <string_view>

namespace qn {

enum class Type_pick_Obj : int {
    Cement = 0,
    Sand = 1,
    Stone = 2,
    Water = 3,
    Concrete = 4,
    Canister = 5,
    Generator = 6,
    Garbage = 7,
    Wood = 8,
    WorkForm = 9,
    ConcreteMixer = 10,
    ConstructionBox = 11,
    Cement_Sand_Stone_Canister_Wood = 12,
    Pizza = 13,
    DrivingCone = 14,
    Steal = 15,
};

// Whether a stored or scene-given number names a kind.
constexpr bool is_type_pick_obj(int value) { return value >= 0 && value <= static_cast<int>(Type_pick_Obj::Steal); }

// The value's name ("Cement", "Water" ...), the pool entry of its objects; "" for a number that names
// no kind.
std::string_view type_pick_obj_name(Type_pick_Obj type);

}  // namespace qn
