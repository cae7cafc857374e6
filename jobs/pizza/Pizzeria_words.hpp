#pragma once
// The menu's texts. The menu panel is the grandparent of text_food, the purchase confirmation the
// parent of text_are_you_shure; the label lists are filled by the scene.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <vector>

namespace qn {

class Text;

struct Pizzeria_words {
    static void bind(RecordBinder<Pizzeria_words>& b);

    Ref<Text> text_food;
    Ref<Text> text_are_you_shure;
    std::vector<Ref<Text>> text_yes;
    std::vector<Ref<Text>> text_no;
    std::vector<Ref<Text>> text_meal;
    std::vector<Ref<Text>> text_energy;
    std::vector<Ref<Text>> text_cost;
};

}  // namespace qn
