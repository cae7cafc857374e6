#pragma once
// A job's career: its level and experience in the save under the job's key prefix, the experience each
// level needs, what each level demands, and its row in the phone's works app.
#include "core/careers/Work_info_demands.hpp"
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <string>
#include <vector>

namespace qn {

class Sprite;
class UI_WorkInfo;

struct Work_info_element {
    std::string name;
    std::string name_localize_key;
    Ref<Sprite> sprite_icon_work;
    int max_lvl = 0;
    int cur_lvl = 0;
    std::vector<Work_info_demands> lvl_demands;  // entry L: what going from L to L + 1 demands
    Ref<UI_WorkInfo> source;
    std::string pprefs_key_job;
    float experiense_start = 100;
    float experiense_multipler = 1;
    std::string openNeed_key;  // the prefix of the job whose level opens this one; empty: always open
    int openNeed_value = 0;
    Ref<Sprite> openNeed_Sprite;
    std::string localKey_need;

    // The experience that level L needs: the start, multiplied L times by the factor.
    float need(int level) const;
    // The stored level (a negative one is reset to 0, with a warning) and experience (one that is not a
    // number or negative starts at 0).
    int stored_level() const;
    float stored_experience() const;
    // Whether the job is open; shows the row open or locked.
    bool CheckOpenedOrNot();
    // Reloads the level and fills the row.
    void Show();

    static void bind(RecordBinder<Work_info_element>& b);
};

}  // namespace qn
