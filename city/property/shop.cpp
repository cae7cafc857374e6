/*
 * Lists the add-ons still for sale at the property where the player stands. The property's trigger
 * sets house_scr, player_enter and id_obj_enter, and Update turns them into the use button and,
 * while the panel is open, the list. The flag create_shop_product keeps the list from being built
 * again each frame; leaving the trigger or closing the panel destroys the list and clears the
 * flag.
 */
#include "city/property/shop.hpp"

#include "city/property/house.hpp"
#include "city/property/product.hpp"
#include "core/shared/Shown.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/Instantiate.hpp"
#include "platform/ui/GridLayoutGroup.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void shop::bind(Binder<shop>& b) {
    b.field("number_product", &shop::number_product);
    b.field("id_obj_enter", &shop::id_obj_enter);
    b.field("template_shop_product", &shop::template_shop_product);
    b.field("panel_shop", &shop::panel_shop);
    b.field("button_use_shop", &shop::button_use_shop);
    b.field("player_enter", &shop::player_enter);
    b.field("text_name_obj_enter", &shop::text_name_obj_enter);
    b.field("house_scr", &shop::house_scr);
    b.property("create_shop_product", &shop::create_shop_product);
    b.op("button_shop", &shop::button_shop);
    b.op("Recalculate_length_RectTransform", &shop::recalculate_transform);
}

// Finds the list by position in the hierarchy, as the first child of the panel's first child, so
// reordering those children changes where entries go. Gives null when either level is missing.
Transform* shop::content() const {
    GameObject* panel = panel_shop.get();
    Transform* first = panel && panel->transform()->child_count() > 0 ? panel->transform()->get_child(0) : nullptr;
    return first && first->child_count() > 0 ? first->get_child(0) : nullptr;
}

void shop::Update() {
    set_shown(button_use_shop, player_enter);
    GameObject* panel = panel_shop.get();
    if (player_enter && panel && panel->active_in_hierarchy()) {
        // A list is built only while id_obj_enter is 1; for other ids the panel opens without
        // entries.
        if (id_obj_enter != 1 || create_shop_product) return;
        build_list();
    } else if (create_shop_product) {
        // Also reached after a purchase, since the delivery scene hides the panel; the next
        // opening then builds a list without the bought add-on.
        destroy_list();
    }
}

void shop::build_list() {
    house* h = house_scr.get();
    GameObject* entry = template_shop_product.get();
    Transform* list = content();
    if (!h || !entry || !list) {
        log_error("shop: no property, entry template or list content to build the add-on list from");
        create_shop_product = true;  // once per opening, not every frame
        return;
    }
    // One slot per add-on, at the add-on's own index; slots of bought ones stay empty and
    // destroy_list passes over them.
    inst_obj_prod.assign(h->product.size(), Ref<GameObject>());
    if (Text* title = text_name_obj_enter.get()) title->text = h->game_object()->name();
    const Vec3 at = panel_shop->transform()->position();
    for (size_t i = 0; i < h->product.size(); ++i) {
        if (Prefs::get_int(h->product_key(static_cast<int>(i))) != 0) continue;
        GameObject* go = instantiate(entry, at, identity_quat());
        if (!go) continue;
        go->set_active(true);
        product* p = go->get_component<product>();
        inst_obj_prod[i] = go;
        go->transform()->set_parent(list, true);
        if (!p) continue;
        const product_info& info = h->product[i];
        p->house_scr = h;
        // This is the index in the property's list, not the place in the shop: with add-on 1 of
        // three bought, the two entries carry 0 and 2.
        p->id_obj = static_cast<int>(i);
        if (Text* name = p->text_name.get()) name->text = info.name_product;
        // product::buy charges this copy of the price.
        p->price_obj = info.price_proguct;
        if (Image* icon = p->sptite_icon.get()) icon->sprite = info.icon_product;
    }
    // Has to follow the loop, because the height is counted from the active children already
    // attached.
    Recalculate_length_RectTransform(dynamic_cast<RectTransform*>(list));
    create_shop_product = true;
}

void shop::destroy_list() {
    for (Ref<GameObject>& e : inst_obj_prod)
        if (GameObject* go = e.get()) destroy(go);
    inst_obj_prod.clear();
    create_shop_product = false;
}

void shop::button_shop(int id_button) {
    if (id_button != 0) return;
    if (GameObject* panel = panel_shop.get()) panel->set_active(!panel->active_in_hierarchy());
}

void shop::recalculate_transform(Transform* rect) {
    // A transform that is not a RectTransform becomes null in the cast, and the resize then does
    // nothing.
    Recalculate_length_RectTransform(dynamic_cast<RectTransform*>(rect));
}

// Sets the height for one entry per row and leaves the width alone. Three active children with
// cells 100 high and spacing 10 give 3 * 110 - 10 = 320, as no gap follows the last; with none
// active the height is 0.
void shop::Recalculate_length_RectTransform(RectTransform* rectTransform) {
    if (!rectTransform) return;
    const auto* grid = rectTransform->game_object()->get_component<GridLayoutGroup>();
    if (!grid) return;
    float height = 0;
    int shown_children = 0;
    for (Transform* c : rectTransform->children())
        if (c->game_object()->active_self()) {
            height += grid->cell_size.y + grid->spacing.y;
            ++shown_children;
        }
    if (shown_children > 0) height -= grid->spacing.y;
    rectTransform->set_size_delta({rectTransform->size_delta().x, height});
}

}  // namespace qn
