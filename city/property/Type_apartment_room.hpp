#pragma once
// The room a furniture piece belongs to; kind k is shown on the room editor's tab rooms[k - 1].
namespace qn {

enum class Type_apartment_room : int {
    none = 0,
    bedroom = 1,
    bathroom = 2,
    kitchen = 3,
};

}  // namespace qn
