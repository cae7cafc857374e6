#pragma once
// The kind of a carried object and of a stock; each value's name is also the pool entry its objects
// come from.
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

}  // namespace qn
