/*
 * Binds a label's text, size, alignment and overflow on top of what Graphic binds.
 */
#include "platform/ui/Text.hpp"

namespace qn {

void Text::bind(Binder<Text>& b) {
    b.inherit<Graphic>();
    b.field("text", &Text::text);
    b.field("fontSize", &Text::font_size);
    b.field("alignment", &Text::alignment);
    b.field("horizontalOverflow", &Text::horizontal_overflow);
}

}  // namespace qn
