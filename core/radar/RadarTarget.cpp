/*
 * Enrols its own object with a Radar at start and withdraws it on destruction. The flag
 * is_added_To_Radar pairs the two calls, so a repeated AddTarget or RemoveTarget does nothing.
 */
#include "core/radar/RadarTarget.hpp"

#include "core/radar/Radar.hpp"
#include "platform/engine/App.hpp"
#include "platform/render/Sprite.hpp"

namespace qn {

void RadarTarget::bind(Binder<RadarTarget>& b) {
    b.field("TargetIcon", &RadarTarget::TargetIcon);
    b.field("Cops", &RadarTarget::Cops);
    b.field("MainTarget", &RadarTarget::MainTarget);
    b.property("radar", &RadarTarget::radar);
    b.property("is_added_To_Radar", &RadarTarget::is_added_To_Radar);
    b.op("AddTarget", &RadarTarget::AddTarget);
    b.op("RemoveTarget", &RadarTarget::RemoveTarget);
}

void RadarTarget::Start() {
    // The radar is looked up by type and must be set before AddTarget, which returns with the flag
    // still false when there is none.
    radar = game_object()->app().find_object_of_type<Radar>();
    AddTarget();
}

void RadarTarget::OnDestroy() { RemoveTarget(); }

void RadarTarget::AddTarget() {
    Radar* r = radar.get();
    if (!r || is_added_To_Radar) return;
    // A police car is never the one the radar follows.
    if (MainTarget && !Cops) {
        // mainTarget is already set when createMainArrow runs.
        r->mainTarget = game_object();
        r->createMainArrow();
    } else {
        r->add_enemy(game_object());
    }
    is_added_To_Radar = true;
}

void RadarTarget::RemoveTarget() {
    if (!is_added_To_Radar) return;
    if (Radar* r = radar.get()) r->remove_enemy(game_object());
    is_added_To_Radar = false;
}

}  // namespace qn
