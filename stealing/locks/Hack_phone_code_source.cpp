/*
 * Looks up a row's widgets by position and returns null past the end of a list, so rows with fewer
 * widgets can be used without checking sizes first.
 */
#include "stealing/locks/Hack_phone_code_source.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void Hack_phone_code_source::bind(RecordBinder<Hack_phone_code_source>& b) {
    b.field("image_history_fon", &Hack_phone_code_source::image_history_fon);
    b.field("text_history_number", &Hack_phone_code_source::text_history_number);
}

Image* Hack_phone_code_source::image(size_t i) const {
    return i < image_history_fon.size() ? image_history_fon[i].get() : nullptr;
}

// Null for an empty reference too, so callers test the result before use.
Text* Hack_phone_code_source::text(size_t i) const {
    return i < text_history_number.size() ? text_history_number[i].get() : nullptr;
}

}  // namespace qn
