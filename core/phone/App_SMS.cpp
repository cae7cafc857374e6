/*
 * Keeps each message's state in preferences and mirrors it in the scene. Initialization copies the
 * component's two lists into static ones, and the static operations work on those copies, while
 * OnEnable walks the component's own list. Delivery saves state 1 and lights the badges; the next
 * OnEnable shows the message as new and saves 2.
 */
#include "core/phone/App_SMS.hpp"

#include "core/phone/SMS.hpp"
#include "core/shared/Shown.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Image.hpp"

namespace qn {

void App_SMS::bind(Binder<App_SMS>& b) {
    b.field("sms", &App_SMS::sms);
    b.field("go_new_sms_ident", &App_SMS::go_new_sms_ident);
    b.field("isInitialize", &App_SMS::isInitialize);
    b.op("Initialization", &App_SMS::Initialization);
    b.shared("s_sms", &s_sms);
    b.shared("s_go_new_sms_ident", &s_go_new_sms_ident);
    b.op("Active_SMS", &App_SMS::Active_SMS);
    b.op("Deactive_SMS", &App_SMS::Deactive_SMS);
    b.op("Check_sms_status", &App_SMS::Check_sms_status);
    // The static lists outlive the component that filled them. Once emptied, entry() refuses every
    // id until Initialization runs again.
    b.static_reset([] {
        s_sms.clear();
        s_go_new_sms_ident.clear();
    });
}

void App_SMS::Initialization() {
    s_sms = sms;
    s_go_new_sms_ident = go_new_sms_ident;
    isInitialize = true;
}

void App_SMS::Awake() {
    // Initialization is also a bound operation, so it may have run before Awake; the flag prevents
    // a second copy.
    if (!isInitialize) Initialization();
}

SMS* App_SMS::entry(int id_sms, const char* what) {
    // The negative test comes before the cast, which would turn -1 into a huge index. With 5
    // entries, ids 0 to 4 pass.
    if (id_sms < 0 || static_cast<size_t>(id_sms) >= s_sms.size()) {
        log_warning("Messages: {} of message {}, which the list ({} entries) does not have; skipped", what, id_sms,
                    s_sms.size());
        return nullptr;
    }
    SMS* m = s_sms[static_cast<size_t>(id_sms)].get();
    if (!m) log_warning("Messages: {} of message {}, whose entry is gone; skipped", what, id_sms);
    return m;
}

void App_SMS::show_badges(bool on) {
    for (Ref<GameObject>& b : s_go_new_sms_ident) set_shown(b.get(), on);
}

void App_SMS::Active_SMS(int id_sms) {
    SMS* m = entry(id_sms, "delivery");
    if (!m) return;
    set_shown(m->game_object(), true);
    // Delivering a message that was already read makes it new again.
    Prefs::set_int(m->pprefs_key, kNew);
    show_badges(true);
    log_info("Messages: message {} delivered", id_sms);
}

void App_SMS::Deactive_SMS(int id_sms) {
    SMS* m = entry(id_sms, "withdrawal");
    if (!m) return;
    set_shown(m->game_object(), false);
    Prefs::set_int(m->pprefs_key, kNotReceived);
    show_badges(false);
}

int App_SMS::Check_sms_status(int id_sms) {
    SMS* m = entry(id_sms, "the state");
    return m ? Prefs::get_int(m->pprefs_key) : kNotReceived;
}

void App_SMS::OnEnable() {
    for (size_t i = 0; i < sms.size(); ++i) {
        SMS* m = sms[i].get();
        if (!m) continue;
        GameObject* mark = m->image_new ? m->image_new->game_object() : nullptr;
        switch (const int state = Prefs::get_int(m->pprefs_key)) {
            case kNew:
                set_shown(m->game_object(), true);
                set_shown(mark, true);
                // Saved as read while its mark still shows: state 1 shows the mark during this
                // opening, and the next one finds 2 and hides it.
                Prefs::set_int(m->pprefs_key, kRead);
                log_info("Messages: message {} read", i);
                break;
            case kRead:
                set_shown(m->game_object(), true);
                set_shown(mark, false);
                break;
            case kNotReceived:
            case kDone:
                set_shown(m->game_object(), false);
                break;
            default:
                log_warning("Messages: message {} has the saved state {}, which is none of 0 to 3; left as it is", i,
                            state);
                break;
        }
    }
    show_badges(false);
}

}  // namespace qn
