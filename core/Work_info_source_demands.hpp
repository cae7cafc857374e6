#pragma once
// The works app's demand widgets and the phone's clock. Only the parts the phone touches exist so far;
// the demand widgets come with the job careers.
#include "core/Localization_module.hpp"
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <vector>

namespace qn {

class Text;

struct Work_info_source_demands {
    Ref<Text> text_time_mobile;
    Ref<Text> text_works;
    Ref<Text> text_promo_needed;
    // [3] the promotion-needed title, [4] the works title.
    std::vector<Localization_module> localization_modules;

    static void bind(RecordBinder<Work_info_source_demands>& b);
};

}  // namespace qn
