/*
 * Shows the stored settings on the panel's widgets and writes the player's changes back to Prefs.
 * Start and OnEnable fill the widgets, and each handler stores its own setting. Language and frame
 * rate also take effect at once, whereas the sound and density handlers only store their value
 * and, for sound, redraw the icon.
 */
#include "core/launch/Options.hpp"

#include "core/launch/Main_Menu.hpp"
#include "platform/engine/App.hpp"
#include "platform/input/Application.hpp"
#include "platform/math/Math.hpp"
#include "platform/prefs/Prefs.hpp"

namespace qn {

void Options::bind(Binder<Options>& b) {
    b.field("image_sound", &Options::image_sound);
    b.field("panel_image_sound", &Options::panel_image_sound);
    b.field("text_id_language", &Options::text_id_language);
    b.field("slider_traffic_dencity", &Options::slider_traffic_dencity);
    b.field("localization_modules", &Options::localization_modules);
    b.field("inputFps", &Options::inputFps);
    b.op("Button_language", &Options::Button_language);
    b.op("Button_Sounds", &Options::Button_Sounds);
    b.op("Button_Trafic_dencity", &Options::Button_Trafic_dencity);
    b.op("ButtonOnChangeFPS", &Options::ButtonOnChangeFPS);
}

void Options::show_sound() {
    const bool on = Prefs::get_int("option_sound") != 0;
    if (image_sound) image_sound->color = Color{0, 0, 0, on ? 1.0f : 0.3f};
    if (panel_image_sound) panel_image_sound->set_active(!on);
}

void Options::Start() {
    for (Localization_module& m : localization_modules) m.Initialization();
    show_sound();
    if (text_id_language && !localization_modules.empty()) text_id_language->text = localization_modules[0].name;
    // Maps a stored 5 to 40 onto the slider's 0 to 1, so 13 gives 8 / 35, about 0.23; values
    // outside that range are clamped to an end.
    if (slider_traffic_dencity)
        slider_traffic_dencity->set_value_without_notify(clamp01((Prefs::get_int("option_traf_dencity") - 5) / 35.0f));
}

void Options::OnEnable() {
    if (Prefs::get_int("TargetFPS_FirstStart") == 0) {
        Prefs::set_int("TargetFPS_FirstStart", 1);
        Prefs::set_int("TargetFPS", 60);
    }
    if (InputField* f = inputFps.get()) {
        const int fps = Prefs::get_int("TargetFPS");
        // A stored 0 is not shown as such: the field then displays the application's current
        // target rate.
        f->set_text_without_notify(std::to_string(fps != 0 ? fps : Application::target_frame_rate()));
    }
}

void Options::Button_language() {
    const int lang = Prefs::get_int("language");
    // Swaps 0 and 1; another stored value stays as it is, and Load_language treats it as English.
    Prefs::set_int("language", lang == 0 ? 1 : (lang == 1 ? 0 : lang));
    if (!localization_modules.empty()) localization_modules[0].Load_language();
    for (Localization_module& m : localization_modules) m.Initialization();
    // The menu on the main camera holds its own modules, which would keep showing the old language
    // without this second pass.
    if (GameObject* cam = game_object()->app().main_camera_object())
        if (auto* menu = cam->get_component<Main_Menu>())
            for (Localization_module& m : menu->localization_modules) m.Initialization();
    if (text_id_language && !localization_modules.empty()) text_id_language->text = localization_modules[0].name;
}

void Options::Button_Sounds() {
    Prefs::set_int("option_sound", Prefs::get_int("option_sound") == 0 ? 1 : 0);
    show_sound();
}

void Options::Button_Trafic_dencity() {
    if (!slider_traffic_dencity) return;
    // Inverse of the mapping in Start: the slider's ends store 5 and 40.
    Prefs::set_int("option_traf_dencity", 5 + cut(35 * slider_traffic_dencity->value()));
}

void Options::ButtonOnChangeFPS(const std::string& text_fps) {
    // Text that is not a number counts as 0, and 75 becomes 60; the field is rewritten below to
    // show the value in force.
    const int fps = clamp(parse_int_or_zero(text_fps), 0, 60);
    Application::set_target_frame_rate(fps);
    if (InputField* f = inputFps.get()) f->set_text_without_notify(std::to_string(fps));
    Prefs::set_int("TargetFPS", fps);
}

}  // namespace qn
