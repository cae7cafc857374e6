#pragma once
// One money goal of the dreams chain: its caption key, picture and cost.
#include "core/localization/Localization_module.hpp"
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <string>

namespace qn {

class Sprite;

struct Dream {
    std::string name;
    Localization_module localization;
    Ref<Sprite> sprite;
    int cost = 0;

    static void bind(RecordBinder<Dream>& b);
};

}  // namespace qn
