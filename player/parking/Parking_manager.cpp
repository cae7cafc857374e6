/*
 * Adds the named operations, a reset and a way to hide the panel to the shared parking check,
 * whose state it inherits.
 */
#include "player/parking/Parking_manager.hpp"

#include "platform/anim/Animator.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/ui/Image.hpp"

namespace qn {

void Parking_manager::bind(Binder<Parking_manager>& b) {
    ParkingState::bind_fields(b);
    // SetRayPoints has two overloads, so the cast is needed to pick the one with four Transforms.
    b.op("SetRayPoints", static_cast<void (Parking_manager::*)(Transform*, Transform*, Transform*, Transform*)>(
                             &Parking_manager::SetRayPoints));
    b.op("Update_parking", &Parking_manager::Update_parking);
    b.op("Reset", &Parking_manager::Reset);
    b.op("Hide_parking_panel", &Parking_manager::Hide_parking_panel);
}

// Clears the progress alone; the corner points and the panel's visibility stay.
void Parking_manager::Reset() {
    timer = 0;
    if (Image* i = image_parking.get()) i->set_fill_amount(0);
    if (Image* i = image_parking_hold.get()) i->set_fill_amount(0);
}

void Parking_manager::Hide_parking_panel() {
    if (Animator* a = anim.get()) a->Play("Null");
    for (const Ref<GameObject>& g : {parking, parking_hold, panel_parking})
        if (GameObject* o = g.get()) o->set_active(false);
    isWork = false;
    // Without this, a later check could start with hold time left from the one broken off.
    Reset();
}

}  // namespace qn
