#pragma once
// One licence of the driving school's list: its row, its price and what it shows as needed.
#include "platform/engine/Binding.hpp"
#include "platform/engine/Object.hpp"

#include <string>

namespace qn {

class Image;
class Sprite;
class Text;

struct Driving_school_licence {
    static void bind(RecordBinder<Driving_school_licence>& b);

    std::string id_licence;
    // The row's code text; the row is its parent object.
    Ref<Text> text_id_licence;
    Ref<Sprite> sprite_licence;
    Ref<Image> icon_licence;
    int cost = 0;
    Ref<Text> text_cost;
    int need_lvl = 0;
    Ref<Text> text_need_lvl;
    int id_element_licence_need = 0;
    Ref<Text> text_need_id_licence;
    Ref<Image> icon_need_licence;
    bool isAdmittance = false;
};

}  // namespace qn
