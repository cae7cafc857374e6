/*
 * Ties the references in Panels to the names under which they can be set from outside, so features
 * can reach a panel without looking it up by name.
 */
#include "core/hub/Panels.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/ui/Text.hpp"

namespace qn {

// The names are plain strings, so renaming a member does not rename its entry, and a new panel
// needs its own line here to be bound. Entries differ in type: phone_icons is an Animator and
// text_phone_advise a Text.
void Panels::bind(RecordBinder<Panels>& b) {
    b.field("tachometer", &Panels::tachometer);
    b.field("miniMap", &Panels::miniMap);
    b.field("bigMap", &Panels::bigMap);
    b.field("vehicleControl", &Panels::vehicleControl);
    b.field("playerControl", &Panels::playerControl);
    b.field("button_input_movement", &Panels::button_input_movement);
    b.field("button_input_camera", &Panels::button_input_camera);
    b.field("button_get_in_vehicle", &Panels::button_get_in_vehicle);
    b.field("phone_icons", &Panels::phone_icons);
    b.field("phone_map", &Panels::phone_map);
    b.field("phone_works", &Panels::phone_works);
    b.field("phone_driving_licencies", &Panels::phone_driving_licencies);
    b.field("phone_stats", &Panels::phone_stats);
    b.field("phone_buildings", &Panels::phone_buildings);
    b.field("phone_sms", &Panels::phone_sms);
    b.field("phone_bank", &Panels::phone_bank);
    b.field("phone_calls", &Panels::phone_calls);
    b.field("phone_loop_load", &Panels::phone_loop_load);
    b.field("text_phone_advise", &Panels::text_phone_advise);
}

}  // namespace qn
