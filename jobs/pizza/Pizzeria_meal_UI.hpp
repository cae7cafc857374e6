#pragma once
// One meal's display: its line in the pizzeria's menu list, or the selected-meal box.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <string>

namespace qn {

class Image;
class Text;

struct Pizzeria_meal_UI {
    static void bind(RecordBinder<Pizzeria_meal_UI>& b);

    std::string name;
    Ref<Image> image_meal;
    Ref<Text> text_name;
    Ref<Text> text_energy;
    Ref<Text> text_cost;
};

}  // namespace qn
