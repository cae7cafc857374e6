/*
 * Runs a fitting session driven by messages and button calls. Start gathers the camera, the player
 * and the HUD through camera_manager; Take_Message then opens or closes the session, and the
 * buttons work in between. id_change_shop holds the open category, 0 being the category list, and
 * id_change_order the item last chosen, so Button_buy relies on Button_Switch_panel and
 * Button_Switch_clothe having set them. Money, ownership and worn items live in Prefs, ownership
 * under a category prefix joined to an item number.
 */
#include "city/services/Dress_Shop.hpp"

#include "city/services/HudPanel.hpp"
#include "core/hub/GameUI.hpp"
#include "core/hub/UI_element.hpp"
#include "core/shared/Shown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/engine/App.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/math/NumberText.hpp"
#include "platform/math/Random.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"
#include "player/cameras/PlayerCamera.hpp"
#include "player/clothing/Player_body.hpp"
#include "player/walking/ThirdPersonUserControl.hpp"

namespace qn {

namespace {

// Does nothing when either end is missing, so an unset marker leaves the camera or the player in
// place.
void put_at(Transform* who, const GameObject* where) {
    if (who && where) who->set_position_and_rotation(where->transform()->position(), where->transform()->rotation());
}

// Any value other than 0 counts as owned; Button_buy writes 1.
bool owned(const std::string& key) { return Prefs::get_int(key) != 0; }

}  // namespace

void Dress_Shop::bind(Binder<Dress_Shop>& b) {
    b.field("panel_Dress", &Dress_Shop::panel_Dress);
    b.field("pointer_dress", &Dress_Shop::pointer_dress);
    b.field("mirror", &Dress_Shop::mirror);
    b.field("pos_camera", &Dress_Shop::pos_camera);
    b.field("pos_player", &Dress_Shop::pos_player);
    b.field("pos_player_buy", &Dress_Shop::pos_player_buy);
    b.field("panels_shop_type", &Dress_Shop::panels_shop_type);
    b.field("text_shop_type", &Dress_Shop::text_shop_type);
    b.field("names_shop_type_key_localization", &Dress_Shop::names_shop_type_key_localization);
    b.field("id_change_shop", &Dress_Shop::id_change_shop);
    b.field("id_change_order", &Dress_Shop::id_change_order);
    b.field("scr_PlayerCamera", &Dress_Shop::scr_PlayerCamera);
    b.field("scr_Player_body", &Dress_Shop::scr_Player_body);
    b.field("scr_ThirdPersonUserControl", &Dress_Shop::scr_ThirdPersonUserControl);
    b.field("camera_manager", &Dress_Shop::camera_manager);
    b.field("shops", &Dress_Shop::shops);
    b.field("anim_button_buy", &Dress_Shop::anim_button_buy);
    b.field("buy_icon", &Dress_Shop::buy_icon);
    b.field("buy_text", &Dress_Shop::buy_text);
    b.field("isBuy_some", &Dress_Shop::isBuy_some);
    b.field("dress_Curtains_on", &Dress_Shop::dress_Curtains_on);
    b.field("dress_Curtains_off", &Dress_Shop::dress_Curtains_off);
    b.field("localization_modules", &Dress_Shop::localization_modules);
    b.field("buy_sprites", &Dress_Shop::buy_sprites);
    b.op("Take_Message", &Dress_Shop::Take_Message);
    b.op("Button_Switch_panel", &Dress_Shop::Button_Switch_panel);
    b.op("Button_Switch_clothe", &Dress_Shop::Button_Switch_clothe);
    b.op("Button_buy", &Dress_Shop::Button_buy);
    b.op("Transform_UI", &Dress_Shop::Transform_UI);
}

// The prefix is joined to the item number to make the owned key: category 2, item 3 gives "pant3".
// Changing a prefix would cut players off from purchases already stored under the old one.
std::string Dress_Shop::prefix(int category) {
    switch (category) {
        case 1: return "shirt";
        case 2: return "pant";
        case 4: return "cap";
        case 5: return "hat";
        default: return "";
    }
}

// Read afresh from the camera's target on each call, so a change of target is followed. The body
// and walking components taken in Start are not refreshed with it.
Transform* Dress_Shop::player() const {
    const PlayerCamera* pc = scr_PlayerCamera.get();
    return pc ? pc->target.get() : nullptr;
}

// The button is reached through its animator, so a non-null result also means that anim_button_buy
// is set.
GameObject* Dress_Shop::buy_button() const {
    const Animator* a = anim_button_buy.get();
    return a ? a->game_object() : nullptr;
}

void Dress_Shop::Start() {
    // This has to come first: the orbit camera, and through it the player and the player's
    // components, are taken from what it fills in.
    camera_manager.Initialization(nullptr, this);
    scr_PlayerCamera = camera_manager.scr_PlayerCamera;
    if (Transform* p = player()) {
        scr_Player_body = p->game_object()->get_component<Player_body>();
        scr_ThirdPersonUserControl = p->game_object()->get_component<ThirdPersonUserControl>();
    } else {
        log_error("Dress_Shop on '{}': no player behind the orbit camera", object_name());
    }
    for (Localization_module& m : localization_modules) m.Initialization();
    for (Drees_shop_types& category : shops)
        for (Drees_shop_source& s : category.shop_sources)
            if (Text* t = s.text_name.get()) t->text = s.name;
    // Titles and keys are paired by index, and the shorter list sets the end.
    for (size_t i = 0; i < text_shop_type.size() && i < names_shop_type_key_localization.size(); ++i)
        if (Text* t = text_shop_type[i].get()) t->text = LocalizationService::get(names_shop_type_key_localization[i]);
    for (size_t i = 0; i < dress_Curtains_on.size(); ++i) {
        // Each index gets its own draw: one curtain of the pair is moved to {0, 0, 0} and the
        // other keeps its place. The loop length comes from dress_Curtains_on, hence the bound
        // check for the other list.
        const bool open = random_int(0, 2) == 1;
        const std::vector<Ref<GameObject>>& away = open ? dress_Curtains_on : dress_Curtains_off;
        if (i < away.size())
            if (GameObject* g = away[i].get()) g->transform()->set_position({0, 0, 0});
    }
}

void Dress_Shop::Update() {
    GameObject* marker = pointer_dress.get();
    const Transform* p = player();
    if (!marker || !p || shown(marker) || shown(panel_Dress.get())) return;
    // The pointer returns once the panel is closed and the player has stepped away. Squared
    // distances are compared with 1: at 0.9 units the value is 0.81 and the pointer stays hidden,
    // at 1.1 it is 1.21 and it comes back.
    if (sqr_magnitude(p->position() - marker->transform()->position()) > 1) marker->set_active(true);
}

void Dress_Shop::fade(const char* state) {
    if (UI_element* hub = camera_manager.scr_UI_element.get())
        if (Animator* a = hub->anim_image_warp.get()) a->Play(state);
}

void Dress_Shop::hide_controls(bool hide) {
    if (GameUI* ui = camera_manager.scr_GameUI.get()) ui->isHide_Controls = hide;
}

void Dress_Shop::Take_Message(std::string id_name) {
    if (id_name == "dress") fitting();
    else if (id_name == "exit") leaving();
    else log_error("Dress_Shop on '{}': no message '{}'", object_name(), id_name);
}

// The mirror, orbit camera, HUD controls, walking input and panel changed here are each restored
// in leaving(), so a further change needs its counterpart there. The orbit camera is disabled
// before the camera is moved, so that the fixed view can hold.
void Dress_Shop::fitting() {
    set_shown(mirror, true);
    if (PlayerCamera* pc = scr_PlayerCamera.get()) pc->set_enabled(false);
    put_at(camera_manager.camera.get(), pos_camera.get());
    put_at(player(), pos_player.get());
    hide_controls(true);
    fade("Locate_Disable");
    if (ThirdPersonUserControl* walk = scr_ThirdPersonUserControl.get()) {
        walk->isCanInput = false;
        if (auto* a = walk->game_object()->get_component<Animator>()) {
            // With input off, the last Forward and Turn values could otherwise linger in the
            // animator and keep the walk playing.
            a->SetFloat("Forward", 0);
            a->SetFloat("Turn", 0);
        }
        walk->Restore_fatigue_value(0);
    }
    Transform_UI(true);
    set_shown(panel_Dress, true);
}

void Dress_Shop::leaving() {
    // The panel's close button may leave from a category: what was only tried on comes off.
    if (id_change_shop != 0)
        if (Player_body* body = scr_Player_body.get()) body->Load_Clothes();
    set_shown(mirror, false);
    if (PlayerCamera* pc = scr_PlayerCamera.get()) pc->set_enabled(true);
    set_shown(panel_Dress, false);
    hide_controls(false);
    // After a purchase the player is set down at pos_player_buy behind a different fade; otherwise
    // the player stays at the fitting spot. Clearing the flag keeps this purchase from counting on
    // the next visit.
    if (isBuy_some) {
        fade("Location_very_long_disable");
        put_at(player(), pos_player_buy.get());
        isBuy_some = false;
    } else {
        fade("Locate_Disable");
    }
    Transform_UI(false);
    if (ThirdPersonUserControl* walk = scr_ThirdPersonUserControl.get()) walk->isCanInput = true;
}

// Moves the panel between this object and the HUD layer; showing and hiding it is left to the
// callers. When put_on_hud_layer reports failure, the panel's position and size are not touched.
void Dress_Shop::Transform_UI(bool isTransform_To_Canvas) {
    GameObject* panel = panel_Dress.get();
    if (!panel) {
        log_error("Dress_Shop on '{}': no panel", object_name());
        return;
    }
    if (!isTransform_To_Canvas) {
        panel->transform()->set_parent(transform(), false);
        return;
    }
    if (!put_on_hud_layer(camera_manager.scr_UI_element.get(), panel, "Dress_Shop")) return;
    panel->transform()->set_local_position({0, 0, 0});
    if (auto* rect = dynamic_cast<RectTransform*>(panel->transform())) {
        rect->set_anchored_position({0, 0});
        rect->set_size_delta({0, 0});
    }
}

// Categories count from 1 and the vector from 0, so category 4 reads shops[3]. Category 0 or an
// index outside the list gives nullptr. The pointer leads into shops, so it must not be kept
// across a resize.
Drees_shop_source* Dress_Shop::item(int category, int index) {
    if (category < 1 || static_cast<size_t>(category) > shops.size() || index < 0) return nullptr;
    std::vector<Drees_shop_source>& items = shops[static_cast<size_t>(category - 1)].shop_sources;
    return static_cast<size_t>(index) < items.size() ? &items[static_cast<size_t>(index)] : nullptr;
}

// A negative id means back: from the category list it ends the session, from a category it reloads
// the clothes and carries on as id 0 to show the list. An id without a panel leaves id_change_shop
// and the visible panel as they were.
void Dress_Shop::Button_Switch_panel(int id_button) {
    if (id_button < 0) {
        if (id_change_shop == 0) {
            Take_Message("exit");
            return;
        }
        set_shown(buy_button(), false);
        if (Player_body* body = scr_Player_body.get()) body->Load_Clothes();
        id_button = 0;
    }
    if (static_cast<size_t>(id_button) >= panels_shop_type.size() ||
        !panels_shop_type[static_cast<size_t>(id_button)]) {
        log_error("Dress_Shop on '{}': no panel {}", object_name(), id_button);
        return;
    }
    for (const Ref<GameObject>& p : panels_shop_type) set_shown(p, false);
    GameObject* panel = panels_shop_type[static_cast<size_t>(id_button)].get();
    set_shown(panel, true);
    id_change_shop = id_button;
    const std::string key = prefix(id_button);
    if (key.empty()) return;
    const Transform* holder = panel->transform();
    // Categories 1 and 5 have their items one level deeper, under the panel's first child.
    if ((id_button == 1 || id_button == 5) && holder->child_count() > 0) holder = holder->get_child(0);
    // Child position, catalogue index and owned key share one number: in category 1, child 2 goes
    // with shops[0].shop_sources[2] and "shirt2". Reordering one of them alone would mismatch
    // prices and ownership. The loop ends with whichever of children and catalogue runs out first.
    for (int i = 0; i < holder->child_count(); ++i) {
        const Drees_shop_source* s = item(id_button, i);
        if (!s) break;
        Text* label = s->text_cost.get();
        if (!label) continue;
        const bool have = owned(key + std::to_string(i));
        if (!have) label->text = to_text(s->cost) + "$";
        set_shown(label->game_object(), !have);
    }
}

// Tries an item on and prepares the buy button; this method itself writes no preference, as paying
// and storing belong to Button_buy. The choice is recorded before the lookup, so after a missing
// item Button_buy finds nothing either and refuses.
void Dress_Shop::Button_Switch_clothe(int id_button) {
    id_change_order = id_button;
    const Drees_shop_source* s = item(id_change_shop, id_button);
    if (!s) {
        log_error("Dress_Shop on '{}': no item {} in category {}", object_name(), id_button, id_change_shop);
        return;
    }
    if (Player_body* body = scr_Player_body.get()) {
        // Caps and hats share one call, told apart by 0 and 1. Category 3 passes both tests by, so
        // nothing is put on.
        if (id_change_shop == 1 || id_change_shop == 2) body->Clothe(id_change_shop, id_button);
        else if (id_change_shop == 4 || id_change_shop == 5) body->Clothe_caps(id_change_shop == 4 ? 0 : 1, id_button);
    }
    const bool have = owned(prefix(id_change_shop) + std::to_string(id_button));
    // Module 4 and sprite 1 go with an owned item, module 3 and sprite 0 with one still for sale.
    // A list that is too short leaves the previous text or icon.
    const size_t module = have ? 4 : 3;
    if (Text* t = buy_text.get(); t && module < localization_modules.size())
        t->text = localization_modules[module].name;
    const size_t sprite = have ? 1 : 0;
    if (Image* icon = buy_icon.get(); icon && sprite < buy_sprites.size()) icon->sprite = buy_sprites[sprite];
    GameObject* button = buy_button();
    if (!button) return;
    if (const Text* name = s->text_name.get()) {
        Transform* under = name->transform()->parent();
        // The button joins the chosen item's name under the same parent, which is why the label's
        // local height can be copied directly; x and z remain the button's own.
        button->transform()->set_parent(under, false);
        const Vec3 own = button->transform()->local_position();
        button->transform()->set_local_position({own.x, name->transform()->local_position().y, own.z});
    }
    // A button already on screen replays its animation to mark the new choice, since activating it
    // again would change nothing.
    if (shown(button)) anim_button_buy->Play("buy_button_anim");
    else button->set_active(true);
}

// Shirts and trousers have separate integer keys, id_body1 and id_body2, so one of each can be
// worn. Caps and hats share id_header, so one replaces the other: hat 3 stores "Hat_3".
void Dress_Shop::wear(int category, int item_number) {
    if (category == 1 || category == 2) Prefs::set_int("id_body" + std::to_string(category), item_number);
    else Prefs::set_string("id_header", (category == 4 ? "Cap_" : "Hat_") + std::to_string(item_number));
}

void Dress_Shop::Button_buy() {
    const std::string key = prefix(id_change_shop);
    const Drees_shop_source* s = item(id_change_shop, id_change_order);
    // A category without a key has nothing to wear: nothing is sold there.
    if (key.empty() || !s || s->cost < 0) {
        log_error("Dress_Shop on '{}': nothing to buy in category {} (item {})", object_name(), id_change_shop,
                  id_change_order);
        return;
    }
    const std::string owned_key = key + std::to_string(id_change_order);
    if (!owned(owned_key)) {
        const int money = Prefs::get_int("player_money");
        // The exact amount is enough: with 120 in hand, a price of 120 leaves 0. Too little money
        // returns before anything is written, so the panel and the choice stay as they are.
        if (money < s->cost) {
            if (GameObject* cam = game_object()->app().main_camera_object())
                cam->send_message("Not_enough_player_money", Arg{}, SendMode::Required);
            return;
        }
        Prefs::set_int("player_money", money - s->cost);
        Prefs::set_int(owned_key, 1);
        Prefs::set_string("id_complete_aim", "0400");
        isBuy_some = true;
        log_info("Clothes shop: {} bought for ${}", owned_key, s->cost);
    }
    wear(id_change_shop, id_change_order);
    set_shown(buy_button(), false);
    // Passing 0 instead of a negative id returns to the list without Load_Clothes, so the item
    // just worn is not reloaded. It also resets id_change_shop, which keeps leaving() from
    // reloading.
    Button_Switch_panel(0);
}

}  // namespace qn
