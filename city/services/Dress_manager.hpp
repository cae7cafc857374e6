#pragma once
// The wardrobe's holder: it keeps the player's clothing and the item rectangles by category, and its
// dressing operation does nothing; the entries (`Dress_item`) show and hide themselves.
#include "city/services/Dress_item_s.hpp"
#include "platform/engine/GameObject.hpp"

#include <vector>

namespace qn {

class Player_body;

class Dress_manager : public Component {
 public:
    static void bind(Binder<Dress_manager>& b);

    Ref<Player_body> scr_Player_body;
    std::vector<Dress_item_s> item_categories;

    void Start() override;
    void Change_dress(int id_categories, int id_dress);
};

}  // namespace qn
