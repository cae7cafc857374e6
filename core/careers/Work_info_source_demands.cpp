/*
 * Registers the widgets of Work_info_source_demands with the record binder, each under the same
 * name as its member, so that they can be set by name. GameUI then writes the texts and pictures
 * when a job's demand list opens, and the clock when the phone opens.
 */
#include "core/careers/Work_info_source_demands.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

// Binding is all the behaviour the record has here. A bound name is a separate string from the
// member it leads to: renaming the member alone keeps the name, while changing the string breaks
// the match with whatever supplies a value under it. A new widget needs a line here as well as a
// member, or nothing can reach it by name.
void Work_info_source_demands::bind(RecordBinder<Work_info_source_demands>& b) {
    b.field("text_time_mobile", &Work_info_source_demands::text_time_mobile);
    b.field("text_works", &Work_info_source_demands::text_works);
    b.field("text_promo_needed", &Work_info_source_demands::text_promo_needed);
    b.field("image_promo_up", &Work_info_source_demands::image_promo_up);
    b.field("sprites_promo_up", &Work_info_source_demands::sprites_promo_up);
    b.field("text_characteristic_needed", &Work_info_source_demands::text_characteristic_needed);
    b.field("image_char_line_needed", &Work_info_source_demands::image_char_line_needed);
    b.field("text_characteristic_value_needed", &Work_info_source_demands::text_characteristic_value_needed);
    b.field("text_characteristic2_needed", &Work_info_source_demands::text_characteristic2_needed);
    b.field("image_char2_line_needed", &Work_info_source_demands::image_char2_line_needed);
    b.field("text_characteristic2_value_needed", &Work_info_source_demands::text_characteristic2_value_needed);
    b.field("text_licence_needed", &Work_info_source_demands::text_licence_needed);
    b.field("image_licence_needed", &Work_info_source_demands::image_licence_needed);
    b.field("text_work_lvl_needed", &Work_info_source_demands::text_work_lvl_needed);
    b.field("image_work_lvl_needed", &Work_info_source_demands::image_work_lvl_needed);
    b.field("text_vehicle_needed", &Work_info_source_demands::text_vehicle_needed);
    b.field("image_vehicle_needed", &Work_info_source_demands::image_vehicle_needed);
    b.field("text_clothes_needed", &Work_info_source_demands::text_clothes_needed);
    b.field("image_clothes_needed", &Work_info_source_demands::image_clothes_needed);
    b.field("text_clothes2_needed", &Work_info_source_demands::text_clothes2_needed);
    b.field("image_clothes2_needed", &Work_info_source_demands::image_clothes2_needed);
    b.field("localization_modules", &Work_info_source_demands::localization_modules);
}

}  // namespace qn
