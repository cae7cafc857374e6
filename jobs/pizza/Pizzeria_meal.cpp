/*
 * Ties the field names of one pizzeria meal to its members so a binder can reach them by name;
 * UI_sources is bound as one field, and its own names come from Pizzeria_meal_UI::bind.
 */
#include "jobs/pizza/Pizzeria_meal.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/render/Sprite.hpp"

namespace qn {

void Pizzeria_meal::bind(RecordBinder<Pizzeria_meal>& b) {
    b.field("name", &Pizzeria_meal::name);
    b.field("hungry", &Pizzeria_meal::hungry);
    b.field("energy", &Pizzeria_meal::energy);
    b.field("cost", &Pizzeria_meal::cost);
    b.field("sprite_meal", &Pizzeria_meal::sprite_meal);
    b.field("meal", &Pizzeria_meal::meal);
    b.field("UI_sources", &Pizzeria_meal::UI_sources);
    b.field("key_localization", &Pizzeria_meal::key_localization);
    b.field("language_link", &Pizzeria_meal::language_link);
}

}  // namespace qn
