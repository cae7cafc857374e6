/*
 * Fills a message's two texts from localization keys once at Start, and saves state changes made
 * from outside the messages app.
 */
#include "core/phone/SMS.hpp"

#include "platform/localization/LocalizationService.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void SMS::bind(Binder<SMS>& b) {
    b.field("key_loc_sender", &SMS::key_loc_sender);
    b.field("key_loc_sms", &SMS::key_loc_sms);
    b.field("text_sender", &SMS::text_sender);
    b.field("text_sms", &SMS::text_sms);
    b.field("image_new", &SMS::image_new);
    b.field("pprefs_key", &SMS::pprefs_key);
    b.op("Save_state", &SMS::Save_state);
}

void SMS::Start() {
    if (Text* t = text_sender.get()) t->text = LocalizationService::get(key_loc_sender);
    if (Text* t = text_sms.get()) t->text = LocalizationService::get(key_loc_sms);
}

// Saving and showing go together: 1 or 2 activates the object, while 0, 3 or any other value
// deactivates it.
void SMS::Save_state(int state) {
    Prefs::set_int(pprefs_key, state);
    game_object()->set_active(state == 1 || state == 2);
}

}  // namespace qn
