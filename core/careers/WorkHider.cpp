/*
 * Brings a job's world objects into line with whether the job is open, each time the component is
 * enabled. OnEnable asks the job's CheckOpenedOrNot, which also updates its phone row, and apply
 * switches the objects at the end of the frame.
 */
#include "core/careers/WorkHider.hpp"

#include "core/hub/GameUI.hpp"
#include "core/maps/Radar_target.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/render/Sprite.hpp"
#include "platform/ui/Image.hpp"

namespace qn {

void WorkHider::bind(Binder<WorkHider>& b) {
    b.field("scr_GameUI", &WorkHider::scr_GameUI);
    b.field("idWork", &WorkHider::idWork);
    b.field("gameObjects", &WorkHider::gameObjects);
    b.field("collider", &WorkHider::collider);
    b.field("radarTarget", &WorkHider::radarTarget);
    b.field("image", &WorkHider::image);
    b.field("spriteHide", &WorkHider::spriteHide);
    b.field("tempSprite", &WorkHider::tempSprite);
}

void WorkHider::OnEnable() {
    GameUI* ui = scr_GameUI.get();
    // A missing GameUI or an index outside the job list leaves the objects as they are.
    if (!ui || idWork < 0 || idWork >= static_cast<int>(ui->phone_work_info_elements.size())) return;
    const bool open = ui->phone_work_info_elements[static_cast<size_t>(idWork)].CheckOpenedOrNot();
    start_routine(apply(open));
}

Routine WorkHider::apply(bool open) {
    co_await end_of_frame();
    for (Ref<GameObject>& go : gameObjects)
        if (go) go->set_active(open);
    if (Collider* c = collider.get()) c->set_enabled(open);
    if (Radar_target* r = radarTarget.get()) r->set_enabled(open);
    if (Image* i = image.get()) {
        // Saved once only: on a later run the image may already show spriteHide, which would then
        // replace the real picture.
        if (!kept_sprite_) {
            tempSprite = i->sprite;
            kept_sprite_ = true;
        }
        i->sprite = open ? tempSprite : spriteHide;
    }
}

}  // namespace qn
