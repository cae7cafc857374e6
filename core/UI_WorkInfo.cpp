/*
 * Exposes the row's arrow image and its not-received text to the binder by name.
 */
#include "core/UI_WorkInfo.hpp"

#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void UI_WorkInfo::bind(Binder<UI_WorkInfo>& b) {
    b.field("image_arrow", &UI_WorkInfo::image_arrow);
    b.field("text_not_received", &UI_WorkInfo::text_not_received);
}

}  // namespace qn
