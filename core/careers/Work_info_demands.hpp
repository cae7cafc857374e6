#pragma once
// What a job's level demands of the player before the next promotion; each group counts while its flag
// is set.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <string>

namespace qn {

class Sprite;

struct Work_info_demands {
    bool b_char = false;
    std::string name_char;
    std::string lk_name_char;
    float f_need_char = 0;  // percent
    std::string pPrefs_key_char;
    bool b_char2 = false;
    std::string name_char2;
    std::string lk_name_char2;
    float f_need_char2 = 0;
    std::string pPrefs_key_char2;
    bool b_licence = false;
    std::string name_licence;
    Ref<Sprite> sprite_licencies;
    std::string pPrefs_key_licencies;
    bool b_work_lvl = false;
    std::string name_work;
    int need_work_lvl = 0;
    Ref<Sprite> sprite_work;
    std::string pPrefs_key_work;
    bool b_vehicle = false;
    std::string name_vehicle;
    int need_vehicle_category = 0;
    Ref<Sprite> sprite_category;
    std::string pPrefs_key_category;
    bool b_clothes = false;
    std::string descrc_closes;
    std::string name_clothes;
    Ref<Sprite> sprite_clothes;
    std::string pPrefs_key_clothes;
    bool b_clothes2 = false;
    std::string descrc_closes2;
    std::string name_clothes2;
    Ref<Sprite> sprite_clothes2;
    std::string pPrefs_key_clothes2;

    // Which of the seven groups (body value, second body value, licence, other job's level, car,
    // clothes, second clothes) is active and not met, in that order.
    bool unmet(int group) const;
    bool any_unmet() const;

    static void bind(RecordBinder<Work_info_demands>& b);
};

}  // namespace qn
