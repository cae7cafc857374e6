/*
 * Names the parts of one meal's display for a binder: the picture and three texts, held as
 * references to UI objects rather than owned here, plus the line's own name.
 */
#include "jobs/pizza/Pizzeria_meal_UI.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void Pizzeria_meal_UI::bind(RecordBinder<Pizzeria_meal_UI>& b) {
    b.field("name", &Pizzeria_meal_UI::name);
    b.field("image_meal", &Pizzeria_meal_UI::image_meal);
    b.field("text_name", &Pizzeria_meal_UI::text_name);
    b.field("text_energy", &Pizzeria_meal_UI::text_energy);
    b.field("text_cost", &Pizzeria_meal_UI::text_cost);
}

}  // namespace qn
