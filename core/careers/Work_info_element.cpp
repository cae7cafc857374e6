/*
 * Turns one job's saved level and experience into what its phone row displays. CheckOpenedOrNot
 * compares the level saved under openNeed_key with the required one and sets the row open or
 * locked, while Show passes on the level and the progress within it. Both also work without a row.
 */
#include "core/careers/Work_info_element.hpp"

#include "core/careers/UI_WorkInfo.hpp"
#include "platform/localization/LocalizationService.hpp"
#include "platform/log/Log.hpp"
#include "platform/prefs/Prefs.hpp"
#include "platform/render/Sprite.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

void Work_info_element::bind(RecordBinder<Work_info_element>& b) {
    b.field("name", &Work_info_element::name);
    b.field("name_localize_key", &Work_info_element::name_localize_key);
    b.field("sprite_icon_work", &Work_info_element::sprite_icon_work);
    b.field("max_lvl", &Work_info_element::max_lvl);
    b.field("cur_lvl", &Work_info_element::cur_lvl);
    b.field("lvl_demands", &Work_info_element::lvl_demands);
    b.field("source", &Work_info_element::source);
    b.field("pprefs_key_job", &Work_info_element::pprefs_key_job);
    b.field("experiense_start", &Work_info_element::experiense_start);
    b.field("experiense_multipler", &Work_info_element::experiense_multipler);
    b.field("openNeed_key", &Work_info_element::openNeed_key);
    b.field("openNeed_value", &Work_info_element::openNeed_value);
    b.field("openNeed_Sprite", &Work_info_element::openNeed_Sprite);
    b.field("localKey_need", &Work_info_element::localKey_need);
}

// Grows by multiplication per level: a start of 100 and a multiplier of 2 give 100 at level 0 and
// 800 at level 3.
float Work_info_element::need(int level) const {
    float n = experiense_start;
    for (int i = 0; i < level; ++i) n *= experiense_multipler;
    return n;
}

int Work_info_element::stored_level() const {
    const std::string key = pprefs_key_job + "lvl";
    const int v = Prefs::get_int(key);
    if (v >= 0) return v;
    log_warning("Careers: the saved level {} of {} is negative; it is reset to 0", v, pprefs_key_job);
    // Writing the repaired value back keeps the warning from repeating on each read.
    Prefs::set_int(key, 0);
    return 0;
}

float Work_info_element::stored_experience() const {
    const std::string key = pprefs_key_job + "exp";
    const float v = Prefs::get_float(key);
    // isfinite is needed beside the sign test because positive infinity would pass v >= 0.
    if (std::isfinite(v) && v >= 0) return v;
    log_warning("Careers: the saved experience {} of {} is not usable; it is reset to 0", v, pprefs_key_job);
    Prefs::set_float(key, 0);
    return 0;
}

bool Work_info_element::CheckOpenedOrNot() {
    // A job without an opening condition is open from the start, and its row is not touched.
    if (openNeed_key.empty()) return true;
    UI_WorkInfo* row = source.get();
    // Reaching the required level is enough: with openNeed_value 2, a saved level of 2 opens the
    // job.
    if (Prefs::get_int(openNeed_key + "lvl") < openNeed_value) {
        if (row)
            row->IsClosed(openNeed_Sprite.get(), LocalizationService::get(localKey_need),
                          "lvl:" + std::to_string(openNeed_value));
        return false;
    }
    if (row) row->IsOpen(sprite_icon_work.get());
    return true;
}

void Work_info_element::Show() {
    cur_lvl = stored_level();
    const float n = need(cur_lvl);
    // A need of zero gives no progress instead of a division by zero. The clamp holds the bar at
    // full when experience exceeds the need, as with 150 of 100.
    const float progress = n > 0 ? std::clamp(stored_experience() / n, 0.0f, 1.0f) : 0.0f;
    if (UI_WorkInfo* row = source.get()) row->Show(false, sprite_icon_work.get(), cur_lvl, progress);
}

}  // namespace qn
