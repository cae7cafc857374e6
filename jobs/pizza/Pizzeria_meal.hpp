#pragma once
// One meal of the pizzeria's menu: what it restores, what it costs and how it shows.
#include "jobs/pizza/Pizzeria_meal_UI.hpp"

#include <string>

namespace qn {

class GameObject;
class Sprite;

struct Pizzeria_meal {
    static void bind(RecordBinder<Pizzeria_meal>& b);

    std::string name;
    // Percent of hunger restored, also the food value the menu shows.
    int hungry = 0;
    // Percent of energy restored.
    int energy = 0;
    int cost = 0;
    Ref<Sprite> sprite_meal;
    // The meal's model, a child of the tray the waiter carries.
    Ref<GameObject> meal;
    Pizzeria_meal_UI UI_sources;
    std::string key_localization;
    int language_link = 0;
};

}  // namespace qn
