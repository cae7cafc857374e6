/*
 * Sells a building to the player and buys it back. The state, 0 for sale or 1 owned, drives
 * everything: it selects the sign's sprite and price, decides what walking in does, and is saved
 * at each change. Start restores it, Enter_point turns 0 into 1 for money or opens the sale panel,
 * and Button_action turns 1 back into 0. Each change then refreshes the sign and switches the
 * building's objects.
 */
#include "core/purchase/Pointer_Buy_room.hpp"

#include "core/hub/UI_element.hpp"
#include "core/maps/Radar_target.hpp"
#include "core/shared/Shown.hpp"
#include "platform/engine/App.hpp"
#include "platform/log/Log.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/MeshRenderer.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/RectTransform.hpp"
#include "platform/ui/Text.hpp"

#include <climits>

namespace qn {

void Pointer_Buy_room::bind(Binder<Pointer_Buy_room>& b) {
    b.field("costs", &Pointer_Buy_room::costs);
    b.field("reaction_tag", &Pointer_Buy_room::reaction_tag);
    b.field("pprefs_key", &Pointer_Buy_room::pprefs_key);
    b.field("m_render", &Pointer_Buy_room::m_render);
    b.field("sprites", &Pointer_Buy_room::sprites);
    b.field("image_buy", &Pointer_Buy_room::image_buy);
    b.field("text_buy", &Pointer_Buy_room::text_buy);
    b.field("panel_sale", &Pointer_Buy_room::panel_sale);
    b.field("sprite_this_build", &Pointer_Buy_room::sprite_this_build);
    b.field("image_icon_sale", &Pointer_Buy_room::image_icon_sale);
    b.field("localization_module", &Pointer_Buy_room::localization_module);
    b.field("Enable_objects", &Pointer_Buy_room::Enable_objects);
    b.field("scr_Radar_target", &Pointer_Buy_room::scr_Radar_target);
    b.property("state", &Pointer_Buy_room::state);
    b.op("EnDis_objects", &Pointer_Buy_room::EnDis_objects);
    b.op("Button_action", &Pointer_Buy_room::Button_action);
    b.op("Enter_point", &Pointer_Buy_room::Enter_point);
}

// Returns -1 for an unusable price, which callers must test before touching money. A price of 0 is
// valid.
int Pointer_Buy_room::cost(int entry) const {
    // A missing or negative price would give the building away or pay the player for it.
    if (entry < 0 || entry >= static_cast<int>(costs.size()) || costs[entry] < 0) {
        log_error("Pointer_Buy_room {}: no valid price {} in costs; the point does nothing", object_name(), entry);
        return -1;
    }
    return costs[entry];
}

// The state doubles as the index: for sale shows sprite 0 and the purchase price, owned shows
// sprite 1 and the sale price. An invalid price leaves the text blank, and a missing sprite leaves
// the old picture.
void Pointer_Buy_room::show_sign() {
    if (state < static_cast<int>(sprites.size()))
        if (Image* sign = image_buy.get()) sign->sprite = sprites[state];
    if (Text* price = text_buy.get()) {
        const int c = cost(state);
        price->text = c >= 0 ? "$" + std::to_string(c) : "";
    }
}

std::string Pointer_Buy_room::building_name() const {
    return localization_module.size() > 1 ? localization_module[1].name : object_name();
}

void Pointer_Buy_room::Start() {
    const int stored = Prefs::get_int(pprefs_key);
    // Any stored value other than 1 becomes 0, which keeps the state usable as an index into costs
    // and sprites.
    state = stored == 1 ? 1 : 0;
    if (stored != 0 && stored != 1)
        log_error("Pointer_Buy_room: the stored state {} under \"{}\" is neither 0 nor 1; the building counts as "
                  "for sale",
                  stored, pprefs_key);
    show_sign();
    if (Image* pic = image_icon_sale.get()) pic->sprite = sprite_this_build;
    for (Localization_module& m : localization_module) m.Initialization();
    if (localization_module.size() > 1 && !localization_module[1].text_target.empty())
        if (Text* t = localization_module[1].text_target[0].get()) {
            // The sale price is shown here even while the building is still for sale; an invalid
            // one reads as $0.
            const int sale = cost(1);
            t->text = localization_module[1].name + " ($" + std::to_string(sale < 0 ? 0 : sale) + ")";
        }
    EnDis_objects(state != 0);
}

// Switching off also puts the building back on the map: its radar mark is set up and the legend
// entry saved as 1. Switching on leaves the mark as it is.
void Pointer_Buy_room::EnDis_objects(bool isEnable) {
    if (!isEnable)
        if (Radar_target* mark = scr_Radar_target.get()) {
            mark->Hide(false);
            mark->radar_source.set_IsInBorder(true);
            mark->map_status = 1;
            Prefs::set_int(kLegendKey, 1);
        }
    for (Ref<GameObject>& o : Enable_objects) set_shown(o, isEnable);
}

void Pointer_Buy_room::OnTriggerEnter(Collider* other) {
    if (!other || !other->game_object()->compare_tag(reaction_tag)) return;
    Enter_point();
}

void Pointer_Buy_room::Enter_point() {
    if (state != 0) {
        Transform* panel = panel_sale.get();
        if (!panel) {
            log_error("Pointer_Buy_room {}: no sale panel", object_name());
            return;
        }
        auto* hub = game_object()->app().find_object_of_type<UI_element>();
        Transform* layer = hub && hub->text_player_money ? hub->text_player_money->transform()->parent() : nullptr;
        // Moves the panel beside the hub's money text, so that it is laid out with the hub's
        // interface; Button_action takes it back. The local placement below is reset because the
        // panel arrives from under another parent.
        if (layer) panel->set_parent(layer, false);
        if (auto* rect = dynamic_cast<RectTransform*>(panel)) {
            rect->set_size_delta({0, 0});
            rect->set_anchored_position({0, 0});
        }
        panel->set_local_rotation(identity_quat());
        panel->set_local_scale({1.015f, 1.015f, 1});
        panel->game_object()->set_active(true);
        return;
    }
    const int price = cost(0);
    if (price < 0) return;
    const int money = Prefs::get_int("player_money");
    // Exact money is enough: 500 against a price of 500 buys and leaves 0. With less, the camera
    // object is told and nothing is changed.
    if (money < price) {
        if (GameObject* cam = game_object()->app().main_camera_object())
            cam->send_message("Not_enough_player_money", Arg{}, SendMode::Required);
        return;
    }
    Prefs::set_int("player_money", money - price);
    // Hidden on purchase and shown again by OnTriggerExit, once something leaves the trigger.
    if (MeshRenderer* r = m_render.get()) r->game_object()->set_active(false);
    state = 1;
    Prefs::set_int(pprefs_key, 1);
    show_sign();
    log_info("Purchase: {} bought for ${}", building_name(), price);
    if (auto* hub = game_object()->app().find_object_of_type<UI_element>()) {
        // Name and picture are filled in before Congratulation is called, so they are in place
        // when it runs.
        hub->driving_licence_sources.name_buy_building = building_name();
        hub->driving_licence_sources.sprite_buy_building = sprite_this_build;
        hub->Congratulation(5, 0, 0);
    }
    EnDis_objects(true);
}

// Does not check what left the trigger, so any collider brings the renderer's object back.
void Pointer_Buy_room::OnTriggerExit(Collider*) {
    if (MeshRenderer* r = m_render.get())
        if (!r->game_object()->active_self()) r->game_object()->set_active(true);
}

// Button 1 sells; every id, including 1, closes the panel. The state test keeps a second press
// from paying twice, since the first has already set it to 0.
void Pointer_Buy_room::Button_action(int id_button) {
    if (id_button == 1 && state != 0) {
        const int sale = cost(1);
        if (sale >= 0) {
            // Added in 64 bits and capped: 2147483000 plus 1000 would pass INT_MAX, so the player
            // gets 2147483647 instead of a negative balance.
            const long long sum = static_cast<long long>(Prefs::get_int("player_money")) + sale;
            Prefs::set_int("player_money", sum > INT_MAX ? INT_MAX : static_cast<int>(sum));
            state = 0;
            Prefs::set_int(pprefs_key, 0);
            show_sign();
            log_info("Purchase: {} sold for ${}", building_name(), sale);
            EnDis_objects(false);
        }
    }
    if (Transform* panel = panel_sale.get()) {
        panel->game_object()->set_active(false);
        // Returned under this point, so that the panel does not stay among the hub's elements
        // after closing.
        panel->set_parent(transform(), false);
    }
}

}  // namespace qn
