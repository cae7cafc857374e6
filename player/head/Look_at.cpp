/*
 * Each update first places the marker over its object, if it has one, and then turns it by yaw
 * alone toward the look target.
 */
#include "player/head/Look_at.hpp"

#include "player/head/LookAt_Rotation.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"

namespace qn {

void Look_at::bind(Binder<Look_at>& b) {
    b.field("Look_Target", &Look_at::Look_Target);
    b.field("Pos_target", &Look_at::Pos_target);
    b.field("Height_offset", &Look_at::Height_offset);
    b.field("isMirror", &Look_at::isMirror);
}

void Look_at::Start() { Look_Target = game_object()->app().main_camera_object(); }

void Look_at::Update() {
    Transform* t = transform();
    if (GameObject* p = Pos_target.get()) t->set_position(p->transform()->position() + Vec3{0, Height_offset, 0});
    GameObject* look = Look_Target.get();
    if (!look) return;
    Vec3 to = look->transform()->position() - t->position();
    // Reversing the direction turns the yaw by half a circle: a target along +x gives 90 degrees,
    // mirrored -90. A target straight above or below keeps the current yaw.
    if (isMirror) to = -to;
    t->set_rotation(euler(0, LookAt_Rotation::yaw_of(to.x, to.z, euler_angles(t->rotation()).y), 0));
}

}  // namespace qn
