/*
 * Passes the stored language index to the localization service, translated into a language code.
 * Awake does this for the scene, and change_lang does it on request and also stores the new index.
 */
#include "core/localization/Localization.hpp"

#include "core/localization/Localization_module.hpp"
#include "platform/input/Application.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/prefs/Prefs.hpp"

namespace qn {

void Localization::bind(Binder<Localization>& b) {
    b.field("isRu", &Localization::isRu);
    b.field("isEn", &Localization::isEn);
    b.op("change_lang", &Localization::change_lang);
    b.shared("text_menu_button", &text_menu_button);
    b.static_reset([] { text_menu_button.clear(); });
}

void Localization::Awake() {
    if (Application::is_editor()) {
        // In the editor these flags overwrite the stored language; isRu wins if both are set.
        if (isRu) Prefs::set_int("language", 1);
        else if (isEn) Prefs::set_int("language", 0);
    }
    text_menu_button.assign(2, std::string());
    language = Prefs::get_int("language");
    LocalizationService::set_language(language_code(language));
}

void Localization::change_lang(int index) {
    LocalizationService::set_language(language_code(index));
    Prefs::set_int("language", index);
}

}  // namespace qn
