#pragma once
// One aim of the aims table: its text, icon and mood reward.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <string>

namespace qn {

class Sprite;

struct Aim {
    std::string description;
    Ref<Sprite> sprite;
    float add_mood_value = 0;
    std::string key_localization;

    static void bind(RecordBinder<Aim>& b);
};

}  // namespace qn
