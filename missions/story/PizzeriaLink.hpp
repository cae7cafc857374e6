#pragma once
// What the story knows of the pizzeria interior (the jobs implement it): where the friend's pizza
// waits and the entry the story shows and hides.
#include "platform/engine/Component.hpp"

namespace qn {

class PizzeriaLink : public Component {
 public:
    virtual Transform* story_pizza_point() const = 0;
    // The pizzeria's entry 1, none when the scene sets none.
    virtual GameObject* story_entry() const = 0;
};

}  // namespace qn
