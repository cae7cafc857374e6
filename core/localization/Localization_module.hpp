#pragma once
// One localised text: a key, its looked-up text and the screen texts that show it.
#include "platform/engine/Binding.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/ui/Text.hpp"

#include <array>
#include <string>
#include <vector>

namespace qn {

// The language code of a stored "language" index; an index other than 0 or 1 reads as 0 ("en").
const std::string& language_code(int index);

struct Localization_module {
    std::string name;
    std::string key_localization;
    std::vector<Ref<Text>> text_target;
    std::array<std::string, 2> langs{"en", "ru"};

    // `name` becomes the text of the key (when there is one), then every target shows `name`.
    void Initialization();
    // Switches the texts to the stored "language".
    void Load_language();

    static void bind(RecordBinder<Localization_module>& b) {
        b.field("name", &Localization_module::name);
        b.field("key_localization", &Localization_module::key_localization);
        b.field("text_target", &Localization_module::text_target);
        b.op("Initialization", &Localization_module::Initialization);
        b.op("Load_language", &Localization_module::Load_language);
    }
};

struct Localization_manager {
    std::vector<Localization_module> translates;
    void Initialization();
    static void bind(RecordBinder<Localization_manager>& b) { b.field("translates", &Localization_manager::translates); }
};

}  // namespace qn
