#pragma once
// How many of each material the site's first piles hold when the second shift sets up.
#include "platform/engine/Binding.hpp"

namespace qn {

struct Stock_Counts {
    static void bind(RecordBinder<Stock_Counts>& b);

    int cement = 0;
    int sand = 0;
    int stone = 0;
    int wood = 0;
    int canister = 0;
};

}  // namespace qn
