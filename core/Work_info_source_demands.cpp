/*
 * Binds the clock text, the two other texts and the localization modules by name; Text is included
 * because the header only forward-declares it.
 */
#include "core/Work_info_source_demands.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void Work_info_source_demands::bind(RecordBinder<Work_info_source_demands>& b) {
    b.field("text_time_mobile", &Work_info_source_demands::text_time_mobile);
    b.field("text_works", &Work_info_source_demands::text_works);
    b.field("text_promo_needed", &Work_info_source_demands::text_promo_needed);
    b.field("localization_modules", &Work_info_source_demands::localization_modules);
}

}  // namespace qn
