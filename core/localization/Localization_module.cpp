/*
 * Turns a stored language index into the service's current language and copies looked-up texts to
 * the screen. Changing the language does not refresh texts already shown, so Load_language must be
 * followed by Initialization.
 */
#include "core/localization/Localization_module.hpp"

#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"

namespace qn {

const std::string& language_code(int index) {
    static const std::string codes[2] = {"en", "ru"};
    if (index == 0 || index == 1) return codes[index];
    log_warning("Stored language {} is not 0 or 1; using English", index);
    return codes[0];
}

void Localization_module::Initialization() {
    // Without a key, the name set beforehand is shown unchanged.
    if (!key_localization.empty()) name = LocalizationService::get(key_localization);
    for (Ref<Text>& t : text_target)
        if (Text* text = t.get()) text->text = name;
}

void Localization_module::Load_language() {
    int index = Prefs::get_int("language");
    if (index != 0 && index != 1) {
        language_code(index);  // logs the bad value
        // Keeps the index within the two entries of langs.
        index = 0;
    }
    LocalizationService::set_language(langs[static_cast<size_t>(index)]);
}

void Localization_manager::Initialization() {
    for (Localization_module& m : translates) m.Initialization();
}

}  // namespace qn
