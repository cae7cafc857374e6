/*
 * Start fetches the translated words, builds the income captions and initialises the localization
 * entries; show_states then reads each building's flag from Prefs and recolours its row. OnEnable
 * repeats show_states, so a purchase made while the panel was closed appears at the next opening.
 * Chose_build stores the picked index in choice and opens the choice panel, and Enable_in_minimap
 * later uses that index and closes it. The lists are parallel by building, with
 * localization_manager setting how many rows there are.
 */
#include "city/property/Progr_static_buildings.hpp"

#include "core/maps/Map_manager.hpp"
#include "core/shared/Shown.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

namespace {

template <class T>
T* at(const std::vector<Ref<T>>& v, size_t i) {
    // The parallel lists may be shorter than localization_manager; a missing or empty entry gives
    // null and the caller skips that widget.
    return i < v.size() ? v[i].get() : nullptr;
}

Text* first_target(const Localization_module& m) { return m.text_target.empty() ? nullptr : m.text_target[0].get(); }

}  // namespace

void Progr_static_buildings::bind(Binder<Progr_static_buildings>& b) {
    b.field("checks", &Progr_static_buildings::checks);
    b.field("icons", &Progr_static_buildings::icons);
    b.field("image_bg", &Progr_static_buildings::image_bg);
    b.field("colors", &Progr_static_buildings::colors);
    b.field("sprites", &Progr_static_buildings::sprites);
    b.field("image_icon_question", &Progr_static_buildings::image_icon_question);
    b.field("text_icon_question", &Progr_static_buildings::text_icon_question);
    b.field("text_your_buildings", &Progr_static_buildings::text_your_buildings);
    b.field("get_money", &Progr_static_buildings::get_money);
    b.field("id_in_map", &Progr_static_buildings::id_in_map);
    b.field("localization_manager", &Progr_static_buildings::localization_manager);
    b.field("localization_module", &Progr_static_buildings::localization_module);
    b.field("pprefs_keys", &Progr_static_buildings::pprefs_keys);
    b.field("scr_Map_manager", &Progr_static_buildings::scr_Map_manager);
    b.field("panel_choise", &Progr_static_buildings::panel_choise);
    b.property("prefs_state", &Progr_static_buildings::prefs_state);
    b.property("choice", &Progr_static_buildings::choice);
    b.op("Chose_build", &Progr_static_buildings::Chose_build);
    b.op("Enable_in_minimap", &Progr_static_buildings::Enable_in_minimap);
}

Color Progr_static_buildings::color(size_t i) const { return i < colors.size() ? colors[i] : Color::white(); }

void Progr_static_buildings::Start() {
    // A filled name_get_money shows that the texts were already built, so a second Start does
    // nothing.
    if (!name_get_money.empty()) return;
    name_get_money = LocalizationService::get("You_get_money");
    name_day = LocalizationService::get("Day");
    name_your_buildings = LocalizationService::get("Your_buildings");
    if (Text* t = text_your_buildings.get()) t->text = name_your_buildings;
    for (size_t i = 0; i < localization_manager.size(); ++i) {
        Localization_manager& m = localization_manager[i];
        if (m.translates.size() > 1) {
            const int income = i < get_money.size() ? get_money[i] : 0;
            // The caption must be written before Initialization() runs on the same entry. An
            // income of 500 gives the translated words followed by \"500/\" and the word for day;
            // a building with no income listed shows 0.
            m.translates[1].name = name_get_money + " " + std::to_string(income) + "/" + name_day;
        }
        m.Initialization();
    }
    for (Localization_module& m : localization_module) m.Initialization();
    show_states();
}

void Progr_static_buildings::OnEnable() { show_states(); }

void Progr_static_buildings::show_states() {
    for (size_t i = 0; i < localization_manager.size(); ++i) {
        const std::string key = i < pprefs_keys.size() ? pprefs_keys[i] : std::string();
        prefs_state = Prefs::get_int(key);
        // The value indexes the colours below, so anything but 0 or 1 is replaced. The stored flag
        // is not rewritten, and the error is logged again at each refresh.
        if (prefs_state != 0 && prefs_state != 1) {
            log_error("Progr_static_buildings: \"{}\" holds {}, neither 0 nor 1; the building shows as owned", key,
                      prefs_state);
            prefs_state = 1;
        }
        // colors holds three pairs: 0 and 1 for the icon, 2 and 3 for the texts, 4 and 5 for the
        // background. An owned building (1) therefore takes colours 1, 3 and 5; color() gives
        // white for an index past the end.
        const size_t s = static_cast<size_t>(prefs_state);
        if (Image* icon = at(icons, i)) icon->color = color(s);
        const Localization_manager& m = localization_manager[i];
        for (size_t k = 0; k < 2 && k < m.translates.size(); ++k)
            if (Text* t = first_target(m.translates[k])) t->color = color(s + 2);
        // The check mark and the label are opposites: the check shows for an owned building, the
        // label from the first localization module for one not owned.
        set_shown(at(checks, i), s != 0);
        if (!localization_module.empty())
            if (Text* label = at(localization_module[0].text_target, i)) set_shown(label->game_object(), s == 0);
        if (Image* bg = at(image_bg, i)) bg->color = color(s + 4);
    }
}

void Progr_static_buildings::OnDisable() { set_shown(panel_choise, false); }

void Progr_static_buildings::Chose_build(int id_button) {
    if (id_button < 0 || id_button >= static_cast<int>(localization_manager.size())) {
        log_error("Progr_static_buildings: no building {} on the panel", id_button);
        return;
    }
    choice = id_button;
    set_shown(panel_choise, true);
    const size_t i = static_cast<size_t>(id_button);
    // Without a sprite for this building the picture is emptied, so the one of the previous choice
    // does not stay on.
    if (Image* pic = image_icon_question.get()) pic->sprite = i < sprites.size() ? sprites[i] : Ref<Sprite>();
    if (Text* t = text_icon_question.get(); t && !localization_manager[i].translates.empty())
        t->text = localization_manager[i].translates[0].name;
}

void Progr_static_buildings::Enable_in_minimap(bool isActive) {
    // Should choice ever be negative, the cast makes it a huge number that fails the size test,
    // and the map is left alone.
    const size_t i = static_cast<size_t>(choice);
    if (Map_manager* map = scr_Map_manager.get(); map && i < id_in_map.size()) {
        if (isActive) map->Place_in_border(id_in_map[i]);
        else map->UnPlace_in_border(id_in_map[i]);
    }
    // The panel closes for both answers, and also when the map or the building's id is missing.
    set_shown(panel_choise, false);
}

}  // namespace qn
