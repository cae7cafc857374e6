/*
 * Keeps the map legend, the map marks and the stored choices in step. One index ties them
 * together: entry i names a mark, its toggle, its icon and its Prefs key, so reordering one list
 * breaks the match. Start loads the choices into the marks, Hide refreshes the legend from them,
 * and Change and place write new ones back.
 */
#include "core/maps/Map_manager.hpp"

#include "core/maps/Radar_target.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Toggle.hpp"

namespace qn {

void Map_manager::bind(Binder<Map_manager>& b) {
    b.field("ratar_targets", &Map_manager::ratar_targets);
    b.field("toggles", &Map_manager::toggles);
    b.field("icons", &Map_manager::icons);
    b.field("localization_module", &Map_manager::localization_module);
    b.field("localization_module2", &Map_manager::localization_module2);
    b.property("temp_id_toggle", &Map_manager::temp_id_toggle);
    b.op("Hide", &Map_manager::Hide);
    b.op("Take_id_toggle", &Map_manager::Take_id_toggle);
    b.op("Change", &Map_manager::Change);
    b.op("Place_in_border", &Map_manager::Place_in_border);
    b.op("UnPlace_in_border", &Map_manager::UnPlace_in_border);
}

Radar_target* Map_manager::mark(int entry) const {
    if (entry < 0 || entry >= static_cast<int>(ratar_targets.size())) {
        log_error("Map_manager: no legend entry {} (the legend has {})", entry, ratar_targets.size());
        return nullptr;
    }
    Radar_target* m = ratar_targets[entry].get();
    // An empty entry is only a warning, unlike a bad index; callers get null in both cases and
    // return.
    if (!m) log_warning("Map_manager: legend entry {} has no map mark; it is skipped", entry);
    return m;
}

void Map_manager::set_toggle(int entry, bool on) const {
    // Toggles are set without notifying, so an update from code does not run the toggle's change
    // handler.
    if (entry >= 0 && entry < static_cast<int>(toggles.size()))
        if (Toggle* t = toggles[entry].get()) t->set_is_on_without_notify(on);
}

void Map_manager::Start() {
    // The statuses must be loaded before Hide(true), which copies them to the toggles.
    for (int i = 0; i < static_cast<int>(ratar_targets.size()); ++i)
        if (Radar_target* m = ratar_targets[i].get()) m->map_status = Prefs::get_int(status_key(i));
    Hide(true);
    // The second call leaves the marks in their Hide(false) state, while the icons and toggles
    // filled by the first one stay.
    Hide(false);
    for (Localization_module& m : localization_module) m.Initialization();
    localization_module2.Initialization();
}

void Map_manager::Hide(bool isHide) {
    const int n = static_cast<int>(ratar_targets.size());
    if (isHide)
        for (int i = 0; i < n; ++i) {
            Radar_target* m = ratar_targets[i].get();
            if (!m) continue;
            // The icon list may be shorter than the mark list; entries beyond its end get no
            // picture.
            if (i < static_cast<int>(icons.size()))
                if (Image* icon = icons[i].get()) icon->sprite = m->radar_source.sprite;
            set_toggle(i, m->map_status == 1);
        }
    for (int i = 0; i < n; ++i)
        if (Radar_target* m = ratar_targets[i].get()) m->Hide(isHide);
}

void Map_manager::Change(bool isTrue) {
    // Works on the entry held in temp_id_toggle, which therefore has to be chosen before this
    // call.
    Radar_target* m = mark(temp_id_toggle);
    if (!m) return;
    m->map_status = isTrue ? 1 : 0;
    Prefs::set_int(status_key(temp_id_toggle), m->map_status);
    m->Hide(true);
    set_toggle(temp_id_toggle, isTrue);
}

void Map_manager::place(int id_element, bool tracked) {
    Radar_target* m = mark(id_element);
    if (!m) return;
    m->Hide(false);
    // Unlike Change, this also sets the mark's border flag, and it calls the mark's Hide with
    // false, not true.
    m->radar_source.set_IsInBorder(tracked);
    set_toggle(id_element, tracked);
    m->map_status = tracked ? 1 : 0;
    Prefs::set_int(status_key(id_element), m->map_status);
}

void Map_manager::Place_in_border(int id_element) { place(id_element, true); }

void Map_manager::UnPlace_in_border(int id_element) { place(id_element, false); }

}  // namespace qn
