/*
 * Prepares a new game's stored settings, shows the menu in the stored language and routes its
 * buttons. Start keeps a fixed order: the defaults come first, because they may set the language
 * in which the texts are then looked up, and the ad request goes into a routine that waits.
 * Button_enter either loads the city or switches between the icon and options panels.
 */
#include "core/launch/Main_Menu.hpp"

#include "core/ads/MobileAdsScr.hpp"
#include "platform/input/Application.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/scene/SceneManager.hpp"

namespace qn {

void Main_Menu::bind(Binder<Main_Menu>& b) {
    b.field("anim_start", &Main_Menu::anim_start);
    b.field("panel_icons", &Main_Menu::panel_icons);
    b.field("panel_options", &Main_Menu::panel_options);
    b.field("localization_modules", &Main_Menu::localization_modules);
    b.op("Button_enter", &Main_Menu::Button_enter);
}

void Main_Menu::write_first_start_defaults() {
    if (Prefs::get_int("First_start") != 0) return;
    // Other system languages write nothing here.
    if (Application::system_language_name() == "Russian") Prefs::set_int("language", 1);
    Prefs::set_int("option_sound", 1);
    Prefs::set_int("option_traf_dencity", 13);
    Prefs::set_float("Muscles", 0.2f);
    Prefs::set_float("Fat", 0.7f);
    Prefs::set_int("pant0", 1);
    Prefs::set_int("shirt0", 1);
    Prefs::set_float("amount_hungry", random_float(0.8f, 0.96f));
    Prefs::set_float("amount_energy", random_float(0.98f, 1.0f));
    Prefs::set_float("amount_mood", random_float(0.5f, 0.82f));
    Prefs::set_int("player_money", 200);
    Prefs::set_float("time_world_h", 7);
    Prefs::set_int("map_status_0", 1);
    // Closes the guard at the top: later starts return early, so stored progress such as the money
    // is not put back to 200.
    Prefs::set_int("First_start", 1);
    Prefs::set_int("buy_car_12", 1);
    log_info("Menu: new game, first-start defaults written");
}

void Main_Menu::Start() {
    write_first_start_defaults();
    // The language is set in the shared service, so one module's call is enough, but it must
    // precede the lookups below.
    if (!localization_modules.empty()) localization_modules[0].Load_language();
    for (Localization_module& m : localization_modules) m.Initialization();
    start_routine(request_ads_later());
}

Routine Main_Menu::request_ads_later() {
    co_await wait_seconds(1);
    if (MobileAdsScr* ads = MobileAdsScr::current("Menu")) ads->RequestInterstitial();
}

void Main_Menu::Button_enter(int id_button) {
    if (id_button == -1) {
        if (Prefs::get_int("First_start") == 1) {
            if (MobileAdsScr* ads = MobileAdsScr::current("Menu")) ads->ShowInterstitial();
        }
        log_info("Menu: entering the city");
        SceneManager::load_scene(1);
        return;
    }
    // Once the start animation is enabled, ids 0 and 1 do nothing; -1 is handled above, so the
    // city can still be entered.
    if (anim_start && anim_start->enabled()) return;
    if (id_button == 0) {
        if (panel_icons && panel_icons->active_self()) {
            if (anim_start) anim_start->set_enabled(true);
        } else {
            if (panel_options) panel_options->set_active(false);
            if (panel_icons) panel_icons->set_active(true);
        }
    } else if (id_button == 1) {
        if (panel_options) panel_options->set_active(true);
        if (panel_icons) panel_icons->set_active(false);
    }
}

}  // namespace qn
