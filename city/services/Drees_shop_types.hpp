#pragma once
// One category of the clothes shop's catalogue.
#include "city/services/Drees_shop_source.hpp"

#include <string>
#include <vector>

namespace qn {

struct Drees_shop_types {
    std::string name_shop;
    std::vector<Drees_shop_source> shop_sources;

    static void bind(RecordBinder<Drees_shop_types>& b);
};

}  // namespace qn
