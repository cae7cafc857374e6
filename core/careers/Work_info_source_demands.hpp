#pragma once
// The works app's demand widgets and the phone's clock.
#include "core/localization/Localization_module.hpp"
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <vector>

namespace qn {

class Image;
class Sprite;
class Text;

struct Work_info_source_demands {
    Ref<Text> text_time_mobile;
    Ref<Text> text_works;
    Ref<Text> text_promo_needed;
    Ref<Image> image_promo_up;
    std::vector<Ref<Sprite>> sprites_promo_up;  // [0] a job not yet taken, [1] a job in progress
    Ref<Text> text_characteristic_needed;
    Ref<Image> image_char_line_needed;
    Ref<Text> text_characteristic_value_needed;
    Ref<Text> text_characteristic2_needed;
    Ref<Image> image_char2_line_needed;
    Ref<Text> text_characteristic2_value_needed;
    Ref<Text> text_licence_needed;
    Ref<Image> image_licence_needed;
    Ref<Text> text_work_lvl_needed;
    Ref<Image> image_work_lvl_needed;
    Ref<Text> text_vehicle_needed;
    Ref<Image> image_vehicle_needed;
    Ref<Text> text_clothes_needed;
    Ref<Image> image_clothes_needed;
    Ref<Text> text_clothes2_needed;
    Ref<Image> image_clothes2_needed;
    // [0] the licence prefix, [1] the vehicle prefix, [2] the clothes prefix,
    // [3] the promotion-needed title, [4] the works title.
    std::vector<Localization_module> localization_modules;

    static void bind(RecordBinder<Work_info_source_demands>& b);
};

}  // namespace qn
