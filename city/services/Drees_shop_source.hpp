#pragma once
// One item of the clothes shop's catalogue: its shown name (no text lookup), its price and its labels.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <string>

namespace qn {

class Text;

struct Drees_shop_source {
    std::string name;
    int cost = 0;
    Ref<Text> text_name;
    Ref<Text> text_cost;

    static void bind(RecordBinder<Drees_shop_source>& b);
};

}  // namespace qn
