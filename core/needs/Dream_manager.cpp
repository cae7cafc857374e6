/*
 * Walks a chain of money goals, keeping the current index in Prefs under "id_dream".
 * Initialization must run first, since it loads that index and the owner through which the mood
 * and the hub are reached. Tick then compares the stored money with the current goal's cost and
 * calls Switch_money_dream, which advances the index, congratulates and redraws through
 * show_current. The money itself is only read, never spent.
 */
#include "core/needs/Dream_manager.hpp"

#include "core/aims/Objectives_manager.hpp"
#include "core/hub/UI_element.hpp"
#include "core/shared/Shown.hpp"
#include "platform/engine/App.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void Dream_manager::bind(RecordBinder<Dream_manager>& b) {
    b.op("Switch_money_dream", &Dream_manager::Switch_money_dream);
    b.field("cur_id_dream", &Dream_manager::cur_id_dream);
    b.field("image_dream", &Dream_manager::image_dream);
    b.field("text_description", &Dream_manager::text_description);
    b.field("dreams", &Dream_manager::dreams);
    b.field("scr_base_Objectives_manager", &Dream_manager::scr_base_Objectives_manager);
}

namespace {

// Climbs `levels` parents from the component's own object; gives null when the hierarchy ends
// sooner.
GameObject* ancestor(Component* c, int levels) {
    if (!c) return nullptr;
    Transform* t = c->transform();
    for (int i = 0; i < levels && t; ++i) t = t->parent();
    return t ? t->game_object() : nullptr;
}

}  // namespace

void Dream_manager::Initialization(Objectives_manager* owner) {
    scr_base_Objectives_manager = owner;
    cur_id_dream = Prefs::get_int("id_dream");
    // Only a negative index is reset. One at or past the end is kept, as it marks a finished
    // chain.
    if (cur_id_dream < 0) {
        log_warning("Dreams: the saved goal index {} is negative; the chain starts again at 0", cur_id_dream);
        cur_id_dream = 0;
        Prefs::set_int("id_dream", 0);
    }
    show_current();
}

void Dream_manager::show_current() {
    // Past the end the containers are hidden, not just the widgets: two levels above the text and
    // one above the picture. The indexing below relies on the index not being negative, which
    // Initialization ensures.
    if (cur_id_dream >= static_cast<int>(dreams.size())) {
        set_shown(ancestor(text_description.get(), 2), false);
        set_shown(ancestor(image_dream.get(), 1), false);
        return;
    }
    const Dream& d = dreams[static_cast<size_t>(cur_id_dream)];
    if (Text* t = text_description.get()) {
        t->text = LocalizationService::get(d.localization.key_localization);
        // A cost of 500 is appended as " 500$"; a goal without a positive cost shows its caption
        // alone.
        if (d.cost > 0) t->text += " " + std::to_string(d.cost) + "$";
    }
    if (Image* i = image_dream.get()) i->sprite = d.sprite;
}

void Dream_manager::Tick() {
    if (cur_id_dream < 0 || cur_id_dream >= static_cast<int>(dreams.size())) return;
    // One call passes one goal at most. With costs 100 and 300 and 350 in hand, two ticks are
    // needed.
    if (Prefs::get_int("player_money") >= dreams[static_cast<size_t>(cur_id_dream)].cost) Switch_money_dream();
}

void Dream_manager::Switch_money_dream() {
    const int reached = cur_id_dream;
    cur_id_dream += 1;
    Prefs::set_int("id_dream", cur_id_dream);
    log_info("Dreams: goal {} reached", reached);
    // The last goal of the chain is reached without a congratulation.
    if (cur_id_dream < static_cast<int>(dreams.size())) {
        UI_element* hub = nullptr;
        if (Objectives_manager* owner = scr_base_Objectives_manager.get()) {
            // The mood jumps straight to full here, without the gradual rise; reaching the last
            // goal skips this too.
            owner->needs.amount_mood = 1;
            if (GameObject* cam = owner->game_object()->app().main_camera_object()) hub = cam->get_component<UI_element>();
        }
        if (hub) {
            hub->driving_licence_sources.name_buy_building = LocalizationService::get("dream_congratulation");
            // The picture comes from `reached`, because cur_id_dream already points at the
            // following goal.
            if (reached >= 0 && reached < static_cast<int>(dreams.size()))
                hub->driving_licence_sources.sprite_buy_building = dreams[static_cast<size_t>(reached)].sprite;
            hub->Congratulation(6, 0, 0);
        } else {
            log_warning("Dreams: no hub on the main camera; the goal's congratulation is not shown");
        }
    }
    show_current();
}

}  // namespace qn
