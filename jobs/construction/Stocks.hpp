#pragma once
// The construction site's material piles, by material; the shifts use the first pile of each list.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <vector>

namespace qn {

class Obj_stock;

struct Stocks {
    static void bind(RecordBinder<Stocks>& b);

    std::vector<Ref<Obj_stock>> cement;
    std::vector<Ref<Obj_stock>> sand;
    std::vector<Ref<Obj_stock>> stone;
    // No counters: shown and hidden as whole objects.
    std::vector<Ref<Obj_stock>> water;
    std::vector<Ref<Obj_stock>> wood;
    std::vector<Ref<Obj_stock>> canisters;
    // Never switched.
    std::vector<Ref<Obj_stock>> garbage_container;
};

}  // namespace qn
