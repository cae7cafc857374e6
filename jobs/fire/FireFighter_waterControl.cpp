/*
 * Lends the main camera to the nozzle in EnableControl and turns the nozzle in Update from pointer
 * drags while isAiming is set. A drag becomes cam_rot, which adds up in y as pitch and in pos_cam
 * as yaw; the resulting rotation is written to the nozzle, and the camera turns with it as its
 * child. reaches measures against the nozzle's present direction, so its answer follows the last
 * rotation written.
 */
#include "jobs/fire/FireFighter_waterControl.hpp"

#include "platform/engine/App.hpp"
#include "platform/engine/GameObject.hpp"
#include "platform/engine/Time.hpp"
#include "platform/engine/Transform.hpp"
#include "platform/input/Input.hpp"
#include "platform/input/Screen.hpp"
#include "platform/log/Log.hpp"
#include "player/cameras/VehicleCamera.hpp"

#include <algorithm>

namespace qn {

void FireFighter_waterControl::bind(Binder<FireFighter_waterControl>& b) {
    b.field("bransboint", &FireFighter_waterControl::bransboint);
    b.field("camera_main", &FireFighter_waterControl::camera_main);
    b.field("curr_angle_x", &FireFighter_waterControl::curr_angle_x);
    b.field("curr_angle_y", &FireFighter_waterControl::curr_angle_y);
    b.field("min_angle_x", &FireFighter_waterControl::min_angle_x);
    b.field("max_angle_x", &FireFighter_waterControl::max_angle_x);
    b.field("water_count", &FireFighter_waterControl::water_count);
    b.field("water_count_max", &FireFighter_waterControl::water_count_max);
    b.field("isAiming", &FireFighter_waterControl::isAiming);
    b.field("mouse_pos", &FireFighter_waterControl::mouse_pos);
    b.field("dir_rot", &FireFighter_waterControl::dir_rot);
    b.field("cam_rot", &FireFighter_waterControl::cam_rot);
    b.field("active_rot", &FireFighter_waterControl::active_rot);
    b.field("y", &FireFighter_waterControl::y);
    b.field("pos_cam", &FireFighter_waterControl::pos_cam);
    b.field("ySmooth", &FireFighter_waterControl::ySmooth);
    b.field("zSmooth", &FireFighter_waterControl::zSmooth);
    b.field("x", &FireFighter_waterControl::x);
    b.field("xVelocity", &FireFighter_waterControl::xVelocity);
    b.field("yVelocity", &FireFighter_waterControl::yVelocity);
    b.field("zVelocity", &FireFighter_waterControl::zVelocity);
    b.field("smoothTime", &FireFighter_waterControl::smoothTime);
    b.field("rotation", &FireFighter_waterControl::rotation);
    b.op("EnableControl", &FireFighter_waterControl::EnableControl);
    b.op("WaterBransbointMove", &FireFighter_waterControl::WaterBransbointMove);
    b.op("WaterFire", &FireFighter_waterControl::WaterFire);
}

namespace {

// One axis of the drag anchor, moved toward the pointer by at most 20 pixels.
float follow(float anchor, float pointer) {
    // With the anchor at 100, a pointer at 150 moves it to 120, while a pointer at 110 is caught
    // up with at once.
    const float d = pointer - anchor;
    return anchor + std::clamp(d, -20.0f, 20.0f);
}

}  // namespace

void FireFighter_waterControl::Start() { camera_main = game_object()->app().main_camera_object(); }

void FireFighter_waterControl::EnableControl(bool isEnable) {
    GameObject* cam = camera_main.get();
    // Looks the camera up again when the stored reference is empty, so aiming does not depend on
    // what Start found.
    if (!cam) cam = camera_main = game_object()->app().main_camera_object();
    VehicleCamera* follow_cam = cam ? cam->get_component<VehicleCamera>() : nullptr;
    if (isEnable) {
        if (follow_cam) follow_cam->set_enabled(false);
        if (Transform* nozzle = bransboint.get(); nozzle && cam) {
            Transform* c = cam->transform();
            // The camera is placed 2 behind the nozzle and 1.5 up before it becomes its child;
            // from then on it turns with the nozzle.
            c->set_position(nozzle->position() - nozzle->forward() * 2.0f + Vec3{0, 1.5f, 0});
            c->set_rotation(nozzle->rotation());
            c->set_parent(nozzle, true);
        }
        isAiming = true;
    } else {
        // The camera leaves the nozzle before the vehicle camera is switched on again.
        if (cam) cam->transform()->set_parent(transform()->root()->parent(), true);
        if (follow_cam) follow_cam->set_enabled(true);
        isAiming = false;
        // Drops a drag still in progress, so the next aiming waits for a new press.
        active_rot = false;
    }
}

// A truck that goes away while its hose holds the camera gives the camera back first.
void FireFighter_waterControl::OnDestroy() {
    if (isAiming) EnableControl(false);
}

void FireFighter_waterControl::WaterBransbointMove() {
    curr_angle_x = std::clamp(curr_angle_x, min_angle_x, max_angle_x);
}

bool FireFighter_waterControl::reaches(Vec3 point) const {
    const Transform* nozzle = bransboint.get();
    // A hose that is not aiming reaches nothing, whatever its direction.
    if (!isAiming || !nozzle) return false;
    const Vec3 to = point - nozzle->position();
    const float d = magnitude(to);
    if (d > kReach) return false;
    // Closer than 0.5 the direction means little, so the point counts as hit. Farther out, up to
    // 30, it must lie within 12 degrees of the nozzle's line: 10 away and 8 degrees off is
    // reached, 15 degrees off is not.
    return d < 0.5f || angle(nozzle->forward(), to) <= kSpread;
}

// The water itself is the fire job's to count: it asks the hose what it reaches.
void FireFighter_waterControl::WaterFire() {}

void FireFighter_waterControl::Update() {
    if (!isAiming) return;
    // Without a camera the nozzle does not turn, though reaches still answers.
    if (!camera_main.get()) {
        log_error("no set a camera_main!!!!!!!!!!!!");
        return;
    }
    const Vec3 p = Input::mouse_position();
    mouse_pos = {p.x, p.y};
    const float w = static_cast<float>(Screen::width());
    const float h = static_cast<float>(Screen::height());
    // On a 1400 by 900 screen a drag must begin right of 400 and below 600. Just the press is
    // tested; the drag may then leave that area.
    if (Input::get_mouse_button_down(0) && mouse_pos.x > w / 3.5f && mouse_pos.y < h / 1.5f) {
        active_rot = true;
        dir_rot = mouse_pos;
    }
    const bool released = Input::get_mouse_button_up(0);
    if (released) active_rot = false;
    if (active_rot) {
        // Half a degree per pixel, at most 5 per frame. A pointer 50 pixels ahead turns by 5 while
        // the anchor gains 20, leaving 30, then 10, then 0, so a pointer held still soon stops
        // turning the nozzle. The turn is taken before the anchor moves, or part of the drag would
        // be lost.
        cam_rot = {std::clamp((mouse_pos.x - dir_rot.x) * 0.5f, -5.0f, 5.0f),
                   std::clamp((mouse_pos.y - dir_rot.y) * 0.5f, -5.0f, 5.0f)};
        if (cam_rot.x != 0) dir_rot.x = follow(dir_rot.x, mouse_pos.x);
        if (cam_rot.y != 0) dir_rot.y = follow(dir_rot.y, mouse_pos.y);
    } else {
        cam_rot = {0, 0};
    }
    y -= cam_rot.y;
    pos_cam += cam_rot.x;
    if (y < -360) y += 360;
    if (y > 360) y -= 360;
    // Limits the target angle itself, so dragging past the end stores no extra pitch that would
    // have to be dragged back.
    y = std::clamp(y, min_angle_x, max_angle_x);
    const float dt = Time::delta_time();
    // Pitch glides to its target, with yVelocity carried from frame to frame; yaw is applied
    // directly from pos_cam, and roll settles to 0.
    ySmooth = smooth_damp(ySmooth, y, yVelocity, smoothTime, dt);
    zSmooth = smooth_damp(zSmooth, 0, zVelocity, smoothTime, dt);
    rotation = euler({ySmooth, pos_cam, zSmooth});
    if (Transform* nozzle = bransboint.get()) nozzle->set_rotation(rotation);
}

}  // namespace qn
