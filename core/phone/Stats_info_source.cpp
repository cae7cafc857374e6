/*
 * Reads one saved statistic and writes it to a bar and a number, each of which may be absent.
 */
#include "core/phone/Stats_info_source.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/log/Log.hpp"
#include "platform/math/Math.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

#include <cmath>

namespace qn {

void Stats_info_source::bind(RecordBinder<Stats_info_source>& b) {
    b.field("pprefs_key", &Stats_info_source::pprefs_key);
    b.field("image_progres", &Stats_info_source::image_progres);
    b.field("text_name", &Stats_info_source::text_name);
    b.field("text_value", &Stats_info_source::text_value);
}

// For example, 0.756 fills the bar to 0.756 and shows "75", without a percent sign.
void Stats_info_source::fill() const {
    float v = Prefs::get_float(pprefs_key);
    // Tested before cut, since NaN or infinity has no whole-number value to convert to.
    if (!std::isfinite(v)) {
        log_warning("Stats: the saved value of '{}' is not a number; shown as 0", pprefs_key);
        v = 0;
    }
    if (Image* bar = image_progres.get()) bar->set_fill_amount(v);
    if (Text* t = text_value.get()) t->text = std::to_string(cut(v * 100));
}

}  // namespace qn
