/*
 * Trails a target vehicle in two steps a frame: Update derives the roll and the field of view from
 * the body's velocity, and LateUpdate places and turns the camera, using that roll. Both do
 * nothing without a target. Distances, heights and damping come from settings(), which yields the
 * vehicle's own record while its owner lives and the local camera_settings otherwise.
 */
#include "player/cameras/VehicleCamera.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/math/Math.hpp"
#include "platform/physics/Physics.hpp"
#include "platform/physics/Rigidbody.hpp"
#include "platform/render/Camera.hpp"

#include <algorithm>
#include <cmath>

namespace qn {

void VehicleCamera::bind(Binder<VehicleCamera>& b) {
    b.field("target", &VehicleCamera::target);
    // The record in use: the vehicle's own while one is followed, as the camera reads it.
    b.property("camera_settings", &VehicleCamera::settings_in_use, &VehicleCamera::set_settings_in_use);
    b.field("lineOfSightMask", &VehicleCamera::lineOfSightMask);
    b.field("Switch", &VehicleCamera::Switch);
    b.property("tiltAngle", &VehicleCamera::tiltAngle);
    b.field("minimumFOV", &VehicleCamera::minimumFOV);
    b.field("maximumFOV", &VehicleCamera::maximumFOV);
    b.op("Set_Target", &VehicleCamera::Set_Target);
}

void VehicleCamera::Set_Target(Transform* t) {
    target = t;
    target_Rigidbody = t ? t->game_object()->get_component<Rigidbody>() : nullptr;
}

// With an owner only the address is kept, so the record must live as long as the owner does.
void VehicleCamera::Set_Settings(CameraViewSetting& s, Component* owner) {
    if (!owner) {
        // A record nobody keeps alive for us: take a copy.
        if (&s != &camera_settings) camera_settings = s;
        settings_ = nullptr;
        settings_owner_.reset();
        return;
    }
    settings_ = &s;
    settings_owner_ = owner;
}

// Once the owner is gone the pointer is dropped before anyone can read through it, and the local
// record takes over.
CameraViewSetting& VehicleCamera::settings() {
    if (settings_ && settings_owner_) return *settings_;
    settings_ = nullptr;
    return camera_settings;
}

CameraViewSetting VehicleCamera::settings_in_use() const {
    return settings_ && settings_owner_ ? *settings_ : camera_settings;
}

// Writes land in the followed vehicle's record, not in a copy.
void VehicleCamera::set_settings_in_use(const CameraViewSetting& s) { settings() = s; }

// A zero mask skips the ray and gives the full distance.
float VehicleCamera::AdjustLineOfSight(Vec3 from, Vec3 direction) {
    const float distance = settings().distance;
    RaycastHit hit;
    if (lineOfSightMask != 0 && Physics::Raycast(from, direction, hit, distance, lineOfSightMask)) return hit.distance;
    return distance;
}

void VehicleCamera::Start() {
    if (GameObject* main = game_object()->app().main_camera_object()) cam = main->get_component<Camera>();
}

void VehicleCamera::Update() {
    Transform* t = target.get();
    if (!t) return;
    Rigidbody* body = t->game_object()->get_component<Rigidbody>();
    // Compared every frame, so a target set directly through the field, or a replaced body, is
    // picked up without Set_Target.
    if (target_Rigidbody.get() != body) target_Rigidbody = body;
    if (!body) return;
    const Vec3 v = body->velocity();
    const float x = t->inverse_transform_direction(v).x;
    const float dt = Time::delta_time();
    // Leans against the sideways slide: a slide of 5 to the right aims for -5. LateUpdate cuts the
    // roll shown to 10 either way.
    tiltAngle = lerp(tiltAngle, std::clamp(-x, -35.0f, 35.0f), dt * 2);
    if (!cam) cam = get_component<Camera>();
    // With the default 50 and 70, a velocity of 25 gives 25 * 3 / 150 = 0.5, so 60 degrees.
    if (Camera* c = cam.get()) c->fieldOfView = lerp(minimumFOV, maximumFOV, glm::length(v) * 3 / 150);
}

void VehicleCamera::LateUpdate() {
    Transform* t = target.get();
    if (!t) return;
    CameraViewSetting& s = settings();
    Rigidbody* body = target_Rigidbody.get();
    const Vec3 v = body ? body->velocity() : Vec3(0);
    const float speed = glm::length(v) * 3;
    const float back_speed = t->inverse_transform_direction(v).z * 3;
    const float dt = Time::delta_time();
    Transform* me = transform();

    float wanted_angle = euler_angles(t->rotation()).y;
    const float wanted_height = t->position().y + s.height;
    // Replaces the record's damping from the speed: 0 at standstill, so the camera stops turning,
    // and 1.5 at a scaled speed of 20.
    if (s.useSmoothRotation) s.rotationDamping = lerp(0.0f, 3.0f, speed / 40);
    // Scaled by 3, so the swing to the front starts at about 3.3 units a second backwards.
    if (back_speed < -10) wanted_angle += 180;
    const float angle = lerp_angle(euler_angles(me->rotation()).y, wanted_angle, s.rotationDamping * dt);
    // Aims up to 1 lower when slow: at a scaled speed of 10 the drop is 0.5. It has to read the
    // camera's old height before the position is overwritten below.
    const float height = lerp(me->position().y, wanted_height + lerp(-1.0f, 0.0f, speed / 20), s.heightDamping * dt);

    me->set_position(t->position());
    // The ray runs backwards along last frame's view, since the new rotation is set only at the
    // end.
    const float distance = AdjustLineOfSight(t->position() + Vec3(0, s.height, 0), -me->forward());
    Vec3 pos = t->position() - rotate(euler(0, angle, 0), Vec3(0, 0, 1)) * distance;
    pos.y = height;
    me->set_position(pos);
    // look_at sets the whole rotation, so the roll can only be put in afterwards.
    me->look_at(t->position() + Vec3(0, s.heightOffset, 0));
    Vec3 e = euler_angles(me->rotation());
    e.z = std::clamp(tiltAngle, -10.0f, 10.0f);
    me->set_rotation(euler(e));
}

}  // namespace qn
