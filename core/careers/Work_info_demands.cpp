/*
 * Compares saved preferences with the demands of one job level. unmet judges a single group and
 * any_unmet asks it about each group in turn. A group whose flag is off never holds the player
 * back. Nothing is cached, so an answer reflects the preferences at the moment of the call.
 */
#include "core/careers/Work_info_demands.hpp"

#include "platform/prefs/Prefs.hpp"
#include "platform/render/Sprite.hpp"

namespace qn {

void Work_info_demands::bind(RecordBinder<Work_info_demands>& b) {
    b.field("b_char", &Work_info_demands::b_char);
    b.field("name_char", &Work_info_demands::name_char);
    b.field("lk_name_char", &Work_info_demands::lk_name_char);
    b.field("f_need_char", &Work_info_demands::f_need_char);
    b.field("pPrefs_key_char", &Work_info_demands::pPrefs_key_char);
    b.field("b_char2", &Work_info_demands::b_char2);
    b.field("name_char2", &Work_info_demands::name_char2);
    b.field("lk_name_char2", &Work_info_demands::lk_name_char2);
    b.field("f_need_char2", &Work_info_demands::f_need_char2);
    b.field("pPrefs_key_char2", &Work_info_demands::pPrefs_key_char2);
    b.field("b_licence", &Work_info_demands::b_licence);
    b.field("name_licence", &Work_info_demands::name_licence);
    b.field("sprite_licencies", &Work_info_demands::sprite_licencies);
    b.field("pPrefs_key_licencies", &Work_info_demands::pPrefs_key_licencies);
    b.field("b_work_lvl", &Work_info_demands::b_work_lvl);
    b.field("name_work", &Work_info_demands::name_work);
    b.field("need_work_lvl", &Work_info_demands::need_work_lvl);
    b.field("sprite_work", &Work_info_demands::sprite_work);
    b.field("pPrefs_key_work", &Work_info_demands::pPrefs_key_work);
    b.field("b_vehicle", &Work_info_demands::b_vehicle);
    b.field("name_vehicle", &Work_info_demands::name_vehicle);
    b.field("need_vehicle_category", &Work_info_demands::need_vehicle_category);
    b.field("sprite_category", &Work_info_demands::sprite_category);
    b.field("pPrefs_key_category", &Work_info_demands::pPrefs_key_category);
    b.field("b_clothes", &Work_info_demands::b_clothes);
    b.field("descrc_closes", &Work_info_demands::descrc_closes);
    b.field("name_clothes", &Work_info_demands::name_clothes);
    b.field("sprite_clothes", &Work_info_demands::sprite_clothes);
    b.field("pPrefs_key_clothes", &Work_info_demands::pPrefs_key_clothes);
    b.field("b_clothes2", &Work_info_demands::b_clothes2);
    b.field("descrc_closes2", &Work_info_demands::descrc_closes2);
    b.field("name_clothes2", &Work_info_demands::name_clothes2);
    b.field("sprite_clothes2", &Work_info_demands::sprite_clothes2);
    b.field("pPrefs_key_clothes2", &Work_info_demands::pPrefs_key_clothes2);
}

bool Work_info_demands::unmet(int group) const {
    switch (group) {
        // The preference holds a fraction and the demand a percentage, hence the factor of 100: a
        // saved 0.35 is short of a demand of 40. Reaching the demand exactly is enough.
        case 0: return b_char && Prefs::get_float(pPrefs_key_char) * 100 < f_need_char;
        case 1: return b_char2 && Prefs::get_float(pPrefs_key_char2) * 100 < f_need_char2;
        // Only the exact value 3 meets the demand, the same value GenerateAIM looks for in the
        // licence keys.
        case 2: return b_licence && Prefs::get_int(pPrefs_key_licencies) != 3;
        // An equal level is enough: a demand of 3 is met at 3 and unmet at 2.
        case 3: return b_work_lvl && Prefs::get_int(pPrefs_key_work) < need_work_lvl;
        // Tests one fixed key, so every job that demands a car gets the same answer.
        case 4: return b_vehicle && Prefs::get_int("buy_car") != 1;
        case 5: return b_clothes && Prefs::get_int(pPrefs_key_clothes) != 1;
        case 6: return b_clothes2 && Prefs::get_int(pPrefs_key_clothes2) != 1;
        // An unknown group counts as met, so a wrong index does not block a promotion.
        default: return false;
    }
}

bool Work_info_demands::any_unmet() const {
    // The bound must match the cases in unmet: a group added there is ignored here until the bound
    // grows too. The loop stops at the first unmet group.
    for (int g = 0; g < 7; ++g)
        if (unmet(g)) return true;
    return false;
}

}  // namespace qn
