/*
 * Deactivates its own object on enabling if pprefs_key reads as 0; an item gained later shows once
 * the object is activated again.
 */
#include "city/services/Dress_item.hpp"

#include "platform/prefs/Prefs.hpp"

namespace qn {

void Dress_item::bind(Binder<Dress_item>& b) {
    b.field("localization_module", &Dress_item::localization_module);
    b.field("pprefs_key", &Dress_item::pprefs_key);
}

void Dress_item::OnEnable() {
    if (Prefs::get_int(pprefs_key) == 0) game_object()->set_active(false);
}

void Dress_item::Start() { localization_module.Initialization(); }

}  // namespace qn
