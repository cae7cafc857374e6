/*
 * Ties the string keys of one licence record to its members, so that the room's list can be filled
 * from outside the code.
 */
#include "jobs/school/Driving_school_licence.hpp"

#include "platform/engine/GameObject.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

void Driving_school_licence::bind(RecordBinder<Driving_school_licence>& b) {
    b.field("id_licence", &Driving_school_licence::id_licence);
    b.field("text_id_licence", &Driving_school_licence::text_id_licence);
    b.field("sprite_licence", &Driving_school_licence::sprite_licence);
    b.field("icon_licence", &Driving_school_licence::icon_licence);
    b.field("cost", &Driving_school_licence::cost);
    b.field("text_cost", &Driving_school_licence::text_cost);
    b.field("need_lvl", &Driving_school_licence::need_lvl);
    b.field("text_need_lvl", &Driving_school_licence::text_need_lvl);
    // An index into the room's licence list, where 0 is the first licence. It is read only when
    // need_lvl is above 0.
    b.field("id_element_licence_need", &Driving_school_licence::id_element_licence_need);
    b.field("text_need_id_licence", &Driving_school_licence::text_need_id_licence);
    b.field("icon_need_licence", &Driving_school_licence::icon_need_licence);
    // Also raised while running, by fill_rows and by Button_event, once the fee is paid.
    b.field("isAdmittance", &Driving_school_licence::isAdmittance);
}

}  // namespace qn
