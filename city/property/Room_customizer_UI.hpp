#pragma once
// One catalogue entry of the room editor: a furniture template, its price and an optional material.
// Pressing it asks the editor for the piece when the money suffices.
#include "platform/engine/GameObject.hpp"

#include <string>

namespace qn {

class Text;

class Room_customizer_UI : public Component {
 public:
    static void bind(Binder<Room_customizer_UI>& b);

    std::string path;
    int cost = 0;
    Ref<Text> text_cost;
    std::string path_name_material;

    void Start() override;
    void Event_click();
};

}  // namespace qn
