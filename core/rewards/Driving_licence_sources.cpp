/*
 * Tracks how far each licence has got, as a number kept both in licence_state and in Prefs, and
 * shows or hides the licence's two interface elements. Start_driving_licences has to run first: it
 * sizes licence_state and loads it, and until then set_state ignores every index. Changing a state
 * does not alter what is visible; that is left to Show_licence.
 */
#include "core/rewards/Driving_licence_sources.hpp"

#include "core/shared/Shown.hpp"
#include "platform/anim/Animator.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void Driving_licence_sources::bind(RecordBinder<Driving_licence_sources>& b) {
    b.op("Start_driving_licences", &Driving_licence_sources::Start_driving_licences);
    b.field("my_licences", &Driving_licence_sources::my_licences);
    b.field("cong_licences", &Driving_licence_sources::cong_licences);
    b.field("my_name", &Driving_licence_sources::my_name);
    b.field("my_first_name", &Driving_licence_sources::my_first_name);
    b.field("image_icon", &Driving_licence_sources::image_icon);
    b.field("anim_driving_licence_cong", &Driving_licence_sources::anim_driving_licence_cong);
    b.field("text_congratulation", &Driving_licence_sources::text_congratulation);
    b.field("text_cong_des", &Driving_licence_sources::text_cong_des);
    b.field("text_money", &Driving_licence_sources::text_money);
    b.field("text_cong_ok", &Driving_licence_sources::text_cong_ok);
    b.field("image_cong_money", &Driving_licence_sources::image_cong_money);
    b.field("image_cong_work", &Driving_licence_sources::image_cong_work);
    b.field("image_plus", &Driving_licence_sources::image_plus);
    b.field("image_arrow", &Driving_licence_sources::image_arrow);
    b.field("image_licence", &Driving_licence_sources::image_licence);
    b.field("image_buy_building", &Driving_licence_sources::image_buy_building);
    b.field("image_dream", &Driving_licence_sources::image_dream);
    b.field("sprite_buy_building", &Driving_licence_sources::sprite_buy_building);
    b.field("name_buy_building", &Driving_licence_sources::name_buy_building);
}

void Driving_licence_sources::Start_driving_licences() {
    // The number of licences comes from cong_licences alone. Running this again discards the
    // values in memory and reloads them from Prefs.
    licence_state.assign(cong_licences.size(), 0);
    // A shorter my_licences does not stop the loading. With 3 texts for 4 licences, the last one
    // still gets its state, and only its missing text is skipped.
    if (my_licences.size() < cong_licences.size())
        log_warning("Licences: the phone's card has {} licence texts for {} licences; the missing ones are skipped",
                    my_licences.size(), cong_licences.size());
    for (size_t i = 0; i < licence_state.size(); ++i) {
        int v = Prefs::get_int(licence_key(i));
        // Values outside 0 to kOwned, such as -1, become 0. The correction is saved as well, so
        // the same warning does not return at the next start.
        if (v < 0 || v > kOwned) {
            log_warning("Licences: the saved state {} of licence {} is not 0 to 3; it is taken as not paid", v, i);
            v = 0;
            Prefs::set_int(licence_key(i), 0);
        }
        // A licence saved as passed is promoted to owned on loading, in memory and in Prefs alike,
        // so kPassed does not survive a restart.
        if (v == kPassed) {
            v = kOwned;
            Prefs::set_int(licence_key(i), kOwned);
        }
        // Stored after both corrections, so the memory copy matches what Prefs holds.
        licence_state[i] = v;
        // Loading only hides elements. An owned licence keeps whatever visibility it already had.
        if (v < kPassed) Show_licence(i, false);
    }
}

// Pass v between 0 and kOwned: it is stored as given, and an outside value would be reset to 0 at
// the next load.
void Driving_licence_sources::set_state(size_t i, int v) {
    if (i >= licence_state.size()) return;
    licence_state[i] = v;
    Prefs::set_int(licence_key(i), v);
}

void Driving_licence_sources::Show_licence(size_t i, bool on) {
    // Each list is checked against its own length, since the two may differ.
    if (i < cong_licences.size()) set_shown(cong_licences[i], on);
    if (i < my_licences.size()) set_shown(my_licences[i], on);
}

}  // namespace qn
