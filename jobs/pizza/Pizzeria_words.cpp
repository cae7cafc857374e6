/*
 * Names the pizzeria menu's texts for a binder: text_food and text_are_you_shure are single
 * references, the rest are lists. The key text_are_you_shure is spelled exactly like its member.
 */
#include "jobs/pizza/Pizzeria_words.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void Pizzeria_words::bind(RecordBinder<Pizzeria_words>& b) {
    b.field("text_food", &Pizzeria_words::text_food);
    b.field("text_are_you_shure", &Pizzeria_words::text_are_you_shure);
    b.field("text_yes", &Pizzeria_words::text_yes);
    b.field("text_no", &Pizzeria_words::text_no);
    b.field("text_meal", &Pizzeria_words::text_meal);
    b.field("text_energy", &Pizzeria_words::text_energy);
    b.field("text_cost", &Pizzeria_words::text_cost);
}

}  // namespace qn
