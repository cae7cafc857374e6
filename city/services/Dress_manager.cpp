/*
 * Binds the wardrobe's references and its operation. Start searches the app for a Player_body when
 * none was bound, so an assigned one takes precedence; Change_dress ignores both its arguments.
 */
#include "city/services/Dress_manager.hpp"

#include "platform/engine/App.hpp"
#include "platform/ui/RectTransform.hpp"
#include "player/clothing/Player_body.hpp"

namespace qn {

void Dress_manager::bind(Binder<Dress_manager>& b) {
    b.field("scr_Player_body", &Dress_manager::scr_Player_body);
    b.field("item_categories", &Dress_manager::item_categories);
    b.op("Change_dress", &Dress_manager::Change_dress);
}

void Dress_manager::Start() {
    if (!scr_Player_body) scr_Player_body = game_object()->app().find_object_of_type<Player_body>();
}

void Dress_manager::Change_dress(int, int) {}

}  // namespace qn
